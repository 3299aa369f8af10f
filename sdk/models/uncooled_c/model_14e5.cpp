#include "models/uncooled_c/model_14e5.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/cooled_c/sensor_3840.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_timing.h"
#include "models/common/step_chain.h"
#include "models/uncooled_c/frame_rows.h"
#include "models/uncooled_c/model_14d5.h"
#include "models/uncooled_c/stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Hold;
using uncooled_a::Page;
using uncooled_a::PageWord;

namespace {

constexpr uint16_t P2(uint8_t address, uint8_t data) { return PageWord(address, data); }

// 14E5's readouts: output size, factors and the FPGA's skipping code (binning + 16).
constexpr Readout14E5 kReadouts[] = {
    {1920, 1200, 1, 1, 0}, {960, 1200, 2, 1, 1}, {480, 1200, 4, 1, 2}, {1920, 600, 1, 2, 4}, {960, 600, 2, 2, 5},
    {480, 600, 4, 2, 6},   {1920, 300, 1, 4, 8}, {960, 300, 2, 4, 9},  {480, 300, 4, 4, 10}};

// The set-up rows that follow the sample depth: (page, address, deep value, 8-bit value).
struct DepthRow {
  uint8_t page, address, deep, eight;
};
constexpr DepthRow kDepthRows[] = {{2, 0x14, 0x01, 0x00}, {2, 0x1C, 0x11, 0x10}, {2, 0xBC, 0x10, 0x30},
                                   {2, 0xBF, 0x20, 0x40}, {2, 0xC0, 0x02, 0x01}, {2, 0xC6, 0x03, 0x01},
                                   {2, 0xD2, 0x0F, 0x05}, {4, 0x12, 0x20, 0x40}, {4, 0x13, 0x20, 0x40},
                                   {4, 0x1A, 0x08, 0x0F}, {5, 0x68, 0x11, 0x22}, {5, 0x75, 0x0F, 0x0B}};

// (page, address, value) of 14E5's fixed set-up rows.
struct FixedRow {
  uint8_t page, address, value;
};
constexpr FixedRow kFixedRows14E5[] = {
    {2, 0x05, 0x00}, {2, 0x13, 0x00}, {2, 0x16, 0x02}, {2, 0x21, 0x00}, {2, 0x28, 0x30}, {2, 0x2E, 0x00},
    {2, 0x7E, 0x08}, {2, 0xA9, 0x0C}, {2, 0xBE, 0x45}, {2, 0xC2, 0xA0}, {2, 0xD7, 0x00}, {4, 0x25, 0x34},
    {4, 0x26, 0xF3}, {5, 0x67, 0x04}, {5, 0x6C, 0x05}, {5, 0x73, 0x0C}, {5, 0x8F, 0x7C}, {7, 0xB7, 0x04},
    {7, 0xC5, 0x85}, {7, 0xD5, 0x5A}, {8, 0x25, 0x10}, {8, 0x2B, 0xE0}, {8, 0x2C, 0x0A}, {8, 0x30, 0xAF},
    {8, 0x31, 0x10}};

constexpr std::array<uint16_t, 68> kStartPairs13BD = {
    0x1002, P2(0x05, 0x20), 0x1002, P2(0x13, 0x00), 0x1002, P2(0x14, 0x01), 0x1002, P2(0x16, 0x02),
    0x1002, P2(0x1C, 0x41), 0x1002, P2(0x1D, 0x00), 0x1002, P2(0x1E, 0x02), 0x1002, P2(0x28, 0x30),
    0x1002, P2(0x2E, 0x00), 0x1002, P2(0x7E, 0x08), 0x1002, P2(0xA9, 0x30), 0x1002, P2(0xBC, 0x10),
    0x1002, P2(0xBE, 0x45), 0x1002, P2(0xBF, 0x20), 0x1002, P2(0xC0, 0x02), 0x1002, P2(0xC2, 0xA0),
    0x1002, P2(0xD7, 0x00), 0x1004, P2(0x12, 0x20), 0x1004, P2(0x13, 0x20), 0x1004, P2(0x1A, 0x08),
    0x1005, P2(0x67, 0x04), 0x1005, P2(0x68, 0x11), 0x1005, P2(0x6C, 0x05), 0x1005, P2(0x73, 0x0C),
    0x1005, P2(0x75, 0x0F), 0x1005, P2(0x8F, 0x7C), 0x1007, P2(0xB7, 0x04), 0x1007, P2(0xC5, 0x85),
    0x1007, P2(0xD5, 0x5A), 0x1008, P2(0x25, 0x10), 0x1008, P2(0x2B, 0xE0), 0x1008, P2(0x2C, 0x0A),
    0x1008, P2(0x30, 0xAF), 0x1008, P2(0x31, 0x10)};

// The sensor clock rows of the start, then 10 ms on the host.
constexpr uint16_t kClockPairs[] = {0x1002, P2(0x92, 0x10), 0x1002, P2(0x93, 0x02), 0x1002, P2(0x94, 0x10),
                                    0x1002, P2(0x95, 0x02), 0xFFFF, 10};
// The sensor out of standby, 10 ms, the FPGA's readout on.
constexpr uint16_t kRunPairs[] = {0x1002, P2(0x00, 0x00), 0xFFFF, 10, 0x0A00, 0xFFFF};
// 13BD's fixed black level, then the run pairs.
constexpr uint16_t kRunPairs13BD[] = {0x1004, P2(0x58, 0x10), 0x1004, P2(0x59, 0x00), 0x1002, P2(0x00, 0x00),
                                      0xFFFF, 10, 0x0A00, 0xFFFF};

// The sensor's readout rows of the full-speed mode.
HwList& SensorModeRows(HwList& l) {
  l.Fpga(0x2000, 0);
  Page(l, 2, 0x15, 0x00);
  Page(l, 2, 0x1F, 0x00);
  Page(l, 2, 0xA0, 0xA4);
  return Page(l, 2, 0xA5, 0x08);
}

uint16_t ReadoutCode(const Readout14E5& r, bool skip) { return uint16_t(skip ? r.code : r.code + 16); }

template <size_t N>
HRESULT PairList(CUsb& usb, const uint16_t (&pairs)[N]) {
  return WriteRegisterList(&usb, pairs, uint32_t(N));
}

}  // namespace

uncooled_a::IoLineRow IoLine14E5(double ticks_per_us, uncooled_a::PulseForm count_pulse) {
  uncooled_a::IoLineRow row = kIoLine14D5;
  row.ticks_per_us = ticks_per_us;
  row.count_pulse = count_pulse;
  return row;
}

// ---- Exposure ---------------------------------------------------------------------------

Exposure14E5 ExposureOf14E5(const ExposureInputs14E5& in) {
  Exposure14E5 e;
  // At or below the offset the shortest exposure the sensor takes, not t - 14 wrapped.
  const uint32_t t = in.time_us > kOffset14E5 ? in.time_us - kOffset14E5 : 0;
  e.lines = std::max<uint32_t>(uncooled_a::RoundedLines(t, in.io_clock, in.line_length), 1);
  e.rate_frame = std::max(FrameLines({.numerator = in.numerator,
                                      .line_length = in.line_length,
                                      .precise = in.precise,
                                      .min_frame = in.vmax_min}),
                          in.vmax_min);
  if (uint64_t(e.lines) + kMargin14E5 < e.rate_frame) {
    e.vmax = e.rate_frame;
    e.shs = e.vmax - e.lines;
  } else {
    e.vmax = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + kMargin14E5, 0xFFFFFFFFu));
    e.shs = kMargin14E5;
  }
  e.expo_ticks = TicksOf(t, in.io_clock);
  e.offset_ticks = TicksOf(kOffset14E5, in.io_clock);
  e.frame_ticks = uint64_t(in.line_length) * kTriggerLines14E5;
  return e;
}

HwList ExposureList14E5(const Exposure14E5& e, const uncooled_a::IoLineRow& io) {
  HwList l;
  Hold(l, true, kHold14E5);
  Page(l, 2, 0x9A, e.shs & 0xFF);
  Page(l, 2, 0x9B, (e.shs >> 8) & 0x0F);
  l.Fpga(0x4000, e.vmax >> 16).Fpga(0x5000, e.vmax & 0xFFFF);
  Hold(l, false, kHold14E5);
  return uncooled_a::AppendEngineTiming(
      l, io, {.exposure_ticks = e.expo_ticks, .offset_ticks = e.offset_ticks, .readout_ticks = e.frame_ticks});
}

// ---- Frame-rate bounds ------------------------------------------------------------------

uint32_t MaxPrecise14E5(uint32_t numerator, uint32_t vmax_min, uint32_t line_length) {
  return MaxPreciseOf(numerator, vmax_min, line_length);
}

uint32_t MinPrecise14E5(uint32_t numerator, uint32_t line_length_base) {
  return MinPreciseOf(numerator, line_length_base, 4085);
}

// ---- Window, frame memory, line length ----------------------------------------------------

Readout14E5 ReadoutOf14E5(uint8_t index) { return kReadouts[index < std::size(kReadouts) ? index : 0]; }

HwList SensorWindowList14E5(uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Readout14E5& r, uint16_t crop_x) {
  HwList l;
  Page(l, 3, 0x00, 0x03);
  uncooled_a::SensorWindowBytes(l, 3, 0x01, w * r.f, h * r.g, x * r.f, y * r.g);
  return l.Fpga(0xA200, r.f * (w / 4)).Fpga(0xA400, h * r.g).Fpga(0xA600, crop_x).Fpga(0xA800, 10);
}

Ring14E5 RingOf14E5(uint32_t w, uint32_t h, bool deep, bool realtime, uint32_t margin, Packing14E5 packing) {
  const Ring ring =
      ComputeRing(RingForm::kB, {.width = w, .height = h, .deep = deep, .realtime = realtime, .margin = margin});
  Ring14E5 r;
  r.count = ring.count;
  r.ring = ring.bulk;
  if (packing == Packing14E5::kBlocks512) {
    r.packing = cooled_c::TransferRows3840C23(w, h, deep);
  } else {
    for (const auto& pair : ring.packing) r.packing.Fpga((*pair)[0], (*pair)[1]);
  }
  return r;
}

HwList ReadoutModeList14E5(const Readout14E5& r, bool reduced, bool skip) {
  HwList l;
  SensorModeRows(l);
  return l.Fpga(0x0600, reduced ? 1 : 0).Fpga(0x0800, reduced ? ReadoutCode(r, skip) : 0);
}

HRESULT SendTriggerSync14E5(CUsb& usb, const HwList& list, const uncooled_a::IoLineRow& io, bool on) {
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(list);
  const HRESULT hr = bWriteRegBulk(&usb, uint32_t(pairs.size() * sizeof(uint16_t)), pairs.data());
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  return WriteRegister(&usb, io.trigger_mode, on ? 1 : 0);
}

HwList TriggerSyncList14E5(bool on) {
  HwList l;
  Page(l, 2, 0x00, 1);
  Hold(l, true, kHold14E5);
  Page(l, 2, 0x13, on ? 1 : 0);
  Hold(l, false, kHold14E5);
  return Page(l, 2, 0x00, 0);
}

// ---- Start-up ------------------------------------------------------------------------------

HwList DepthRows14E5(bool deep) {
  HwList l;
  for (const DepthRow& r : kDepthRows) Page(l, r.page, r.address, deep ? r.deep : r.eight);
  return l;
}

HwList StartList14E5(bool deep) {
  HwList l = DepthRows14E5(deep);
  for (const FixedRow& r : kFixedRows14E5) Page(l, r.page, r.address, r.value);
  return l;
}

std::span<const uint16_t> StartPairs13BD() { return kStartPairs13BD; }

HwList BlackLevelList14E5(uint32_t level, bool deep) {
  const uint32_t v = deep ? level : level * 4;
  HwList l;
  Hold(l, true, kHold14E5);
  Page(l, 4, 0x58, v & 0xFF);
  Page(l, 4, 0x59, (v >> 8) & 1);
  return Hold(l, false, kHold14E5);
}

// ---- Driver --------------------------------------------------------------------------------

namespace {

FrameRow WithCaps(std::string_view label) {
  FrameRow f = RequireFrameRow(label);
  f.caps = kCaps14E5;
  return f;
}

}  // namespace

const Row14E5 kCModel14E5{.frame = WithCaps("CModel14E5"),
                          .io = IoLine14E5(50.0, uncooled_a::PulseForm::kRegisterByRegister)};

const Row14E5 kCModel13BD{.frame = WithCaps("CModel13BD"),
                          .io = IoLine14E5(37.125, uncooled_a::PulseForm::kOneList),
                          .numerator = 371250000,
                          .base_usb3 = 986,
                          .base_usb3_deep = 986,
                          .base_usb3_deep_reduced = 986,
                          .base_usb2 = 2112,
                          .ec28 = {20, 1000, 2000, 4000},
                          .ring_margin = kRingMarginWide,
                          .packing = Packing14E5::kBlocks512,
                          .crop_x = 3,
                          .readouts = false,
                          .black_level = false,
                          .min_precise_one = true,
                          .resync_from_video_only = false,
                          .reapply_on_cancel = false,
                          .live_version = true};

CModel14E5::CModel14E5(const Row14E5& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel14E5>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.frame.io_clock;
  m_trigger_source = m_row.io.software_source;
}

CModel14E5::~CModel14E5() = default;

uint32_t CModel14E5::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

Readout14E5 CModel14E5::readout() const { return m_row.readouts ? ReadoutOf14E5(m_resolution) : Readout14E5{}; }

HRESULT CModel14E5::ReadFpgaVersion(uint16_t* version) {
  if (m_row.live_version) return cooled_a::ReadFpgaVersionNow(*this, version);
  return CooledModel::ReadFpgaVersion(version);
}

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CModel14E5::InitSensor() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = WriteRegister(this, 0x1002, P2(0x00, 1));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = PairList(*this, kClockPairs))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, deep ? 1 : 0))) return hr;
  if (m_row.black_level) {
    if (FAILED(hr = SendBulkPairs(StartList14E5(deep)))) return hr;
    WriteReadoutMode();
    (void)SendPairs(BlackLevelList14E5(m_black_level, deep));
    return PairList(*this, kRunPairs);
  }
  if (FAILED(hr = bWriteRegBulk(this, uint32_t(kStartPairs13BD.size() * 2), kStartPairs13BD.data()))) return hr;
  HwList mode;
  (void)SendPairs(SensorModeRows(mode));
  WriteSensorWindow(1920, 1200, 0, 0);
  return PairList(*this, kRunPairs13BD);
}

void CModel14E5::WriteReadoutMode() {
  const Readout14E5 r = readout();
  (void)SendBulkPairs(ReadoutModeList14E5(r, m_resolution != 0, m_skip != 0));
  WriteSensorWindow(r.width, r.height, 0, 0);
}

void CModel14E5::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

// In trigger mode one dummy frame of 100 us goes out first; the flush discards it.
HRESULT CModel14E5::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SetTriggerSync(true);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(m_row.io.software_source);
    (void)SetExpoTimeInternal(100);
    if (FAILED(hr = uncooled_a::SendSoftwarePulse(Port(), m_row.io, uncooled_a::PulseForm::kRegisterByRegister))) {
      return hr;
    }
    (void)CallExpoProcBoth();
    if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(5);
    if (FAILED(hr = DdrFlush())) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CModel14E5::SetTriggerSync(bool on) {
  return SendTriggerSync14E5(*this, TriggerSyncList14E5(on), m_row.io, on);
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

void CModel14E5::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendBulkPairs(SensorWindowList14E5(w, h, x, y, readout(), m_row.crop_x));
  (void)ConfigDdrFrames(w, h);
  if (!m_row.readouts) return;
  (void)SetBandwidth(m_bandwidth, false);
  (void)DdrFlush();
}

HRESULT CModel14E5::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring14E5 ring = RingOf14E5(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0,
                                   m_row.ring_margin, m_row.packing);
  m_ring_count = ring.count;
  (void)SendBulkPairs(ring.ring);
  HRESULT hr = S_OK;
  for (const HwTriple& t : ring.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// A refused line-length or link write is answered: the exposure would otherwise be
// computed for a line length the FPGA never took.
HRESULT CModel14E5::SetBandwidth(uint8_t percent, bool apply) {
  const bool deep = PlbIsHighDepth();
  const bool reduced = m_row.readouts && m_resolution != 0;
  m_vmax_min.store(reduced ? kTriggerLines14E5 : window_height() + 54, std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  uint32_t base = m_row.base_usb2 * (deep ? 2u : 1u);
  if (Usb3()) base = !deep ? m_row.base_usb3 : reduced ? m_row.base_usb3_deep_reduced : m_row.base_usb3_deep;
  m_line_length_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  HRESULT hr = WriteRegister(this, 0x8000, uint16_t(l));
  if (FAILED(hr)) return hr;
  if (m_row.ec28[0] != 0) {
    hr = WriteRegister(this, 0xEC28, m_row.ec28[(Usb3() ? 0 : 2) + (deep ? 1 : 0)]);
    if (FAILED(hr)) return hr;
  }
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// 14E5: the stream held by the legacy step, the sensor's depth rows again in standby, the
// line length, and in trigger mode the one-shot frame of the start. 13BD: the depth word
// and the line length while the stream is held. Results not looked at.
void CModel14E5::SetHighBitDepth(bool deep) {
  if (!m_row.black_level) {
    (void)HoldAndSetDepth(PlbIsHighDepth());
    return;
  }
  (void)bLegacyInit(0);
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  HwList l;
  Page(l, 2, 0x00, 1).Fpga(0x0200, deep ? 1 : 0).Append(DepthRows14E5(deep).triples());
  (void)SendBulkPairs(Page(l, 2, 0x00, 0));
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  if (Trigger()) {
    (void)WriteTriggerSource(m_row.io.software_source);
    (void)SetExpoTimeInternal(100);
    const uint16_t one_shot[] = {m_row.io.frames, 1, m_row.io.pulse, 0, m_row.io.pulse, 1, m_row.io.pulse, 0};
    (void)WriteRegisterList(this, one_shot, uint32_t(std::size(one_shot)));
    (void)CallExpoProcBoth();
    (void)CIoUsb::SetTriggerSource(m_trigger_source);
    (void)SetBurstCount(m_burst_count);
    win::SleepMs(5);
    (void)DdrFlush();
  }
  (void)bLegacyInit(3);
}

HRESULT CModel14E5::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CModel14E5::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const Exposure14E5 e = ExposureOf14E5({.time_us = time,
                                         .line_length = l,
                                         .precise = m_precise,
                                         .vmax_min = vmax_min(),
                                         .numerator = m_row.numerator,
                                         .io_clock = m_clock_factor});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise, l);
  return SendBulkPairs(ExposureList14E5(e, m_row.io));
}

HRESULT CModel14E5::SetExpoGainInternal(uint16_t gain) {
  return SendBulkPairs(uncooled_a::GainList0404(gain, kHold14E5));
}

uint32_t CModel14E5::GetMaxFrameRate() { return MaxPrecise14E5(m_row.numerator, vmax_min(), line_length()); }

uint32_t CModel14E5::GetMinFrameRate() {
  return m_row.min_precise_one ? 1 : MinPrecise14E5(m_row.numerator, line_length_base());
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CModel14E5::SendPulse() { return uncooled_a::SendSoftwarePulse(Port(), m_row.io, m_row.io.count_pulse); }

HRESULT CModel14E5::IoLineRearm() { return RearmTrigger14E5(*this, m_row.reapply_on_cancel); }

void CModel14E5::SetTriggerMode(uint8_t previous) {
  SwitchTriggerMode14E5(*this, m_row.io, previous, m_row.resync_from_video_only);
}

HRESULT CModel14E5::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CModel14E5::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CModel14E5::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t t = time > kOffset14E5 ? time - kOffset14E5 : 0;
  return uncooled_a::SendIoList(Port(), m_row.io,
                                uncooled_a::SequencerExposureList(m_row.io, step, ::ostrel::TicksOf(t, m_clock_factor)));
}

HRESULT CModel14E5::SetSequencerGain(uint32_t step, uint32_t gain) {
  return uncooled_a::SendIoList(Port(), m_row.io, uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region, bin/skip, black level ----------------------------------------------------------------

RoiRect CModel14E5::AlignRoi(const RoiRect& rect) {
  const Readout14E5 r = readout();
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, r.width, r.height);
}

// All zero: the whole readout. The horizontal start counts from the right edge.
void CModel14E5::WriteRoiRegisters(const RoiRect& rect) {
  const Readout14E5 r = readout();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), r.width - uint32_t(g.right),
                    uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

// The readout code again for the new choice, then the region re-applied.
HRESULT CModel14E5::SetBinSkipMode(int32_t mode) {
  if (!m_row.readouts) return CSonyCmos::SetBinSkipMode(mode);
  if (m_resolution != 0) {
    (void)SendBulkPairs(HwList().Fpga(0x0600, 1).Fpga(0x0800, ReadoutCode(readout(), mode != 0)));
  }
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

HRESULT CModel14E5::SetBlackLevel(int32_t level) {
  if (!m_row.black_level) return CSonyCmos::SetBlackLevel(level);
  return SendPairs(BlackLevelList14E5(uint32_t(level), PlbIsHighDepth()));
}

}  // namespace ostrel::models::uncooled_c
