#include "models/group2/cm2806_driver.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/io_family_rows.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_sequencer.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

namespace {

constexpr uint8_t kSoftwareSource2806 = 5;
constexpr double kSensorClock = 74.25;  // sensor clocks per microsecond
constexpr double kIoClock = 50.0;
// Group 1's D14 is the same board with the earlier sensor revision.
constexpr int kSameBoard = 14;

struct ModeSize {
  uint32_t width, height;
};
constexpr ModeSize kModes[] = {{2832, 2832}, {1408, 1408}};
const ModeSize& ModeOf(uint8_t mode) { return kModes[mode != 0 ? 1 : 0]; }

// A sensor write through bank port `port`: register `reg` (high byte) and its data.
constexpr HwTriple P(uint16_t port, uint8_t reg, uint8_t data) {
  return {kTargetFpga, port, uint16_t(reg << 8 | data)};
}
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
constexpr HwTriple Wait2806(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// ---- Start-up tables ---------------------------------------------------------------

constexpr HwTriple kTable1[] = {
    P(0x1002, 0x14, 0xF0), P(0x1002, 0x15, 0xD2), P(0x1002, 0x16, 0x80), P(0x1002, 0x18, 0x18),
    P(0x1002, 0x19, 0x03), P(0x1002, 0x1B, 0x2A), P(0x1004, 0x1C, 0x80), P(0x1004, 0x1D, 0x05),
    P(0x1004, 0x1E, 0x34), P(0x1004, 0x1F, 0x01), P(0x1004, 0x20, 0x80), P(0x1004, 0x21, 0x05),
    P(0x1004, 0x22, 0x34), P(0x1004, 0x23, 0x01), P(0x1004, 0x24, 0x80), P(0x1004, 0x25, 0x14),
    P(0x1004, 0x26, 0xB0), P(0x1004, 0x27, 0x90), Wait2806(10)};
static_assert(std::size(kTable1) == 19);

// Table 2: 139 rows. Its first three and last two rows are the camera's; the rows
// between are placeholder writes of 0 to bank 0x1009 registers 0x00-0x85, a bank the
// driver writes nowhere else. Replace them with the sensor maker's settings when a real
// camera is at hand; the simulator takes any value.
constexpr size_t kTable2Rows = 139;
constexpr std::array<HwTriple, kTable2Rows> Table2() {
  std::array<HwTriple, kTable2Rows> t{};
  t[0] = P(0x1002, 0x04, 0xA8);
  t[1] = P(0x1002, 0x05, 0x02);
  t[2] = P(0x1002, 0x3C, 0x02);
  for (size_t i = 3; i < kTable2Rows - 2; ++i) t[i] = P(0x1009, uint8_t(i - 3), 0x00);
  t[kTable2Rows - 2] = P(0x101B, 0x29, 0x00);
  t[kTable2Rows - 1] = P(0x101C, 0x34, 0x0A);
  return t;
}
constexpr std::array<HwTriple, kTable2Rows> kTable2 = Table2();

constexpr HwTriple kTable3[] = {P(0x1002, 0xDC, 0x00), P(0x1003, 0x00, 0x00), P(0x1004, 0x04, 0x02),
                                P(0x1004, 0x2B, 0x06), P(0x1004, 0x3D, 0x00), P(0x1006, 0x3C, 0xC0),
                                P(0x1006, 0x44, 0x01), P(0x1007, 0x02, 0x08), P(0x1007, 0xB4, 0x10),
                                P(0x1007, 0xB5, 0x00), P(0x100B, 0x04, 0x00)};
static_assert(std::size(kTable3) == 11);

constexpr HwTriple kRelease[] = {P(0x1002, 0x00, 0x00), Wait2806(10), P(0x1002, 0x10, 0x00), F(0xEC32, 1)};

// The readout mode table: the 13 sensor rows of each mode, then the FPGA readout mode.
struct ModeValues {
  uint8_t r3c, rd0, rd1, rd2, rd3, re2, re3, re5, re6, r3e, r21, r46, r3c4;
};
constexpr std::array<HwTriple, 14> ModeTable(const ModeValues& v, uint16_t fpga) {
  return {P(0x1002, 0x3C, v.r3c), P(0x1002, 0xD0, v.rd0), P(0x1002, 0xD1, v.rd1), P(0x1002, 0xD2, v.rd2),
          P(0x1002, 0xD3, v.rd3), P(0x1002, 0xE2, v.re2), P(0x1002, 0xE3, v.re3), P(0x1002, 0xE5, v.re5),
          P(0x1002, 0xE6, v.re6), P(0x1004, 0x3E, v.r3e), P(0x1007, 0x21, v.r21), P(0x1007, 0x46, v.r46),
          P(0x1004, 0x3C, v.r3c4), F(0x0400, fpga)};
}
constexpr auto kModeFull = ModeTable({0x02, 0x28, 0x0B, 0x28, 0x0B, 0x04, 0x18, 0x02, 0x0A, 0x33, 0x7D, 0x1F, 0x19}, 0);
constexpr auto kModeBinned = ModeTable({0x0A, 0x94, 0x05, 0x94, 0x05, 0x06, 0x24, 0x02, 0x10, 0x20, 0x41, 0x10, 0x11}, 1);

constexpr OpenTailStep kOpenTail2806[] = {{.op = OpenTailOp::kRevisionByte},
                                      {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen2806{.chip_reg = 0xFF00, .tail = kOpenTail2806};
constexpr VersionedTrailer kFooter2806[] = {{0,
                                         {.length = 68,
                                          .from = FieldFrom::kTrailerStart,
                                          .counter_at = 48,
                                          .stamp_at = 56,
                                          .divisor = 100.0}}};
constexpr UsbConstants kUsb = UsbConstantsOf(SensorBase::kSonyCmos);

ExposureInputs InputsOf(const Cm2806Timing& in, uint32_t time_us) {
  ExposureInputs e;
  e.time_us = time_us;
  e.line_length = in.line_length;
  e.min_frame = in.min_frame;
  e.precise = in.precise;
  e.window_height = in.window_height;
  e.resolution = in.mode != 0 ? 1 : 0;
  e.trigger = in.trigger;
  e.tick_factor = kIoClock;
  e.strobe0_us = in.strobe0_us;
  e.strobe1_us = in.strobe1_us;
  return e;
}

}  // namespace

const Cm2806Row kCM2806 = {.frame = {.label = "CM2806",
                                     .subsystem = 28,
                                     .pids = {0x15C6, 0x15C7},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kIoClock,
                                     .usb = kUsb,
                                     .chip_id = 0x546B,
                                     .open = &kOpen2806,
                                     .trailer = kFooter2806,
                                     .stop_form = kOwnForm,
                                     .still_form = kOwnForm,
                                     .caps = 0x30000043,
                                     .ring_bytes = kFrameMemoryBytes,
                                     .ring_margin = kRingMargin}};

// ---- Arithmetic ----------------------------------------------------------------------

ExposureResult Cm2806Exposure(const Cm2806Timing& in, uint32_t time_us) {
  return ComputeExposure(IoRow(kSameBoard).exposure, InputsOf(in, time_us));
}

HwList Cm2806SequencerExposure(const Cm2806Timing& in, uint32_t index, uint32_t time_us) {
  SequencerTimeInputs s;
  s.entry = index;
  s.time_us = time_us;
  s.tick_factor = kIoClock;
  s.line_length = in.line_length;
  s.precise = in.precise;
  s.min_frame = in.min_frame;
  s.resolution = in.mode != 0 ? 1 : 0;
  s.trigger = in.trigger;
  return SequencerTimeList(SequencerFormsOf(kSameBoard), s);
}

HwList Cm2806GainList(uint16_t gain) {
  return GainList(IoRow(kSameBoard).gain, {.gain = gain});
}

HwList Cm2806SequencerGain(uint32_t index, uint16_t gain) {
  const uint16_t code = SequencerGainCode(SequencerFormsOf(kSameBoard).gain, gain, 0, false);
  return HwList().Fpga(0xEC52, index).Fpga(0xEC43, code);
}

uint32_t Cm2806BaseLine(bool usb3, uint8_t mode, bool deep) {
  const BandwidthRow& b = IoRow(kSameBoard).bandwidth;
  const bool binned = mode != 0;
  if (usb3) return (binned ? b.usb3_other : b.usb3_index0)[deep ? 1 : 0];
  return b.usb2[binned ? 1 : 0] * (deep ? 2 : 1);
}

uint32_t Cm2806LineLength(uint32_t base, uint8_t percent) {
  return LineLengthFor(base, percent);
}

HwList Cm2806LineLengthList(uint32_t line_length) {
  const ExposureRule& rule = IoRow(kSameBoard).exposure;
  return HwList()
      .Fpga(0x1002, rule.hold_on)
      .Fpga(0x1002, 0xD800 | (line_length & 0xFF))
      .Fpga(0x1002, 0xD900 | ((line_length >> 8) & 0xFF))
      .Fpga(0x1002, rule.hold_off);
}

uint32_t Cm2806MaxPrecise(const Cm2806Timing& in) {
  const ExposureRule& rule = IoRow(kSameBoard).exposure;
  if (in.trigger) {
    const uint32_t frame_lines = ReadoutBase(rule, InputsOf(in, 0));
    return uint32_t(10000000.0 / (double(frame_lines) * in.line_length / kSensorClock + 1.0));
  }
  return MaxPreciseOf(IoRow(kSameBoard).precise_numerator, in.min_frame, in.line_length);
}

uint32_t Cm2806MinPrecise(bool trigger, uint32_t line_length, uint32_t base_line) {
  // The trigger-mode bound is below one frame per ten seconds for every line length.
  if (trigger) return uint32_t(10000000.0 / (line_length * 882.6262626262626 + 15000000.0));
  return MinPreciseOf(IoRow(kSameBoard).precise_numerator, base_line, IoRow(kSameBoard).largest_frame);
}

RoiRect Cm2806AlignRoi(const RoiRect& request, uint8_t mode) {
  const IoFamilyRow& row = IoRow(kSameBoard);
  const ModeSize& m = ModeOf(mode);
  return AlignRegion(request, {16, row.row_step, row.min_width, row.min_height, false}, int32_t(m.width),
                     int32_t(m.height));
}

HwList Cm2806WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const WindowForm& f = IoRow(kSameBoard).window[mode != 0 ? 1 : 0];
  HwList l;
  if (f.layout == WindowLayout::kP8) {
    l.Append(PortWindowRows(f, w, h, x, y, false).triples());
  } else {
    l.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500);
  }
  l.Append(FpgaWindowRows(f, w, h, x, y).triples());
  return l;
}

Ring Cm2806Ring(uint32_t width, uint32_t height, bool deep, bool realtime) {
  return ComputeRing(IoRow(kSameBoard).ring,
                     {.width = width, .height = height, .deep = deep, .realtime = realtime});
}

HwList Cm2806ModeTable(uint8_t mode) {
  return HwList().Append(mode != 0 ? std::span<const HwTriple>(kModeBinned) : std::span<const HwTriple>(kModeFull));
}

HwList Cm2806TriggerSwitch(bool on) {
  return TriggerSwitchD5Rows(on ? 1 : 0);
}

std::span<const HwTriple> Cm2806SensorTable(int n) {
  switch (n) {
    case 1: return kTable1;
    case 2: return kTable2;
    case 3: return kTable3;
    default: return {};
  }
}

std::span<const HwTriple> Cm2806ReleaseTable() { return kRelease; }

int16_t Cm2806Temperature(uint16_t raw) { return PortTwoStepsTemperature(raw); }

// ---- Driver --------------------------------------------------------------------------

Cm2806Driver::Cm2806Driver(const Cm2806Row& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : SonyUsbDriver<Cm2806Driver>(row.frame, model, config, path, kSoftwareSource2806),
      PlUsb<Cm2806Driver>(model, config) {
  PlBase::m_sensor = this;
}

Cm2806Driver::~Cm2806Driver() = default;

Cm2806Timing Cm2806Driver::Snapshot() const {
  return {.line_length = m_line_length.load(std::memory_order_relaxed),
          .min_frame = m_min_frame.load(std::memory_order_relaxed),
          .precise = m_precise,
          .window_height = m_window_height.load(std::memory_order_relaxed),
          .mode = m_resolution,
          .trigger = Trigger(),
          .strobe0_us = m_strobe0_us.load(std::memory_order_relaxed),
          .strobe1_us = m_strobe1_us.load(std::memory_order_relaxed)};
}

HRESULT Cm2806Driver::Pulse() { return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

// ---- Start, stop, still ----------------------------------------------------------------

HRESULT Cm2806Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2806Driver::InitSensor() {
  HRESULT hr = WriteRegister(this, 0x1002, 0x0001);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  for (int n = 1; n <= 3; ++n) {
    if (FAILED(hr = Send(HwList().Append(Cm2806SensorTable(n))))) return hr;
  }
  WriteModeTable();
  if (FAILED(hr = Send(HwList().Append(kRelease)))) return hr;
  const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
  const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
  return IspInit(Port(), IspEnableValue(isp, raw), 4, 1);
}

void Cm2806Driver::WriteModeTable() {
  (void)Send(Cm2806ModeTable(m_resolution));
  const ModeSize& m = ModeOf(m_resolution);
  SetSensorWindow8(m.width, m.height, 0, 0);
}

HRESULT Cm2806Driver::StopCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
  return S_OK;
}

HRESULT Cm2806Driver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // The exposure is carried over unscaled; only the flush answers.
  const uint32_t time = PlbGetExpoTime();
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
  WriteModeTable();
  (void)SetBandwidth(m_bandwidth, false);
  (void)SetExpoTimeInternal(time);
  (void)WriteRegister(this, 0x1002, 0x0000);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1002, 0x1000);
  return DdrFlush();
}

// ---- Exposure, gain, bandwidth ---------------------------------------------------------

HRESULT Cm2806Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2806Timing in = Snapshot();
  const ExposureResult r = Cm2806Exposure(in, time);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, loopperiod = %u", "SetExpoTimeInternal",
               r.rate_frame, in.precise, in.line_length, r.loop_period);
  m_vmax = r.frame_length;
  m_shutter = r.shutter;
  // The strobe delays count from the new shutter line and frame: written whatever the
  // exposure list answered.
  (void)Send(r.list);
  (void)WriteStrobe0();
  return WriteStrobe1();
}

HRESULT Cm2806Driver::WriteStrobe0() {
  const uint32_t v = StrobeDelay0Ticks(kSensorClock, kIoClock, Trigger(), m_shutter.load(), m_line_length.load(),
                                       m_strobe0_us.load());
  const HRESULT hr = WriteRegister(this, 0xEC1C, uint16_t(v >> 16));
  return FAILED(hr) ? hr : WriteRegister(this, 0xEC1D, uint16_t(v));
}

HRESULT Cm2806Driver::WriteStrobe1() {
  const uint32_t v = StrobeDelay1Ticks(kSensorClock, kIoClock, Trigger(), m_vmax.load(), m_line_length.load(),
                                       m_strobe1_us.load());
  const HRESULT hr = WriteRegister(this, 0xEC20, uint16_t(v >> 16));
  return FAILED(hr) ? hr : WriteRegister(this, 0xEC21, uint16_t(v));
}

HRESULT Cm2806Driver::SetStrobeDelayTime(int32_t microseconds) {
  const uint32_t t = uint32_t(std::max(microseconds, 0));
  if (m_strobe_mode) {
    m_strobe1_us = t;
    return WriteStrobe1();
  }
  m_strobe0_us = t;
  return WriteStrobe0();
}

HRESULT Cm2806Driver::SetExpoGainInternal(uint16_t gain) { return Send(Cm2806GainList(gain)); }

HRESULT Cm2806Driver::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t height = m_window_height.load(std::memory_order_relaxed);
  m_min_frame = height + 170;
  (void)ConfigDdrFrames6(m_window_width, height);
  m_base_line = Cm2806BaseLine(Usb3(), m_resolution, PlbIsHighDepth());
  const uint32_t line = Cm2806LineLength(m_base_line, percent);
  m_line_length = line;
  (void)Send(Cm2806LineLengthList(line));
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t Cm2806Driver::GetMaxFrameRate() { return Cm2806MaxPrecise(Snapshot()); }

uint32_t Cm2806Driver::GetMinFrameRate() { return Cm2806MinPrecise(Trigger(), m_line_length.load(), m_base_line); }

HRESULT Cm2806Driver::SetRealtime(uint8_t mode) {
  m_realtime_on = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
}

void Cm2806Driver::SetHighBitDepth(bool deep) {
  (void)Pause(1);
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)Port().StreamReset();
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

HRESULT Cm2806Driver::ConfigDdrFrames6(uint32_t width, uint32_t height) {
  const Ring r = Cm2806Ring(width, height, PlbIsHighDepth(), m_realtime_on != 0);
  m_ring_count = r.count;
  HRESULT hr = Send(r.bulk);
  for (const auto& pair : r.packing) {
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

// ---- Region ----------------------------------------------------------------------------

RoiRect Cm2806Driver::AlignRoi(const RoiRect& rect) { return Cm2806AlignRoi(rect, m_resolution); }

void Cm2806Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    const ModeSize& m = ModeOf(m_resolution);
    r = {0, 0, int32_t(m.width), int32_t(m.height)};
  }
  SetSensorWindow8(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);
}

void Cm2806Driver::SetSensorWindow8(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_width = w;
  m_window_height = h;
  (void)Send(Cm2806WindowList(m_resolution, w, h, x, y));
  (void)ConfigDdrFrames6(w, h);
  (void)DdrFlush();
}

// ---- Temperature -------------------------------------------------------------------------

HRESULT Cm2806Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  HRESULT hr = WriteRegister(this, 0x1007, 0x9601);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0x1007, 0x9600);
  uint16_t raw = 0;
  if (SUCCEEDED(hr)) hr = ReadRegister(this, 0x1294, &raw);
  if (FAILED(hr)) return hr;
  *temperature = Cm2806Temperature(raw);
  return S_OK;
}

// ---- Sequencer ---------------------------------------------------------------------------

HRESULT Cm2806Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2806Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(Cm2806SequencerExposure(Snapshot(), step, time));
}

HRESULT Cm2806Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Send(Cm2806SequencerGain(step, uint16_t(std::min<uint32_t>(gain, 0xFFFF))));
}

// ---- Streaming and trigger -------------------------------------------------------------

HRESULT Cm2806Driver::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    // One short software-triggered frame before the caller's exposure and source return.
    if (FAILED(hr = Send(Cm2806TriggerSwitch(true)))) return hr;
    (void)WriteTriggerSource(kSoftwareSource2806);
    (void)SetExpoTimeInternal(50);
    if (FAILED(hr = Pulse())) return hr;
    (void)CallExpoProcBoth();
    if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(5);
  }
  (void)WriteRegister(this, 0xEE00, 1);
  return DdrFlush();
}

void Cm2806Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
    (void)Send(Cm2806TriggerSwitch(false));
    return;
  }
  if (mode > 2) return;
  (void)Send(Cm2806TriggerSwitch(true));
  if (mode == 1) {
    (void)SetTriggerSource(kSoftwareSource2806);
  } else {
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load() != 0 ? 1 : 0);
  }
  (void)CallExpoProcBoth();
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

HRESULT Cm2806Driver::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  const bool pulse = m_trigger_source == kSoftwareSource2806 || m_mixed_trigger.load() != 0;
  if (count == 0xFFFF) {
    if (FAILED(hr = WriteRegister(this, 0xEC03, 0xFFFF))) return hr;
    if (pulse) (void)Pulse();
    return S_OK;
  }
  if (count == 0) {
    // Drops a pending trigger: the burst re-armed with an empty memory.
    if (FAILED(hr = Pause(1))) return hr;
    const auto steps = [&]() -> HRESULT {
      HRESULT r = S_OK;
      if (FAILED(r = Send(Cm2806TriggerSwitch(false)))) return r;
      if (FAILED(r = SetBurstCount(1))) return r;
      win::SleepMs(100);
      if (FAILED(r = Send(Cm2806TriggerSwitch(true)))) return r;
      return DdrFlush();
    };
    hr = steps();
    // A failing middle step must not leave the stream paused; its failure still answers.
    const HRESULT resumed = Pause(0);
    return FAILED(hr) ? hr : resumed;
  }
  if (FAILED(hr = SetBurstCount(count))) return hr;
  if (pulse) (void)Pulse();
  return S_OK;
}

}  // namespace ostrel::models::group2
