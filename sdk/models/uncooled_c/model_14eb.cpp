#include "models/uncooled_c/model_14eb.h"

#include <algorithm>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_timing.h"
#include "models/common/family_a10.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/uncooled_c/frame_rows.h"
#include "models/uncooled_c/stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Page;
using uncooled_a::PageWord;

namespace {

constexpr uint32_t kWidth = 1920, kHeight = 1200;

FrameRow WithCaps(std::string_view label) {
  FrameRow f = RequireFrameRow(label);
  f.caps = kCaps14E5;
  return f;
}

// 14EB's I/O block in triples: a continuous count leaves trigger mode, the step exposure
// at 0xEC44 / 0xEC46 and its gain at 0xEC43, no frame period or start line.
constexpr uncooled_a::IoLineRow kIoLine14EB{.ticks_per_us = 50.0,
                                            .form = uncooled_a::IoListForm::kTriples,
                                            .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                            .count_pulse = uncooled_a::PulseForm::kOneList,
                                            .period = {},
                                            .start_line = {}};

// The sensor clock rows of the start, then 10 ms.
HwList ClockRows() {
  HwList l;
  Page(l, 2, 0x92, 0x10);
  Page(l, 2, 0x93, 0x02);
  Page(l, 2, 0x94, 0x10);
  Page(l, 2, 0x95, 0x02);
  return l.Wait(10);
}

}  // namespace

const Row14EB kCModel14EB{.frame = WithCaps("CModel14EB"),
                          .io = kIoLine14EB,
                          .bridge = true,
                          .names = {{{0x4000, 0x0500},
                                     {0x5000, 0x0600},
                                     {0xA200, 0x0800},
                                     {0xA400, 0x0900},
                                     {0xA600, 0x0A00},
                                     {0xA800, 0x0B00}}},
                          .line_length_reg = 0x0700,
                          .sensor_mode_reg = 0x0400};

const Row14EB kCModel13B9{.frame = WithCaps("CModel13B9"),
                          .io = IoLine14E5(37.125, uncooled_a::PulseForm::kOneList),
                          .numerator = 371250000,
                          .base_usb3 = 986,
                          .base_usb3_deep = 986,
                          .base_usb2 = 2112,
                          .ec28 = {20, 1000, 2000, 4000},
                          .ring_margin = kRingMarginWide,
                          .crop_x = 3,
                          .start_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                          .min_precise_one = true,
                          .live_version = true};

HwList Renamed14EB(const Row14EB& row, const HwList& list) {
  HwList out;
  for (HwTriple t : list.triples()) {
    for (const RegisterName& n : row.names) {
      if (n.design != 0 && t.target == kTargetFpga && t.reg == n.design) {
        t.reg = n.own;
        break;
      }
    }
    out.Add(t);
  }
  return out;
}

HwList Packing14EB(const Row14EB& row, uint32_t w, uint32_t h, bool deep) {
  if (!row.bridge) return RingOf14E5(w, h, deep, false, row.ring_margin, Packing14E5::kBlocks512).packing;
  // The per-line packing without its high word: this FPGA counts the frame's blocks in 16 bits.
  const HwList all = onboard_isp::TransferBlocksList(onboard_isp::TransferBlock::k1024, w, h, deep);
  HwList l;
  return l.Append(std::span(all.triples()).first(2));
}

uint32_t LineLengthBase14EB(const Row14EB& row, bool usb3, bool deep) {
  if (usb3) return deep ? row.base_usb3_deep : row.base_usb3;
  return row.base_usb2 * (deep ? 2u : 1u);
}

CModel14EB::CModel14EB(const Row14EB& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel14EB>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.frame.io_clock;
  m_trigger_source = m_row.io.software_source;
}

CModel14EB::~CModel14EB() = default;

uint32_t CModel14EB::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

HRESULT CModel14EB::ReadFpgaVersion(uint16_t* version) {
  if (m_row.live_version) return cooled_a::ReadFpgaVersionNow(*this, version);
  return CooledModel::ReadFpgaVersion(version);
}

HRESULT CModel14EB::SendGroup(const HwList& list) {
  const HwList l = Renamed14EB(m_row, list);
  return m_row.bridge ? Send(l) : SendBulkPairs(l);
}

HRESULT CModel14EB::SendSteps(const HwList& list) {
  const HwList l = Renamed14EB(m_row, list);
  return m_row.bridge ? Send(l) : SendPairs(l);
}

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CModel14EB::InitSensor() {
  const bool deep = PlbIsHighDepth();
  const uint32_t h = deep ? 1 : 0;
  HRESULT hr = WriteRegister(this, 0x1002, PageWord(0x00, 1));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SendSteps(ClockRows()))) return hr;
  // 14EB holds the depth word at 2 through the set-up and sets it again at the end.
  if (FAILED(hr = WriteRegister(this, 0x0200, m_row.bridge ? 2 : h))) return hr;
  if (m_row.bridge) {
    HwList setup;
    setup.Fpga(0x0200, h).Append(StartList14E5(deep).triples());
    hr = Send(setup);
  } else {
    const std::span<const uint16_t> pairs = StartPairs13BD();
    hr = bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
  }
  if (FAILED(hr)) return hr;
  HwList mode;
  mode.Fpga(m_row.sensor_mode_reg, 0);
  Page(mode, 2, 0x15, 0x00);
  Page(mode, 2, 0x1F, 0x00);
  Page(mode, 2, 0xA0, 0xA4);
  (void)SendSteps(Page(mode, 2, 0xA5, 0x08));
  WriteSensorWindow(kWidth, kHeight, 0, 0);
  HwList run;
  Page(run, 4, 0x58, (m_row.bridge && !deep) ? 0x04 : 0x10);
  Page(run, 4, 0x59, 0x00);
  Page(run, 2, 0x00, 0x00).Wait(10);
  if (m_row.bridge) {
    run.Fpga(0x0200, h).Fpga(0x0100, 0xFFFF);
  } else {
    run.Fpga(0x0A00, 0xFFFF);
  }
  if (FAILED(hr = SendSteps(run))) return hr;
  return onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = 1});
}

void CModel14EB::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

HRESULT CModel14EB::SendPulse(uncooled_a::PulseForm form) {
  return uncooled_a::SendSoftwarePulse(Port(), m_row.io, form);
}

// The software source, a 100 us exposure and one pulse, the exposure again, the
// caller's source, 5 ms and a flush that discards the frame. `answer`: a refused pulse,
// source or flush ends it with that failure; otherwise every step runs.
HRESULT CModel14EB::OneShotFrame(uncooled_a::PulseForm form, bool answer) {
  (void)WriteTriggerSource(m_row.io.software_source);
  (void)SetExpoTimeInternal(100);
  HRESULT hr = SendPulse(form);
  if (FAILED(hr) && answer) return hr;
  (void)CallExpoProcBoth();
  if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source)) && answer) return hr;
  win::SleepMs(5);
  return DdrFlush();
}

HRESULT CModel14EB::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SetTriggerSync(true);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OneShotFrame(m_row.start_pulse, true))) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

// 14EB goes on to 0xEC00 whatever the sensor list answered; 13B9 answers its failure.
HRESULT CModel14EB::SetTriggerSync(bool on) {
  const HRESULT hr = SendGroup(TriggerSyncList14E5(on));
  if (FAILED(hr) && !m_row.bridge) return hr;
  win::SleepMs(10);
  return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0);
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

void CModel14EB::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendGroup(SensorWindowList14E5(w, h, x, y, Readout14E5{}, m_row.crop_x));
  (void)ConfigDdrFrames(w, h);
}

HRESULT CModel14EB::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const bool deep = PlbIsHighDepth();
  const Ring14E5 ring = RingOf14E5(w, h, deep, m_realtime_on.load(std::memory_order_relaxed) != 0,
                                   m_row.ring_margin, Packing14E5::kBlocks512);
  m_ring_count = ring.count;
  (void)SendGroup(ring.ring);
  HRESULT hr = S_OK;
  const HwList packing = Packing14EB(m_row, w, h, deep);
  for (const HwTriple& t : packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// A refused line-length or line-rate write is answered: the exposure would otherwise be
// computed for a line length the FPGA never took.
HRESULT CModel14EB::SetBandwidth(uint8_t percent, bool apply) {
  const bool deep = PlbIsHighDepth();
  m_vmax_min.store(window_height() + 54, std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = LineLengthBase14EB(m_row, Usb3(), deep);
  m_line_length_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  HRESULT hr = WriteRegister(this, m_row.line_length_reg, uint16_t(l));
  if (FAILED(hr)) return hr;
  if (m_row.ec28[0] != 0) {
    hr = WriteRegister(this, 0xEC28, m_row.ec28[(Usb3() ? 0 : 2) + (deep ? 1 : 0)]);
    if (FAILED(hr)) return hr;
  }
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// 14EB: the stream held, the sensor's depth rows again in standby, the line length, and
// in trigger mode the one-shot frame of the start. 13B9: the depth word and the line
// length while the stream is held. Results not looked at.
void CModel14EB::SetHighBitDepth(bool deep) {
  if (!m_row.bridge) {
    (void)HoldAndSetDepth(PlbIsHighDepth());
    return;
  }
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  HwList l;
  Page(l, 2, 0x00, 1).Fpga(0x0200, deep ? 1 : 0).Append(DepthRows14E5(deep).triples());
  Page(l, 4, 0x58, deep ? 0x10 : 0x04);
  (void)Send(Page(l, 2, 0x00, 0));
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  if (Trigger()) (void)OneShotFrame(uncooled_a::PulseForm::kOneList, false);
}

HRESULT CModel14EB::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CModel14EB::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const Exposure14E5 e = ExposureOf14E5({.time_us = time,
                                         .line_length = l,
                                         .precise = m_precise,
                                         .vmax_min = vmax_min(),
                                         .numerator = m_row.numerator,
                                         .io_clock = m_clock_factor});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise, l);
  return SendGroup(ExposureList14E5(e, m_row.io));
}

HRESULT CModel14EB::SetExpoGainInternal(uint16_t gain) {
  return SendGroup(uncooled_a::GainList0404(gain, kHold14E5));
}

uint32_t CModel14EB::GetMaxFrameRate() { return MaxPrecise14E5(m_row.numerator, vmax_min(), line_length()); }

uint32_t CModel14EB::GetMinFrameRate() {
  return m_row.min_precise_one ? 1 : MinPrecise14E5(m_row.numerator, line_length_base());
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

// The cancel re-arms without re-applying the exposure; the trigger-mode switch re-syncs
// the sensor only coming from video.
HRESULT CModel14EB::IoLineRearm() { return RearmTrigger14E5(*this, false); }

void CModel14EB::SetTriggerMode(uint8_t previous) { SwitchTriggerMode14E5(*this, m_row.io, previous, true); }

HRESULT CModel14EB::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CModel14EB::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CModel14EB::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t t = time > kOffset14E5 ? time - kOffset14E5 : 0;
  return uncooled_a::SendIoList(Port(), m_row.io,
                                uncooled_a::SequencerExposureList(m_row.io, step, ::ostrel::TicksOf(t, m_clock_factor)));
}

HRESULT CModel14EB::SetSequencerGain(uint32_t step, uint32_t gain) {
  return uncooled_a::SendIoList(Port(), m_row.io, uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region ---------------------------------------------------------------------------------------

RoiRect CModel14EB::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, kWidth, kHeight);
}

// All zero: the whole frame. The horizontal start counts from the right edge.
void CModel14EB::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth, kHeight);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth - uint32_t(g.right),
                    uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_c
