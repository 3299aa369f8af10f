#include "models/uncooled_f/model_128a.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "models/common/denoise_map.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/uncooled_d/service_aliases.h"
#include "models/uncooled_e/model_13c6.h"
#include "models/uncooled_f/group_f_shared_1286.h"
#include "models/uncooled_f/model_12da.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

// Bodies of the step lists.
constexpr uint16_t kBodyWindow128A = 1;      // the whole sensor window
constexpr uint16_t kBodyIsp128A = 2;         // the processor: Bayer 1, demosaic 8 below 0x0400, else 1
constexpr uint16_t kBodyTriggerOn128A = 3;
constexpr uint16_t kBodyTriggerOff128A = 4;
constexpr uint16_t kBodyKeptSource128A = 5;  // the trigger source the I/O part keeps
constexpr uint16_t kBodySoftware128A = 6;    // the software source (5), kept
constexpr uint16_t kBodyMixed128A = 7;       // 0xEC29 = the mixed flag
constexpr uint16_t kBodyOneFrame128A = 8;    // a count of 1, kept
constexpr uint16_t kBodyBandwidth128A = 9;   // the kept bandwidth with the frame rate again
constexpr uint8_t kSrcMode128A = 1;          // the trigger mode

constexpr Step Ign(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Ret(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

// ---- Start tables ------------------------------------------------------------------------

// The sensor set-up, 164 pairs. The first three and the last two are the camera's; the 159
// between them are placeholders on port 0x1018 (offsets 0x00-0x9E, value 0), a port no
// row of this driver writes. Their values are the sensor maker's; replace them when a real
// camera is at hand (the simulator takes any).
constexpr std::array<ListTriple, kSetUpRows128A> kSetUp128A = [] {
  std::array<ListTriple, kSetUpRows128A> t{};
  t[0] = step::Pair(0x1004, 0x0005);
  t[1] = step::Pair(0x1017, 0x030F);
  t[2] = step::Pair(0x1002, 0x0555);
  for (size_t i = 3; i + 2 < t.size(); ++i) t[i] = step::Pair(0x1018, uint16_t((i - 3) << 8));
  t[t.size() - 2] = step::Pair(0x1013, 0xF600);
  t[t.size() - 1] = step::Pair(0x1013, 0xF8FB);
  return t;
}();
static_assert(kSetUp128A[161].value == 0x9E00 && kSetUp128A[163].value == 0xF8FB);

constexpr ListTriple kPortExtra128A[] = {step::Pair(0x1004, 0x2050), step::Pair(0x1004, 0x2116),
                                         step::Pair(0x1004, 0x2450), step::Pair(0x1004, 0x2516)};
constexpr ListTriple kReadout1288[] = {
    step::Pair(0x1002, 0xDC00), step::Pair(0x1007, 0x0208), step::Pair(0x1006, 0x3CC0), step::Pair(0x1004, 0x0402),
    step::Pair(0x1006, 0x4402), step::Pair(0x1006, 0x4503), step::Pair(0x1004, 0x2693), step::Pair(0x1007, 0xC010),
    step::Pair(0x1007, 0xC100), step::Pair(0x1007, 0x1001), step::Pair(0x9000, 0x0002), step::Pair(0x9200, 0x0002)};
// Camera 128A's readout set-up: 1288's without the processor's two pairs.
constexpr std::span<const ListTriple> kReadout128A{kReadout1288, 10};
constexpr ListTriple kLineDefault128A[] = {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C00),
                                           step::Pair(0x1002, 0xE20C), step::Pair(0x1002, 0xE30C),
                                           step::Pair(0x1002, 0x3400)};
constexpr ListTriple kStart128A[] = {step::Pair(0x1002, 0x0C00), step::Pair(0xEE00, 0x0001), step::Pair(0xEC32, 0x0001)};

// Set-up, port extra, depth, readout; every failure ends the start-up.
#define OSTREL_SETUP_128A(readout)                                                              \
  step::BulkPairs(kSetUp128A, OnFail::kReturn), step::Wait(5), step::BulkPairs(kPortExtra128A), \
      step::Wait(10),                                                                           \
      {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn}, \
      step::BulkPairs(readout)

// 128A: the line length default, the window and standby off answer their failures; the
// start burst ends it.
constexpr Step kStartUp128A[] = {
    OSTREL_SETUP_128A(kReadout128A),
    step::BulkPairs(kLineDefault128A),
    step::Body(kBodyWindow128A, OnFail::kReturn),
    step::Write(0x1002, 0x0000, OnFail::kReturn),
    step::Wait(25),
    step::BulkPairs(kStart128A),
    step::Result0(),
};
// 1288: the line length default and the window are not looked at; master start, the
// processor, the stream enables, then a trigger mode entered again (not looked at).
constexpr Step kStartUp1288[] = {
    OSTREL_SETUP_128A(kReadout1288),
    Ign(step::BulkPairs(kLineDefault128A)),
    Ign(step::Body(kBodyWindow128A)),
    step::Write(0x1002, 0x0000, OnFail::kReturn),
    step::Wait(25),
    step::Write(0x1002, 0x0C00, OnFail::kReturn),
    step::Body(kBodyIsp128A, OnFail::kReturn),
    step::Write(0xEE00, 0x0001, OnFail::kReturn),
    step::Write(0xEC32, 0x0001, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 4),
    Ign(step::Body(kBodyTriggerOn128A)),
    Ign(step::Body(kBodyKeptSource128A)),
    step::Wait(5),
    Ign(step::DdrFlush()),
    step::Result0(),
};
#undef OSTREL_SETUP_128A

// ---- Trigger sequences -------------------------------------------------------------------------

// Video mode under the legacy stop: the flush and the legacy start first, then the mixed
// flag and the sequencer off, exposure and gain again, the sensor's trigger mode off.
// Nothing is looked at, so the legacy start always runs.
constexpr Step kVideoMode128A[] = {
    Ign(step::LegacyInit(0)),         step::Wait(10),
    Ign(step::DdrFlush()),            Ign(step::LegacyInit(3)),
    step::Write(0xEC29, 0, OnFail::kIgnore), step::Write(0xEC50, 0, OnFail::kIgnore),
    Ign(step::Body(step_body::kExpoBoth)), Ign(step::Body(kBodyTriggerOff128A)),
};
// A trigger mode under the legacy stop: the sensor's trigger mode on with the software
// source (1) or the mixed flag (2), exposure and gain again, the flush. Any other mode
// changes nothing, and the stream is started again on every exit.
constexpr Step kTriggerModeSteps128A[] = {
    Ign(step::LegacyInit(0)),
    step::Wait(10),
    step::When(kSrcMode128A, Cond::kEqual, 1, 2),
    Ign(step::Body(kBodyTriggerOn128A)),
    Ign(step::Body(kBodySoftware128A)),
    step::When(kSrcMode128A, Cond::kEqual, 2, 2),
    Ign(step::Body(kBodyTriggerOn128A)),
    Ign(step::Body(kBodyMixed128A)),
    step::When(kSrcMode128A, Cond::kBelow, 3, 2),
    Ign(step::Body(step_body::kExpoBoth)),
    Ign(step::DdrFlush()),
};
constexpr Step kTriggerModeClose128A[] = {step::Wait(10), Ign(step::LegacyInit(3))};
constexpr StepList kTriggerMode128A{.steps = kTriggerModeSteps128A, .close = kTriggerModeClose128A, .close_from = 0};

// The cancel: the sensor's trigger mode off, a count of 1, on again, the flush. The first
// failure ends it; the legacy start and its 10 ms run on every exit, the failure answered.
constexpr Step kRearmSteps128A[] = {Ret(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(kBodyTriggerOff128A, OnFail::kReturn),
                                    step::Body(kBodyOneFrame128A, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(kBodyTriggerOn128A, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret(step::DdrFlush())};
constexpr Step kRearmClose128A[] = {Ret(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm128A{.steps = kRearmSteps128A, .close = kRearmClose128A, .close_from = 0};

// The depth switch: the stream held at 0xB200, reset, the depth, the bandwidth with the
// frame rate, released; only the release answers, so the stream is never left held.
constexpr Step kDepth128A[] = {
    step::Write(0xB200, 1, OnFail::kIgnore),
    step::Wait(1),
    Ign(step::StreamReset()),
    step::Wait(1),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    Ign(step::Body(kBodyBandwidth128A)),
    step::Result0(),
    step::Write(0xB200, 0),
};

// ---- Rows ---------------------------------------------------------------------------------------

// The chip-id poll at 0xFFFF, the capability byte (request 0x10), the version word at 0xFEFF.
constexpr uncooled_d::ServiceOpen OpenUSB432A{0x432A, kOpenFfffByteFeff12DA};

// The 68-byte trailer; 128A's tick count runs at 103.846 MHz below FPGA 0x0700, 100 MHz from it.
constexpr VersionedTrailer kTrailer128A[] = {{0, TrailerFromEnd(68, 103.846)}, {0x0700, TrailerFromEnd(68, 100.0)}};
constexpr VersionedTrailer kTrailer1288[] = {{0, TrailerFromEnd(68, 103.846)}};

constexpr CapsFromVersion kCaps128A[] = {{0x0108, 0x1}, {0x0200, 0x30000002}, {0x0206, kCapLoopTrigger}};
constexpr CapsFromVersion kCaps1288[] = {{0x0108, 0x1}, {0x0200, 0x30000002}, {0x0206, kCapLoopTrigger}, {0x0400, 0x28}};

constexpr FrameRow FrameRow128A(std::string_view label, uint16_t pid, std::span<const VersionedTrailer> trailer,
                                bool ring) {
  return {.label = label,
          .subsystem = 40,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kTicks128A,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = OpenUSB432A.chip_id,
          .open = &OpenUSB432A.form,
          .trailer = trailer,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .ring_bytes = ring ? kFrameMemoryBytes : 0,
          .ring_margin = ring ? kRingMargin : 0};
}

constexpr Row128A kRow128A{.frame = FrameRow128A("CPid128A", 0x128A, kTrailer128A, true),
                           .caps = kCaps128A,
                           .readout = kReadout128A,
                           .wait_divisor = 74.0371,
                           .frame_slots = true,
                           .prime_trigger = true,
                           .ec00_in_trigger_burst = true,
                           .start = kStartUp128A};
constexpr Row128A kRow1288{.frame = FrameRow128A("CPid1288", 0x1288, kTrailer1288, true),
                           .caps = kCaps1288,
                           .readout = kReadout1288,
                           .wait_divisor = 74.25,
                           .isp = true,
                           .start = kStartUp1288};

// The denoise block's registers; the control at 0x9400 takes the level.
constexpr DenoiseMap kDenoiseMap1288{
    .range = {0xA000, 0x4600, 0x4800, 0xB600, 0xB800, 0xBA00, 0xBC00, 0xBE00, 0xC000, 0xC200, 0xC400,
              0xC600, 0xC800, 0xCA00, 0xCC00, 0xCE00, 0xD000, 0xD200, 0x8200, 0x8400, 0x8600, 0xDA00},
    .spatial = {0xDC00, 0xDE00, 0xF000, 0x8800, 0x8A00, 0x8C00},
    .control_reg = 0x9400,
    .control = DenoiseControl::kStrength};

// Sensor offset `offset` of port 0x1002 (the timing page).
HwList& Timing(HwList& l, uint8_t offset, uint32_t data) { return SensorPort(l, 0x1002, offset, data); }
HwList& Hold(HwList& l) { return l.Fpga(0x1002, 0x3401); }
HwList& Release(HwList& l) { return l.Fpga(0x1002, 0x3400); }

uint32_t Ticks32(double microseconds) { return uint32_t(SplitTicks(TicksOf(microseconds, kTicks128A)).value); }

}  // namespace

const Row128A& RowCPid128A() { return kRow128A; }
const Row128A& RowCPid1288() { return kRow1288; }
std::span<const ListTriple> SetUpTable128A() { return kSetUp128A; }

// ---- Exposure ------------------------------------------------------------------------------

uint32_t FrameLength128A(uint32_t line_length, uint32_t precise, uint32_t min_frame) {
  return std::max(
      FrameLines({.numerator = kNumerator128A, .line_length = line_length, .precise = precise, .min_frame = min_frame}),
      min_frame);
}

Exposure128A ExposureOf128A(const ExposureInputs128A& in) {
  Exposure128A e;
  // Below 5 us the camera's 32-bit difference would wrap to a frame of minutes: it counts
  // as 0, one line.
  const uint32_t t5 = in.time_us > 5 ? in.time_us - 5 : 0;
  const double h = double(in.line_length);
  // A line length of 0 leaves no line count: one line.
  const double lines = in.line_length == 0 ? 0.0 : double(t5) * kPixelMhz128A / h + 0.5;
  const uint32_t l = lines < 4294967296.0 ? uint32_t(lines) : 0;  // past 32 bits: 0
  e.exposure = Ticks32(double(t5));
  e.loop = in.precise == 0 ? 0 : Ticks32(double(10000000u / in.precise));
  e.readout = Ticks32((double(in.window_height) + 100.0) * h / kPixelMhz128A);
  e.min_wait = in.wait_divisor > 0 ? Ticks32(h * 21.0 / in.wait_divisor) : 0;
  const uint64_t whole = TicksOf(double(in.time_us), kTicks128A);
  e.wait = uint64_t(e.readout) > whole + e.min_wait ? uint32_t(e.readout - whole) : e.min_wait;
  uint32_t v = FrameLength128A(in.line_length, in.precise, in.min_frame);
  e.lines = std::max<uint32_t>(l, 1);
  if (uint64_t(e.lines) + kShutterMargin128A < v) {
    e.shutter = v - e.lines;
  } else {
    e.shutter = kShutterMargin128A;
    v = e.lines >= kLongestFrame128A - kShutterMargin128A ? kLongestFrame128A : e.lines + kShutterMargin128A;
  }
  e.frame = v;
  return e;
}

HwList ExposureList128A(const Exposure128A& e, uint32_t pre_delay_ticks, uint32_t delay_ticks) {
  HwList l;
  Hold(l);
  SensorPort(l, 0x1004, 0x40, e.shutter);
  SensorPort(l, 0x1004, 0x41, e.shutter >> 8);
  SensorPort(l, 0x1004, 0x42, e.shutter >> 16);
  Timing(l, 0xD4, e.frame);
  Timing(l, 0xD5, e.frame >> 8);
  Timing(l, 0xD6, e.frame >> 16);
  Release(l);
  AppendPairF(l, 0xEC05, 0xEC06, e.exposure);
  l.Fpga(0xEC26, uint16_t(kTicks128A * 5.0));
  AppendPairF(l, 0xEC24, 0xEC25, e.wait);
  AppendPairF(l, 0xEC35, 0xEC36, e.loop);
  AppendPairF(l, 0xEC30, 0xEC31, e.shutter);
  AppendPairF(l, 0xEC1C, 0xEC1D, pre_delay_ticks);
  return AppendPairF(l, 0xEC20, 0xEC21, delay_ticks);
}

// ---- Gain, window, frame memory, bandwidth ------------------------------------------------------

HwList GainList128A(uint32_t gain_percent) {
  const uint16_t code = uncooled_a::GainTenthsDb(gain_percent);
  HwList l;
  Hold(l);
  SensorPort(l, 0x1007, 0x14, code);
  SensorPort(l, 0x1007, 0x15, (code >> 8) & 1);
  return Release(l);
}

HwList WindowList128A(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.Fpga(0x1003, 0x0403);
  SensorPort(l, 0x1003, 0x20, x);
  SensorPort(l, 0x1003, 0x21, (x >> 8) & 0x1F);
  SensorPort(l, 0x1003, 0x22, y);
  SensorPort(l, 0x1003, 0x23, (y >> 8) & 0x0F);
  SensorPort(l, 0x1003, 0x24, w + 16);
  SensorPort(l, 0x1003, 0x25, ((w + 16) >> 8) & 0x1F);
  SensorPort(l, 0x1003, 0x26, h + 8);
  SensorPort(l, 0x1003, 0x27, ((h + 8) >> 8) & 0x0F);
  return l.Fpga(0xA200, w / 4 + 1).Fpga(0xA400, h).Fpga(0xA600, 0x0001).Fpga(0xA800, 0x0023);
}

FrameSlots128A FrameSlotsOf128A(uint32_t w, uint32_t h, bool deep) {
  const RingLayout r = FrameRing(uint64_t(w) * h * (deep ? 2 : 1), kRingMargin);
  return {.frame_bytes = r.slot_bytes, .slots = r.depth};
}

HwList FrameSlotList128A(const FrameSlots128A& s, bool realtime) {
  const uint32_t ring = uint32_t(uint64_t(s.slots) * s.frame_bytes);
  return HwList()
      .Fpga(0xB600, realtime ? 0 : s.slots)
      .Fpga(0xB800, s.frame_bytes & 0xFFF8)
      .Fpga(0xBA00, s.frame_bytes >> 16)
      .Fpga(0xBC00, ring & 0xFFFF)
      .Fpga(0xBE00, ring >> 16);
}

uint32_t LineLengthBase128A(bool usb3, bool deep) {
  if (usb3) return 640;
  return deep ? 6640 : 3320;
}

uint16_t ReadoutWait128A(bool usb3, bool deep) {
  if (usb3) return deep ? 1000 : 20;
  return deep ? 21000 : 9000;
}

HwList BandwidthList128A(uint32_t line_length, uint16_t wait) {
  HwList l;
  Hold(l);
  Timing(l, 0xD8, line_length);
  Timing(l, 0xD9, line_length >> 8);
  return Release(l).Fpga(0xEC28, wait);
}

HwList SensorTriggerList128A(bool on, bool ec00) {
  const uint16_t v = on ? 1 : 0;
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x1002, 0x0C01);
  Hold(l).Fpga(0x1006, v).Fpga(0x1004, uint16_t(0x3031 | v * 2));
  Release(l).Fpga(0x1002, 0x0000);
  if (ec00) l.Fpga(0xEC00, v);
  return l;
}

uint32_t PreciseMax128A(const FrameBounds128A& b) {
  if (b.loop_trigger) {
    // The read-out's product as the camera takes it, 32 bits.
    const uint32_t clocks = (b.window_height + 100) * b.line_length;
    return uint32_t(std::trunc(10000000.0 / (double(clocks) / kPixelMhz128A + 1.0)));
  }
  return uncooled_d::MaxFrameRate742M(b.min_frame, b.line_length);
}

uint32_t PreciseMin128A(const FrameBounds128A& b) {
  if (b.loop_trigger) return uncooled_a::TriggerPreciseMin(kPixelMhz128A, b.line_length);
  return uncooled_d::MinFrameRate742M(b.base);
}

// ---- Driver ------------------------------------------------------------------------------------

CPid128A::CPid128A(const Row128A& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid128A>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kTicks128A;
  m_trigger_source = kGroupFIo.software_source;
}

CPid128A::~CPid128A() = default;

uint32_t CPid128A::GetCaps() { return CUsb::GetCaps() | CapsOfVersion(m_row.caps, m_version); }

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid128A::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcMode128A: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid128A::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow128A: return WriteSensorWindow(kWidth128A, kHeight128A, 0, 0);
    case kBodyIsp128A:
      return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 1, m_version < 0x0400 ? 8 : 1);
    case kBodyTriggerOn128A: return SetSensorTrigger(true);
    case kBodyTriggerOff128A: return SetSensorTrigger(false);
    case kBodyKeptSource128A: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySoftware128A: return CIoUsb::SetTriggerSource(kGroupFIo.software_source);
    case kBodyMixed128A: return WriteRegister(this, kGroupFIo.mixed, IoLineMixed() ? 1 : 0);
    case kBodyOneFrame128A: return SetBurstCount(1);
    case kBodyBandwidth128A: return SetBandwidth(m_bandwidth, true);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop ------------------------------------------------------------------------------------

HRESULT CPid128A::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// Standby, 10 ms; not looked at.
void CPid128A::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

// 128A in a trigger mode: three short software-triggered frames settle the sensor, then the
// kept count, exposure, gain and source again. Every mode answers the flush.
HRESULT CPid128A::StartSensor() {
  if (!m_row.prime_trigger) return CSonyCmos::StartSensor();
  if (Trigger()) {
    (void)SetSensorTrigger(true);
    (void)CIoUsb::WriteTriggerSource(kGroupFIo.software_source);
    (void)SetExpoTimeInternal(50);
    HwList prime;
    prime.Fpga(kGroupFIo.frames, 3);
    prime.Append(uncooled_a::SoftwarePulseList(kGroupFIo).triples());
    const HRESULT hr = SendBulkPairs(prime);
    if (FAILED(hr)) return hr;
    win::SleepMs(Usb3() ? 20 : 100);
    (void)WriteRegister(this, kGroupFIo.frames, m_burst_count);
    (void)CallExpoProcBoth();
    const HRESULT source = CIoUsb::SetTriggerSource(m_trigger_source);
    if (FAILED(source)) return source;
  }
  return DdrFlush();
}

// ---- Window, frame memory, bandwidth, depth, region ---------------------------------------------------

HRESULT CPid128A::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  HRESULT hr = SendBulkPairs(WindowList128A(w, h, x, y));
  if (FAILED(hr)) return hr;
  hr = WriteFrameGeometry(w, h);
  if (FAILED(hr)) return hr;
  if (FrameSlots()) {
    hr = DdrFlush();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPid128A::WriteFrameGeometry(uint32_t w, uint32_t h) {
  const bool deep = PlbIsHighDepth();
  if (FrameSlots()) {
    const FrameSlots128A s = FrameSlotsOf128A(w, h, deep);
    m_slots.store(s.slots, std::memory_order_relaxed);
    const HRESULT hr = SendBulkPairs(FrameSlotList128A(s, m_realtime != 0));
    if (FAILED(hr)) return hr;
  }
  const LinePackingValues p = LinePacking(w, h, deep);
  (void)WriteRegister(this, 0x5C00, p.word);
  (void)WriteRegister(this, 0x5E00, p.rows);
  return S_OK;
}

// The shortest frame follows the kept window, the line length the record, depth and level.
// The first failed write is answered, and the frame rate is then left as it was.
HRESULT CPid128A::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(window_height() + kFrameMargin128A, std::memory_order_relaxed);
  HRESULT hr = WriteFrameGeometry(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t base = LineLengthBase128A(Usb3(), deep);
  m_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT burst = SendBulkPairs(BandwidthList128A(l, ReadoutWait128A(Usb3(), deep)));
  if (SUCCEEDED(hr)) hr = burst;
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void CPid128A::ChangeDepth() { (void)RunSteps(*this, *this, kDepth128A); }
void CPid128A::SetHighBitDepth(bool /*deep*/) { ChangeDepth(); }
void CPid128A::SetPixelFormat(uint8_t /*previous*/) { ChangeDepth(); }

HRESULT CPid128A::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  if (!FrameSlots()) return CUsb::SetRealtime(mode);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, frame_slots());
}

RoiRect CPid128A::AlignRoi(const RoiRect& rect) { return AlignRoiF(rect, kWidth128A, kHeight128A); }

// All zero (or off the sensor): the whole sensor. The sensor counts columns from the
// right-hand edge. The line length and frame rate follow; nothing is answered.
void CPid128A::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth128A, kHeight128A);
  (void)WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth128A - uint32_t(g.right),
                          uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid128A::GetTemperature(int16_t* temperature) { return uncooled_e::ReadTemp3E8A(Port(), temperature); }

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

ExposureInputs128A CPid128A::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .window_height = window_height(),
          .wait_divisor = m_row.wait_divisor};
}

StrobeTimingF CPid128A::StrobeTiming() const {
  return {.trigger = m_trigger_mode.load(std::memory_order_relaxed) != 0,
          .shutter = shutter_line(),
          .frame = frame_length(),
          .line_length = line_length(),
          .pixel_mhz = kPixelMhz128A,
          .ticks_per_us = kTicks128A};
}

HRESULT CPid128A::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs128A in = Inputs(time);
  const Exposure128A e = ExposureOf128A(in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, waittimeclk2fpga = %u, loopperiod = %u",
               "SetExpoTimeInternal", FrameLength128A(in.line_length, in.precise, in.min_frame), in.precise,
               in.line_length, e.wait, e.loop);
  m_frame_length.store(e.frame, std::memory_order_relaxed);
  m_shutter.store(e.shutter, std::memory_order_relaxed);
  StrobeTimingF t = StrobeTiming();
  t.shutter = e.shutter, t.frame = e.frame, t.line_length = in.line_length;
  return SendBulkPairs(ExposureList128A(e, StrobePreDelayTicksF(m_pre_delay.load(std::memory_order_relaxed), t),
                                        StrobeDelayTicksF(m_delay.load(std::memory_order_relaxed), t)));
}

HRESULT CPid128A::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList128A(gain)); }

uint32_t CPid128A::GetMaxFrameRate() {
  const bool loop = (GetCaps() & kCapLoopTrigger) != 0 && Trigger();
  return PreciseMax128A(
      {.loop_trigger = loop, .window_height = window_height(), .line_length = line_length(), .min_frame = min_frame()});
}

uint32_t CPid128A::GetMinFrameRate() {
  const bool loop = (GetCaps() & kCapLoopTrigger) != 0 && Trigger();
  return PreciseMin128A({.loop_trigger = loop, .line_length = line_length(), .base = m_base.load(std::memory_order_relaxed)});
}

// ---- Strobe -------------------------------------------------------------------------------------------

// The I/O part's split by strobe mode, in microseconds: both counts follow the frame timing.
HRESULT CPid128A::SetStrobeDelayTime(int32_t microseconds) {
  return SplitStrobeTimeF(
      m_strobe_mode, microseconds, [this](uint32_t us) { return SetStrobePreDelay(us); },
      [this](uint32_t us) { return SetStrobeDelay(us); });
}

HRESULT CPid128A::SetStrobePreDelay(uint32_t microseconds) {
  m_pre_delay.store(microseconds, std::memory_order_relaxed);
  HwList l;
  return SendBulkPairs(AppendPairF(l, 0xEC1C, 0xEC1D, StrobePreDelayTicksF(microseconds, StrobeTiming())));
}

HRESULT CPid128A::SetStrobeDelay(uint32_t microseconds) {
  m_delay.store(microseconds, std::memory_order_relaxed);
  HwList l;
  return SendBulkPairs(AppendPairF(l, 0xEC20, 0xEC21, StrobeDelayTicksF(microseconds, StrobeTiming())));
}

// ---- Trigger, sequencer, processor ---------------------------------------------------------------------

// The burst, 10 ms, master start; 128A answers the start, 1288 then writes 0xEC00 = on.
HRESULT CPid128A::SetSensorTrigger(bool on) {
  HRESULT hr = SendBulkPairs(SensorTriggerList128A(on, m_row.ec00_in_trigger_burst));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  hr = WriteRegister(this, 0x1002, 0x0C00);
  if (m_row.ec00_in_trigger_burst || FAILED(hr)) return hr;
  return WriteRegister(this, kGroupFIo.trigger_mode, on ? 1 : 0);
}

HRESULT CPid128A::IoLineRearm() { return RunSteps(*this, *this, kRearm128A); }

void CPid128A::SetTriggerMode(uint8_t /*previous*/) {
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) {
    (void)RunSteps(*this, *this, kVideoMode128A);
  } else {
    (void)RunSteps(*this, *this, kTriggerMode128A);
  }
}

HRESULT CPid128A::SoftwareTrigger(uint16_t count) {
  return uncooled_a::TriggerFramesIoLine(*this, GroupFIoRow(kTicks128A, GetCaps()), count);
}

HRESULT CPid128A::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kGroupFIo, mode); }

HRESULT CPid128A::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(SequencerExposureListF(kGroupFIo, step, time));
}

HRESULT CPid128A::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendBulkPairs(uncooled_a::SequencerGainList(kGroupFIo, step, gain));
}

// 1288's processor: strength / 3 to both sharpen registers; radius and threshold stay.
HRESULT CPid128A::SetSharpen(int32_t strength) {
  if (!m_row.isp) return CSonyCmos::SetSharpen(strength);
  const uint16_t v = uint8_t(strength / 3);
  return SendBulkPairs(HwList().Fpga(0x4A00, v).Fpga(0x4C00, v));
}

// 1288's denoise block: the 22 range and 6 spatial weights, then the level.
HRESULT CPid128A::SetDenoise(uint8_t strength) {
  if (!m_row.isp) return CSonyCmos::SetDenoise(strength);
  return SendBulkPairs(DenoiseCoefficientList(kDenoiseMap1288, strength));
}

}  // namespace ostrel::models::uncooled_f
