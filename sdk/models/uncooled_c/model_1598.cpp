#include "models/uncooled_c/model_1598.h"

#include <cmath>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_model.h"
#include "models/common/family_a10.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/uncooled_c/frame_rows.h"
#include "models/uncooled_c/stop_still_forms.h"
#include "models/uncooled_d/cud17_bodies.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Page;

namespace {

constexpr uint32_t kWidth = 1920, kHeight = 1200;

// The first map's engine: exposure at 0xEC06 / 0xEC10, the triggered frame at 0xEC0C /
// 0xEC25, the sequencer's step exposure at 0xEC44 / 0xEC46 and its gain at 0xEC43.
uncooled_a::IoLineRow IoLineFirstMap(double clock) {
  uncooled_a::IoLineRow io = IoLine14E5(clock, uncooled_a::PulseForm::kOneList);
  io.exposure = {{0xEC06, 0xEC10, 0}};
  io.readout = {{0xEC0C, 0xEC25, 0}};
  io.step_exposure = {{0xEC44, 0xEC46, 0}};
  io.step_gain = 0xEC43;
  return io;
}

FrameRow WithCaps(std::string_view label, uint32_t caps) {
  FrameRow f = RequireFrameRow(label);
  f.caps = caps;
  return f;
}

constexpr uint8_t kRaw12 = 2, kRgb888 = 8;

using uncooled_a::PageWord;

// The sensor clock rows of the start, then 10 ms on the host.
constexpr uint16_t kClockPairs1598[] = {0x1002, PageWord(0x92, 0x10), 0x1002, PageWord(0x93, 0x02), 0x1002,
                                        PageWord(0x94, 0x10), 0x1002, PageWord(0x95, 0x02), 0xFFFF, 10};

}  // namespace

const Row1598 kRow1598{.frame = WithCaps("CModel1598", 0x3000002B),
                       .label = "CModel1598",
                       .io_clock = 37.125,
                       .map = kFirstMap1598,
                       .io = IoLineFirstMap(37.125),
                       .window_constants = {1, 7},
                       .ring = Ring1598Form::kByFormat,
                       .base_usb3 = 986,
                       .base_usb2 = 2112,
                       .sync_on = 0x131D,
                       .isp_mode = 2,
                       .isp = Isp1598::kAlways,
                       .min_precise_frame = 0xFFFFFFFE};

const Row1598 kRow1371{.frame = WithCaps("CModel1371", 0x30000003),
                       .label = "CModel1371",
                       .io_clock = 37.125,
                       .io = IoLine14E5(37.125, uncooled_a::PulseForm::kRegisterByRegister),
                       .ec28 = {20, 1000, 2000, 4000}};

const Row1598 kRow14D7{.frame = WithCaps("CModel14D7", 0x30000003),
                       .label = "CModel14D7",
                       .io_clock = 50.0,
                       .io = IoLine14E5(50.0, uncooled_a::PulseForm::kRegisterByRegister),
                       .window_constants = {2, 10},
                       .ring = Ring1598Form::kLineBlocks,
                       .base_usb3 = 242,
                       .base_usb2 = 2852,
                       .isp_mode = 1,
                       .isp = Isp1598::kAlways};

uint32_t Numerator1598(const Row1598& row) { return uint32_t(std::trunc(row.io_clock * 10000000.0)); }

Exposure14E5 ExposureOf1598(const Row1598& row, uint32_t time_us, uint32_t line_length, uint32_t precise,
                            uint32_t vmax_min) {
  return uncooled_d::ExposureOf17(
      {.time_us = time_us, .line_length = line_length, .precise = precise, .vmax_min = vmax_min, .io_clock = row.io_clock});
}

// The shared list is in the second map; the first map keeps the frame length elsewhere.
HwList ExposureList1598(const Row1598& row, const Exposure14E5& e) {
  const HwList shared = ExposureList14E5(e, row.io);
  HwList out;
  for (HwTriple t : shared.triples()) {
    if (t.reg == kSecondMap1598.frame_high) t.reg = row.map.frame_high;
    if (t.reg == kSecondMap1598.frame_low) t.reg = row.map.frame_low;
    out.Add(t);
  }
  return out;
}

uint64_t SequencerTicks1598(const Row1598& row, uint32_t time_us) {
  return TicksOf(time_us > kOffset14E5 ? time_us - kOffset14E5 : 0, row.io_clock);
}

HwList SensorWindowList1598(const Row1598& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  Page(l, 3, 0x00, 0x03);
  uncooled_a::SensorWindowBytes(l, 3, 0x01, w, h, x, y);
  return l.Fpga(row.map.window[0], w / 4)
      .Fpga(row.map.window[1], h)
      .Fpga(row.map.window[2], row.window_constants[0])
      .Fpga(row.map.window[3], row.window_constants[1]);
}

std::array<uint32_t, 4> WindowOfRegion1598(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth, kHeight);
  return {uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth - uint32_t(g.right), uint32_t(g.top)};
}

RoiRect AlignRoi1598(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, kWidth, kHeight);
}

Ring14E5 RingOf1598(const Row1598& row, uint32_t w, uint32_t h, uint8_t format, bool deep, bool realtime) {
  if (row.ring == Ring1598Form::kBlocks512) {
    return RingOf14E5(w, h, deep, realtime, kRingMarginWide, Packing14E5::kBlocks512);
  }
  const Ring ring = ComputeRing(RingForm::kC, {.width = w, .height = h, .format = format, .realtime = realtime});
  Ring14E5 r;
  r.count = ring.count;
  r.ring = ring.bulk;
  for (const auto& pair : ring.packing) {
    if (pair) r.packing.Fpga((*pair)[0], (*pair)[1]);
  }
  // The block count's high half follows (0 for every window of this sensor).
  const uint32_t units = (ring.frame_bytes - kRingMargin) / 16 + 4;
  r.packing.Fpga(0x5E00, (units / 64) >> 16);
  return r;
}

Bandwidth1598 BandwidthOf1598(const Row1598& row, uint32_t window_height, bool usb3, bool deep, uint8_t percent) {
  Bandwidth1598 b;
  if (row.ring == Ring1598Form::kLineBlocks) {
    const uncooled_d::Bandwidth17 d = uncooled_d::BandwidthOf17(window_height, usb3, deep, percent);
    b.vmax_min = d.vmax_min, b.base = d.base, b.line_length = d.line_length;
    return b;
  }
  b.vmax_min = window_height + 54;
  b.base = usb3 ? row.base_usb3 : row.base_usb2 * (deep ? 2u : 1u);
  b.line_length = LineLengthFor(b.base, percent);
  if (row.ec28[0] != 0) b.ec28 = row.ec28[(usb3 ? 0 : 2) + (deep ? 1 : 0)];
  return b;
}

uint32_t MaxPrecise1598(const Row1598& row, uint32_t vmax_min, uint32_t line_length) {
  return MaxPreciseOf(Numerator1598(row), vmax_min, line_length);
}

uint32_t MinPrecise1598(const Row1598& row, uint32_t line_length_base) {
  return MinPreciseOf(Numerator1598(row), line_length_base, row.min_precise_frame);
}

HwList TriggerSyncList1598(const Row1598& row, bool on) {
  HwList l;
  Page(l, 2, 0x00, 1);
  uncooled_a::Hold(l, true, kHold14E5);
  l.Fpga(0x1002, on ? row.sync_on : 0x1300);
  uncooled_a::Hold(l, false, kHold14E5);
  return Page(l, 2, 0x00, 0);
}

std::optional<uint8_t> IspModeOf1598(const Row1598& row, uint64_t record_flags) {
  if (row.isp == Isp1598::kNever) return std::nullopt;
  if (row.isp == Isp1598::kOnFlag18 && (record_flags & kRecordIspFlag1371) == 0) return std::nullopt;
  return row.isp_mode;
}

// ---- Driver --------------------------------------------------------------------------------

CModel1598::CModel1598(const Row1598& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1598>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.io_clock;
  m_trigger_source = m_row.io.software_source;
}

CModel1598::~CModel1598() = default;

uint32_t CModel1598::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// 14D7 answers the version word the open read; the others read it on every ask.
HRESULT CModel1598::ReadFpgaVersion(uint16_t* version) {
  if (m_row.ring == Ring1598Form::kLineBlocks) return CooledModel::ReadFpgaVersion(version);
  return cooled_a::ReadFpgaVersionNow(*this, version);
}

bool CModel1598::DoubleDepth() const {
  return m_row.ring == Ring1598Form::kByFormat ? m_pixel_format == kRaw12 : PlbIsHighDepth();
}

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CModel1598::InitSensor() {
  const bool deep = PlbIsHighDepth();
  const bool group_d = m_row.ring == Ring1598Form::kLineBlocks;
  HRESULT hr = WriteRegister(this, 0x1002, PageWord(0x00, 1));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegisterList(this, kClockPairs1598, uint32_t(std::size(kClockPairs1598))))) return hr;
  const uint16_t depth_word = m_row.ring == Ring1598Form::kByFormat ? (m_pixel_format == kRaw12 ? 1 : 0)
                              : group_d                              ? 2
                                                                     : (deep ? 1 : 0);
  if (FAILED(hr = WriteRegister(this, 0x0200, depth_word))) return hr;
  if (group_d) {
    hr = SendBulkPairs(StartList14E5(deep));
  } else {
    const std::span<const uint16_t> table = StartPairs13BD();
    hr = bWriteRegBulk(this, uint32_t(table.size() * 2), table.data());
  }
  if (FAILED(hr)) return hr;
  HwList mode;
  mode.Fpga(m_row.map.mode, 0);
  for (const auto& [address, value] : {std::pair{0x15, 0x00}, {0x1F, 0x00}, {0xA0, 0xA4}, {0xA5, 0x08}}) {
    Page(mode, 2, uint8_t(address), uint8_t(value));
  }
  if (m_row.map.mode == kFirstMap1598.mode) {
    // One write at a time, the first refusal ending the rows silently.
    for (const HwTriple& t : mode.triples()) {
      if (FAILED(WriteRegister(this, t.reg, t.value))) break;
    }
  } else {
    (void)SendBulkPairs(mode);
  }
  WriteSensorWindow(1920, 1200, 0, 0);
  std::vector<uint16_t> run;
  if (m_row.map.mode == kFirstMap1598.mode) {
    run = {0x1F01, uint16_t(m_pixel_format == kRgb888 ? 1 : 0), 0x1004, PageWord(0x58, 0x00), 0x1004, PageWord(0x59, 0x00),
           0x1002, PageWord(0x00, 0x00), m_row.map.stream, 0xFFFF, 0xFFFF, 10};
  } else if (group_d) {
    run = {0x1004, PageWord(0x58, deep ? 0x10 : 0x04), 0x1004, PageWord(0x59, 0x00), 0x1002, PageWord(0x00, 0x00), 0xFFFF, 10,
           0x0200, uint16_t(deep ? 1 : 0), m_row.map.stream, 0xFFFF};
  } else {
    run = {0x1004, PageWord(0x58, 0x10), 0x1004, PageWord(0x59, 0x00), 0x1002, PageWord(0x00, 0x00), 0xFFFF, 10, m_row.map.stream,
           0xFFFF};
  }
  if (FAILED(hr = WriteRegisterList(this, run.data(), uint32_t(run.size())))) return hr;
  const std::optional<uint8_t> isp = IspModeOf1598(m_row, Cam::m_model != nullptr ? Cam::m_model->info.flag : 0);
  if (!isp) return S_OK;
  return onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = *isp});
}

void CModel1598::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

HRESULT CModel1598::OneShot() {
  (void)WriteTriggerSource(m_row.io.software_source);
  (void)SetExpoTimeInternal(100);
  HRESULT hr = uncooled_a::SendSoftwarePulse(Port(), m_row.io, uncooled_a::PulseForm::kRegisterByRegister);
  if (FAILED(hr)) return hr;
  (void)CallExpoProcBoth();
  if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
  win::SleepMs(5);
  return DdrFlush();
}

HRESULT CModel1598::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SetTriggerSync(true);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OneShot())) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CModel1598::SetTriggerSync(bool on) {
  return SendTriggerSync14E5(*this, TriggerSyncList1598(m_row, on), m_row.io, on);
}

// ---- Window, frame memory, bandwidth, format ---------------------------------------------------

void CModel1598::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendBulkPairs(SensorWindowList1598(m_row, w, h, x, y));
  (void)ConfigDdrFrames(w, h);
}

HRESULT CModel1598::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const bool realtime = m_realtime_on.load(std::memory_order_relaxed) != 0;
  if (m_row.ring == Ring1598Form::kLineBlocks) {
    return uncooled_d::ConfigDdrFrames(Port(), uint16_t(w), uint16_t(h), PlbIsHighDepth(), realtime, m_ring_count);
  }
  const Ring14E5 ring = RingOf1598(m_row, w, h, m_pixel_format, PlbIsHighDepth(), realtime);
  m_ring_count = ring.count;
  (void)SendBulkPairs(ring.ring);
  HRESULT hr = S_OK;
  for (const HwTriple& t : ring.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// A refused line-length or link write is answered: the exposure would otherwise be
// computed for a line length the FPGA never took.
HRESULT CModel1598::SetBandwidth(uint8_t percent, bool apply) {
  const Bandwidth1598 b = BandwidthOf1598(m_row, window_height(), Usb3(), DoubleDepth(), percent);
  m_vmax_min.store(b.vmax_min, std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  m_line_length_base.store(b.base, std::memory_order_relaxed);
  m_line_length.store(b.line_length, std::memory_order_relaxed);
  HRESULT hr = WriteRegister(this, m_row.map.line_length, uint16_t(b.line_length));
  if (FAILED(hr)) return hr;
  if (b.ec28 != 0 && FAILED(hr = WriteRegister(this, 0xEC28, b.ec28))) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// 1371 and 14D7 switch depth; the stream is held meanwhile. Results not looked at.
void CModel1598::SetHighBitDepth(bool deep) {
  if (m_row.ring == Ring1598Form::kByFormat) return;
  if (m_row.ring == Ring1598Form::kLineBlocks) {
    uncooled_d::SwitchDepth17(Port(), deep, [&] { (void)SetBandwidth(m_bandwidth, true); });
    if (Trigger()) (void)OneShot();
    return;
  }
  (void)HoldAndSetDepth(deep);
}

// 1598's format switch: RAW12 and RGB888 words while the stream is paused and held.
void CModel1598::SetPixelFormat(uint8_t format) {
  if (m_row.ring != Ring1598Form::kByFormat) return;
  (void)Pause(1);
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, format == kRaw12 ? 1 : 0);
  (void)WriteRegister(this, 0x1F01, format == kRgb888 ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

HRESULT CModel1598::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CModel1598::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  const Exposure14E5 e = ExposureOf1598(m_row, time, l, m_precise, vmax_min());
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise, l);
  return SendBulkPairs(ExposureList1598(m_row, e));
}

HRESULT CModel1598::SetExpoGainInternal(uint16_t gain) {
  return SendBulkPairs(uncooled_a::GainList0404(gain, kHold14E5));
}

uint32_t CModel1598::GetMaxFrameRate() { return MaxPrecise1598(m_row, vmax_min(), line_length()); }
uint32_t CModel1598::GetMinFrameRate() { return MinPrecise1598(m_row, line_length_base()); }

// ---- Camera-side sharpening and denoise (1598) ------------------------------------------------

HRESULT CModel1598::SetSharpen(int32_t strength) {
  if (m_row.ring != Ring1598Form::kByFormat) return CSonyCmos::SetSharpen(strength);
  (void)WriteRegister(this, 0x2A00, uint16_t(strength));
  return WriteRegister(this, 0x2B00, uint16_t(strength));
}

HRESULT CModel1598::SetDenoise(uint8_t strength) {
  if (m_row.ring != Ring1598Form::kByFormat) return CSonyCmos::SetDenoise(strength);
  return SendBulkPairs(cooled_d::DenoiseList(cooled_d::kMap2, strength));
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CModel1598::IoLineRearm() {
  const bool paused = m_row.ring == Ring1598Form::kByFormat;
  StepChain c;
  c.Then([&] { return paused ? Pause(1) : bLegacyInit(0); })
      .Wait(10)
      .Then([&] { return SetTriggerSync(false); })
      .Wait(1)
      .Then([&] { return SetTriggerSync(true); })
      .Wait(1)
      .Then([&] { return DdrFlush(); })
      .Then([&] { return paused ? Pause(0) : bLegacyInit(3); })
      .Wait(10);
  if (FAILED(c.result())) (void)(paused ? Pause(0) : bLegacyInit(3));
  return c.result();
}

void CModel1598::SetTriggerMode(uint8_t previous) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  const bool paused = m_row.ring == Ring1598Form::kByFormat;
  (void)(paused ? Pause(1) : bLegacyInit(0));
  win::SleepMs(10);
  if (mode == 0) {
    (void)SetTriggerSync(false);
    (void)uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
    (void)CallExpoProcBoth();
  } else if (mode == 1 || mode == 2) {
    if (m_row.ring != Ring1598Form::kLineBlocks || previous == 0) (void)SetTriggerSync(true);
    if (mode == 1) {
      (void)CIoUsb::SetTriggerSource(m_row.io.software_source);
    } else {
      (void)WriteRegister(this, m_row.io.mixed, IoLineMixed() ? 1 : 0);
    }
  }
  (void)DdrFlush();
  (void)(paused ? Pause(0) : bLegacyInit(3));
  win::SleepMs(10);
}

HRESULT CModel1598::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CModel1598::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CModel1598::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return uncooled_a::SendIoList(Port(), m_row.io,
                                uncooled_a::SequencerExposureList(m_row.io, step, SequencerTicks1598(m_row, time)));
}

HRESULT CModel1598::SetSequencerGain(uint32_t step, uint32_t gain) {
  return uncooled_a::SendIoList(Port(), m_row.io, uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region ----------------------------------------------------------------------------------------

RoiRect CModel1598::AlignRoi(const RoiRect& rect) { return AlignRoi1598(rect); }

void CModel1598::WriteRoiRegisters(const RoiRect& rect) {
  const auto [w, h, x, y] = WindowOfRegion1598(rect);
  WriteSensorWindow(w, h, x, y);
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_c
