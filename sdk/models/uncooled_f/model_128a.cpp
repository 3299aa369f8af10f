#include "models/uncooled_f/model_128a.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "models/common/denoise_map.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/model_12da.h"
#include "models/uncooled_f/port_sensor_model.h"

namespace ostrel::models::uncooled_f {

namespace {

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
    step::Body(port_step::kBodyWindow, OnFail::kReturn),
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
    Ign(step::Body(port_step::kBodyWindow)),
    step::Write(0x1002, 0x0000, OnFail::kReturn),
    step::Wait(25),
    step::Write(0x1002, 0x0C00, OnFail::kReturn),
    step::Body(port_step::kBodyIspByVersion, OnFail::kReturn),
    step::Write(0xEE00, 0x0001, OnFail::kReturn),
    step::Write(0xEC32, 0x0001, OnFail::kReturn),
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 4),
    Ign(step::Body(port_step::kBodyTriggerOn)),
    Ign(step::Body(port_step::kBodyKeptSource)),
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
    Ign(step::Body(step_body::kExpoBoth)), Ign(step::Body(port_step::kBodyTriggerOff)),
};
// A trigger mode under the legacy stop: the sensor's trigger mode on with the software
// source (1) or the mixed flag (2), exposure and gain again, the flush. Any other mode
// changes nothing, and the stream is started again on every exit.
constexpr Step kTriggerModeSteps128A[] = {
    Ign(step::LegacyInit(0)),
    step::Wait(10),
    step::When(port_step::kSrcMode, Cond::kEqual, 1, 2),
    Ign(step::Body(port_step::kBodyTriggerOn)),
    Ign(step::Body(port_step::kBodySoftware)),
    step::When(port_step::kSrcMode, Cond::kEqual, 2, 2),
    Ign(step::Body(port_step::kBodyTriggerOn)),
    Ign(step::Body(port_step::kBodyMixed)),
    step::When(port_step::kSrcMode, Cond::kBelow, 3, 2),
    Ign(step::Body(step_body::kExpoBoth)),
    Ign(step::DdrFlush()),
};
constexpr Step kTriggerModeClose128A[] = {step::Wait(10), Ign(step::LegacyInit(3))};
constexpr StepList kTriggerMode128A{.steps = kTriggerModeSteps128A, .close = kTriggerModeClose128A, .close_from = 0};

// The cancel: the sensor's trigger mode off, a count of 1, on again, the flush. The first
// failure ends it; the legacy start and its 10 ms run on every exit, the failure answered.
constexpr Step kRearmSteps128A[] = {Ret(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(port_step::kBodyTriggerOff, OnFail::kReturn),
                                    step::Body(port_step::kBodyOneFrame, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(port_step::kBodyTriggerOn, OnFail::kReturn),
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
    Ign(step::Body(port_step::kBodyBandwidth)),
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

// The denoise block's registers; the control at 0x9400 takes the level.
constexpr DenoiseMap kDenoiseMap1288{
    .range = {0xA000, 0x4600, 0x4800, 0xB600, 0xB800, 0xBA00, 0xBC00, 0xBE00, 0xC000, 0xC200, 0xC400,
              0xC600, 0xC800, 0xCA00, 0xCC00, 0xCE00, 0xD000, 0xD200, 0x8200, 0x8400, 0x8600, 0xDA00},
    .spatial = {0xDC00, 0xDE00, 0xF000, 0x8800, 0x8A00, 0x8C00},
    .control_reg = 0x9400,
    .control = DenoiseControl::kStrength};

constexpr OstrelResolution kReadouts128A[] = {{kWidth128A, kHeight128A}};

// The sensor's functions over what the driver reads.
Exposure128A RowExposure128A(const PortSensorRow& row, const PortTimingInputs& in) {
  return ExposureOf128A({.time_us = in.time_us, .line_length = in.line_length, .precise = in.precise,
                         .min_frame = in.min_frame, .window_height = in.window_height, .wait_divisor = row.wait_divisor});
}
// The loop-trigger bounds where the camera grants the bit, in a trigger mode.
uint32_t RowPreciseMax128A(const PortSensorRow& /*row*/, const PortTimingInputs& in) {
  return PreciseMax128A({.loop_trigger = in.loop_trigger && in.trigger, .window_height = in.window_height,
                         .line_length = in.line_length, .min_frame = in.min_frame, .base = in.base});
}
uint32_t RowPreciseMin128A(const PortSensorRow& /*row*/, const PortTimingInputs& in) {
  return PreciseMin128A({.loop_trigger = in.loop_trigger && in.trigger, .window_height = in.window_height,
                         .line_length = in.line_length, .min_frame = in.min_frame, .base = in.base});
}
uint32_t RowLineBase128A(bool usb3, bool /*binned*/, bool deep) { return LineLengthBase128A(usb3, deep); }
uint32_t RowMinFrame128A(bool /*binned*/, uint32_t window_height) { return window_height + kFrameMargin128A; }
HwList RowWindow128A(const PortSensorRow& /*row*/, bool /*binned*/, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return WindowList128A(w, h, x, y);
}

// The rows' common part: 128A's FPGA (pair requests), one readout with x counted from the
// right edge, 74.25 MHz.
constexpr PortSensorRow PortRow128A(const FrameRow& frame, std::span<const CapsFromVersion> caps, double wait_divisor,
                                std::span<const Step> start) {
  return {.frame = frame,
          .readouts = kReadouts128A,
          .wait_divisor = wait_divisor,
          .initial_min_frame = 1172,
          .io = kGroupFIo,
          .caps = caps,
          .thermometer_3e8a = true,
          .start = start,
          .video = kVideoMode128A,
          .trigger = kTriggerMode128A,
          .rearm = kRearm128A,
          .depth = kDepth128A,
          .exposure = RowExposure128A,
          .precise_max = RowPreciseMax128A,
          .precise_min = RowPreciseMin128A,
          .line_base = RowLineBase128A,
          .readout_wait = ReadoutWait128A,
          .min_frame = RowMinFrame128A,
          .window = RowWindow128A};
}
// 128A: frame slots from FPGA 0x0705, three short frames to prime a trigger mode, 0xEC00
// inside the sensor-trigger burst.
constexpr PortSensorRow kRow128A = [] {
  PortSensorRow r = PortRow128A(FrameRow128A("CPid128A", 0x128A, kTrailer128A, true), kCaps128A, 74.0371, kStartUp128A);
  r.slots_from = kSlotsFrom128A;
  r.prime = TriggerPrime::kThreeFrames;
  r.ec00_in_trigger_burst = true;
  return r;
}();
// 1288: the camera-side processor.
constexpr PortSensorRow kRow1288 = [] {
  PortSensorRow r = PortRow128A(FrameRow128A("CPid1288", 0x1288, kTrailer1288, true), kCaps1288, 74.25, kStartUp1288);
  r.processor = PortProcessor::kSharpenDenoise;
  r.denoise = &kDenoiseMap1288;
  return r;
}();

// Sensor offset `offset` of port 0x1002 (the timing page).
HwList& Timing(HwList& l, uint8_t offset, uint32_t data) { return SensorPort(l, 0x1002, offset, data); }
HwList& Hold128A(HwList& l) { return l.Fpga(0x1002, 0x3401); }
HwList& Release(HwList& l) { return l.Fpga(0x1002, 0x3400); }

uint32_t Ticks32Of128A(double microseconds) { return uint32_t(SplitTicks(TicksOf(microseconds, kTicks128A)).value); }

}  // namespace

const PortSensorRow& RowCPid128A() { return kRow128A; }
const PortSensorRow& RowCPid1288() { return kRow1288; }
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
  const double c = in.pixel_mhz;
  // A line length of 0 leaves no line count: one line.
  const double lines = in.line_length == 0 ? 0.0 : double(t5) * c / h + 0.5;
  const uint32_t l = lines < 4294967296.0 ? uint32_t(lines) : 0;  // past 32 bits: 0
  e.exposure = Ticks32Of128A(double(t5));
  e.loop = in.precise == 0 ? 0 : Ticks32Of128A(double(10000000u / in.precise));
  e.readout = Ticks32Of128A((double(in.window_height) + in.readout_pad) * h / c);
  e.min_wait = in.wait_divisor > 0 ? Ticks32Of128A(h * in.wait_lines / in.wait_divisor) : 0;
  const uint64_t whole = TicksOf(double(in.time_us), kTicks128A);
  e.wait = uint64_t(e.readout) > whole + e.min_wait ? uint32_t(e.readout - whole) : e.min_wait;
  uint32_t v = std::max(FrameLines({.numerator = in.numerator,
                                    .line_length = in.line_length,
                                    .precise = in.precise,
                                    .min_frame = in.min_frame}),
                        in.min_frame);
  e.lines = std::max<uint32_t>(l, 1);
  if (uint64_t(e.lines) + kShutterMargin128A < v) {
    e.shutter = v - e.lines;
  } else {
    e.shutter = in.stretched_shutter;
    v = e.lines >= kLongestFrame128A - kShutterMargin128A ? kLongestFrame128A : e.lines + kShutterMargin128A;
  }
  e.frame = v;
  return e;
}

HwList ExposureList128A(const Exposure128A& e, uint32_t pre_delay_ticks, uint32_t delay_ticks) {
  HwList l;
  Hold128A(l);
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
  Hold128A(l);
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
  Hold128A(l);
  Timing(l, 0xD8, line_length);
  Timing(l, 0xD9, line_length >> 8);
  return Release(l).Fpga(0xEC28, wait);
}

HwList SensorTriggerList128A(bool on, bool ec00) {
  const uint16_t v = on ? 1 : 0;
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x1002, 0x0C01);
  Hold128A(l).Fpga(0x1006, v).Fpga(0x1004, uint16_t(0x3031 | v * 2));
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

}  // namespace ostrel::models::uncooled_f
