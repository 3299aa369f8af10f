#include "models/common/model_13c6.h"

#include <algorithm>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_temperature.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/model_1479.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

// Driver sources of the step lists.
constexpr uint8_t kSrcMode13c6 = 1;  // the kept trigger mode
constexpr uint8_t kSrcD20x13c6 = 2;  // 0x20 at 8 bits, 0 deep
constexpr uint8_t kSrcD1x13c6 = 3;   // 1 at 8 bits, 0 deep
constexpr uint8_t kSrcD8x13c6 = 4;   // 8 at 8 bits, 0 deep
// Driver bodies of the step lists.
constexpr uint16_t kBodyTriggerOn13c6 = 2;
constexpr uint16_t kBodyTriggerOff13c6 = 3;
constexpr uint16_t kBodyEnter13c6 = 4;  // trigger modes 1 and 2
constexpr uint16_t kBodyLeave13c6 = 5;  // video mode
constexpr uint16_t kBodyArm13c6 = 6;    // the start's pulse at a 100 us exposure

constexpr Step Ret13c6(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Ign13c6(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// trunc(x) as an unsigned count: 0 below 0, saturated at 32 bits.
uint32_t Count13c6(double x) {
  if (!(x > 0.0)) return 0;
  return x >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(x);
}

// t less the sensor's 5 us, as the camera forms it (unsigned): the records' shortest
// exposure, 6 us, keeps t above the offset.
uint32_t PastOffset13c6(uint32_t time_us) { return time_us - kOffsetUs13c6; }

// ---- Start tables ------------------------------------------------------------------------------

// Table A: the rows the camera is known to receive first and last, between them
// placeholder writes of 0 to bank 0x1008 (addresses from 0 up), a window no operation of
// this driver writes. Their values are the sensor maker's set-up; replace them when a
// real camera is at hand (the simulator takes any).
template <size_t kRows, size_t kHead>
constexpr std::array<ListTriple, kRows> TableA13c6(const ListTriple (&head)[kHead]) {
  std::array<ListTriple, kRows> t{};
  size_t n = 0;
  for (const ListTriple& row : head) t[n++] = row;
  for (uint16_t address = 0; n + 1 < kRows; ++address) t[n++] = step::Pair(0x1008, uint16_t(address << 8));
  t[n] = step::Pair(0x1019, 0x2800);
  return t;
}
constexpr ListTriple kHeadA13c6[] = {step::Pair(0x1002, 0x1081)};
constexpr ListTriple kHeadA13b5[] = {step::Pair(0x1002, 0x0555), step::Pair(0x1002, 0x1081)};
constexpr auto kTableA13c6 = TableA13c6<108>(kHeadA13c6);
constexpr auto kTableA13b5 = TableA13c6<111>(kHeadA13b5);


// 13C6's sensor set-up with the depth rows (1-5) of the pixel format and the trigger
// word (row 11) off.
constexpr ListTriple kSetup13c6[] = {
    {0, 0x0200, 0, step_src::kDepth}, {0, 0x1004, 0x0024, kSrcD20x13c6}, {0, 0x1006, 0x3001, kSrcD1x13c6},
    {0, 0x1002, 0xE210, kSrcD8x13c6}, {0, 0x1002, 0xE310, kSrcD8x13c6},  step::Pair(0x1F01, 0x0000),
    step::Pair(0x1F02, 0x0001),       step::Pair(0x1002, 0xDC00),         step::Pair(0x1004, 0x0402),
    step::Pair(0x1004, 0x2693),       step::Pair(0x1004, 0x3061),         step::Pair(0x1004, 0x3100),
    step::Pair(0x1006, 0x3CC0),       step::Pair(0x1006, 0x4401),         step::Pair(0x1006, 0x4501),
    step::Pair(0x1007, 0x0208),       step::Pair(0x1007, 0xC010),         step::Pair(0x1007, 0xC100),
    step::Pair(0x1007, 0x201F),       step::Pair(0x1007, 0x4000),         step::Pair(0x1007, 0x1001)};
static_assert(std::size(kSetup13c6) == 21);
constexpr ListTriple kSetup13b5[] = {
    step::Pair(0x1002, 0xDC01), step::Pair(0x1004, 0x0402), step::Pair(0x1004, 0x26A3), step::Pair(0x1004, 0x3031),
    step::Pair(0x1004, 0x3100), step::Pair(0x1006, 0x3CC0), step::Pair(0x1006, 0x4403), step::Pair(0x1006, 0x4504),
    step::Pair(0x1007, 0x0208), step::Pair(0x1007, 0xC000), step::Pair(0x1007, 0xC100), step::Pair(0x1007, 0x201F),
    step::Pair(0x1007, 0x4000), step::Pair(0x1007, 0x1001)};
static_assert(std::size(kSetup13b5) == 14);
constexpr ListTriple kSetup13d0[] = {
    step::Pair(0x1F01, 0x0002), step::Pair(0x1F02, 0x0000), step::Pair(0x1002, 0xDC00), step::Pair(0x1004, 0x0402),
    step::Pair(0x1004, 0x2693), step::Pair(0x1004, 0x3031), step::Pair(0x1004, 0x3100), step::Pair(0x1006, 0x3CC0),
    step::Pair(0x1006, 0x4403), step::Pair(0x1006, 0x4504), step::Pair(0x1007, 0x0208), step::Pair(0x1007, 0xC010),
    step::Pair(0x1007, 0xC100), step::Pair(0x1007, 0x201F), step::Pair(0x1007, 0x4000), step::Pair(0x1007, 0x1001)};
static_assert(std::size(kSetup13d0) == 16);

// Table C under the hold.
constexpr ListTriple kTableC13c6[] = {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C08),
                                      step::Pair(0x1002, 0x3400)};
constexpr ListTriple kTableC13b5[] = {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C08),
                                      step::Pair(0x1002, 0xE204), step::Pair(0x1002, 0xE304),
                                      step::Pair(0x1002, 0x3400)};
// 13D0 leaves standby by a pair table written row by row.
constexpr ListTriple kRun13d0[] = {step::Pair(0x1002, 0x0000), step::Sleep(25), step::Pair(0x1002, 0x0C00)};

// InitSensor: table A, 5 ms, table B, 10 ms and the set-up (each failure ends the start),
// table C and the whole window (not looked at), standby off, 25 ms and register 0x0C
// cleared, which answers.
constexpr Step kStart13c6[] = {step::BulkPairs(kTableA13c6),
                               step::Wait(5),
                               step::BulkPairs(kTableB13c6),
                               step::Wait(10),
                               step::BulkPairs(kSetup13c6),
                               step::BulkPairs(kTableC13c6, OnFail::kIgnore),
                               Ign13c6(step::Body(kBodyWindow13c6)),
                               step::Write(0x1002, 0x0000, OnFail::kIgnore),
                               step::Wait(25),
                               step::Write(0x1002, 0x0C00, OnFail::kReturn)};
// 13B5: the sample depth as its own write before the set-up; the sensor keeps its depth.
constexpr Step kStart13b5[] = {step::BulkPairs(kTableA13b5),
                               step::Wait(5),
                               step::BulkPairs(kTableB13c6),
                               step::Wait(10),
                               Step{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                    .fail = OnFail::kReturn},
                               step::BulkPairs(kSetup13b5),
                               step::BulkPairs(kTableC13b5, OnFail::kIgnore),
                               Ign13c6(step::Body(kBodyWindow13c6)),
                               step::Write(0x1002, 0x0000, OnFail::kIgnore),
                               step::Wait(25),
                               step::Write(0x1002, 0x0C00, OnFail::kReturn)};
constexpr Step kStart13d0[] = {step::BulkPairs(kTableA13b5),
                               step::Wait(5),
                               step::BulkPairs(kTableB13c6),
                               step::Wait(10),
                               Step{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                    .fail = OnFail::kReturn},
                               step::BulkPairs(kSetup13d0),
                               step::BulkPairs(kTableC13b5, OnFail::kIgnore),
                               Ign13c6(step::Body(kBodyWindow13c6)),
                               step::Table(kRun13d0, OnFail::kReturn)};

// StartSensor: in a trigger mode the sensor enters it and one software pulse at a 100 us
// exposure clears the first frame before the ordinary exposure and the kept source
// return (the switch and the pulse end the start on failure); then 0xEE00 = 1 and the
// flush, which answers.
constexpr Step kRun13c6[] = {step::When(step_src::kTrigger, Cond::kNonZero, 0, 3),
                             step::Body(kBodyTriggerOn13c6, OnFail::kReturn),
                             step::Body(kBodyArm13c6, OnFail::kReturn),
                             step::Wait(5),
                             step::Write(0xEE00, 1, OnFail::kIgnore),
                             Ret13c6(step::DdrFlush())};

// A mode change under the legacy stop: video takes the trigger off, the mixed flag and the
// sequencer off, exposure and gain again; software trigger puts it on with the software
// source, external trigger on with the mixed flag. Then the flush. Nothing is answered;
// the legacy start and its 10 ms run on every exit.
constexpr Step kTriggerModeSteps13c6[] = {
    Ign13c6(step::LegacyInit(0)),
    step::Wait(10),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    Ign13c6(step::Body(kBodyLeave13c6)),
    step::When(kSrcMode13c6, Cond::kEqual, 1, 1),
    Ign13c6(step::Body(kBodyEnter13c6)),
    step::When(kSrcMode13c6, Cond::kEqual, 2, 1),
    Ign13c6(step::Body(kBodyEnter13c6)),
    Ign13c6(step::DdrFlush()),
};
constexpr Step kTriggerModeClose13c6[] = {Ign13c6(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerMode13c6{.steps = kTriggerModeSteps13c6, .close = kTriggerModeClose13c6, .close_from = 0};

// The cancel: the legacy stop holds the stream; the trigger off, 1 ms, on, 1 ms, the flush.
// The first failure ends it; the legacy start and its 10 ms run on every exit, and the
// failure is still answered.
constexpr Step kRearmSteps13c6[] = {Ret13c6(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(kBodyTriggerOff13c6, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(kBodyTriggerOn13c6, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret13c6(step::DdrFlush())};
constexpr Step kRearmClose13c6[] = {Ret13c6(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm13c6{.steps = kRearmSteps13c6, .close = kRearmClose13c6, .close_from = 0};

// ---- Rows -------------------------------------------------------------------------------------

// The 68-byte trailer: the counter and the 100 MHz tick count.
constexpr VersionedTrailer kTrailer13c6[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr FrameRow FrameRow13c6(std::string_view label, uint16_t pid, const OpenForm* open) {
  return {.label = label,
          .subsystem = 39,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kIoClock13c6,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = 0x426A,
          .open = open,
          .trailer = kTrailer13c6,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .caps = kCaps13c6,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

// Map A, chip id at 0xFF00, capability byte, version at 0xFE00; margin 25 lines; the
// sensor's depth rows follow the pixel format.
constexpr Row13c6 kRow13c6{.frame = FrameRow13c6("CPid13C6", 0x13C6, &uncooled_d::kOpenFf00ByteFe00),
                           .map = kMapA13c6,
                           .io = kIoMapA13c6,
                           .margin = 25,
                           .floor_extra = 120,
                           .bases = {.usb3 = {134, 270}, .usb2 = {1567, 3135}},
                           .initial_line = 134,
                           .trigger_word = 0x3061,
                           .sensor_depth = true,
                           .start_pulse = uncooled_a::PulseForm::kOneList,
                           .thermometer = Thermometer13c6::k128A,
                           .start = kStart13c6};
// Map B, the shared 0x426A open at 0xFFFF / 0xFEFF; margin 6; one line length at both depths.
constexpr Row13c6 kRow13b5{.frame = FrameRow13c6("CPid13B5", 0x13B5, &uncooled_d::OpenUSB426A.form),
                           .map = kMapB13c6,
                           .io = kIoMapB13c6,
                           .margin = 6,
                           .floor_extra = 94,
                           .bases = {.usb3 = {1300, 1300}, .usb2 = {5194, 5194}},
                           .initial_line = 1280,
                           .trigger_word = 0x3031,
                           .sensor_depth = false,
                           .start_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                           .thermometer = Thermometer13c6::k3E8A,
                           .start = kStart13b5};
constexpr Row13c6 kRow13d0{.frame = FrameRow13c6("CPid13D0", 0x13D0, &uncooled_d::kOpenFf00ByteFe00),
                           .map = kMapA13c6,
                           .io = kIoMapA13c6,
                           .margin = 6,
                           .floor_extra = 62,
                           .bases = {.usb3 = {653, 653}, .usb2 = {1701, 1701}},
                           .initial_line = 653,
                           .trigger_word = 0x3031,
                           .sensor_depth = false,
                           .start_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                           .thermometer = Thermometer13c6::k128A,
                           .start = kStart13d0};

constexpr SensorTemperatureTable kOnChipTemperature3E8A = {0x1007, 0x8831, 0x1007, 0x8830, 0x3E8A, 0x3E8B};

}  // namespace

const Row13c6& RowCPid13C6() { return kRow13c6; }
const Row13c6& RowCPid13B5() { return kRow13b5; }
const Row13c6& RowCPid13D0() { return kRow13d0; }

std::span<const ListTriple> StartTableA13c6() { return kTableA13c6; }
std::span<const ListTriple> StartTableA13b5() { return kTableA13b5; }

// ---- Exposure ----------------------------------------------------------------------------

Exposure13c6 ExposureOf13c6(const ExposureInputs13c6& in) {
  const uint32_t t = PastOffset13c6(in.time_us);
  Exposure13c6 e;
  e.rate_frame = std::min(uncooled_a::PreciseFrameLines(in.sensor_clock, in.line_length, in.precise, in.min_frame),
                          kMaxFrame13c6);
  const uncooled_a::ShutterTiming s = uncooled_a::CountBackLines(
      uncooled_a::RoundedLines(t, in.sensor_clock, in.line_length), e.rate_frame, in.margin);
  e.lines = s.lines;
  // A frame past VMAX's 24 bits would wrap to a short one: it stays at the longest.
  e.frame = std::min(s.frame, kMaxFrame13c6);
  e.shutter = s.shutter;
  e.ticks = uint32_t(SplitTicks(TicksOf(double(t), kIoClock13c6)).value);
  e.readout_ticks = Count13c6(double(in.line_length) * kIoClock13c6 * double(in.window_h + kReadoutExtra13c6) /
                              in.sensor_clock);
  return e;
}

HwList ExposureList13c6(const Map13c6& map, const Exposure13c6& e) {
  HwList l;
  uncooled_a::Hold(l, true, 0x34);
  uncooled_a::Page(l, 4, 0x40, e.shutter & 0xFF);
  uncooled_a::Page(l, 4, 0x41, (e.shutter >> 8) & 0xFF);
  uncooled_a::Page(l, 4, 0x42, (e.shutter >> 16) & 0xFF);
  uncooled_a::Page(l, 2, 0xD4, e.frame & 0xFF);
  uncooled_a::Page(l, 2, 0xD5, (e.frame >> 8) & 0xFF);
  uncooled_a::Page(l, 2, 0xD6, (e.frame >> 16) & 0xFF);
  uncooled_a::Hold(l, false, 0x34);
  uncooled_a::AppendTicks(l, map.exposure, e.ticks);
  l.Fpga(0xEC26, uint32_t(kOffsetUs13c6 * kIoClock13c6));
  return uncooled_a::AppendTicks(l, map.readout, e.readout_ticks);
}

HwList SequencerExposureList13c6(const uncooled_a::IoLineRow& io, uint32_t step, uint32_t time_us) {
  return uncooled_a::SequencerExposureList(io, step, TicksOf(double(PastOffset13c6(time_us)), kIoClock13c6));
}

HwList GainList13c6(uint32_t gain_percent) {
  const uint16_t code = uncooled_a::GainTenthsDb(gain_percent);
  HwList l;
  uncooled_a::Hold(l, true, 0x34);
  uncooled_a::Page(l, 7, 0x14, code & 0xFF);
  uncooled_a::Page(l, 7, 0x15, (code >> 8) & 0x01);
  return uncooled_a::Hold(l, false, 0x34);
}

// ---- Line length, window, frame memory -------------------------------------------------------

namespace {
bool SlowClock13c6(const Row13c6& row, uint16_t version) {
  return row.slow_clock_from != 0 && version >= row.slow_clock_from;
}
}  // namespace

double SensorClock13c6(const Row13c6& row, uint16_t version) {
  return SlowClock13c6(row, version) ? kSensorClock13c6 / 4 : kSensorClock13c6;
}

uint32_t LineLengthBase13c6(const Row13c6& row, bool usb3, bool deep, uint16_t version) {
  const LineBases13c6& b = SlowClock13c6(row, version) ? row.slow_bases : row.bases;
  return (usb3 ? b.usb3 : b.usb2)[deep ? 1 : 0];
}

HwList LineLengthList13c6(uint32_t line_length) {
  HwList l;
  uncooled_a::Hold(l, true, 0x34);
  uncooled_a::Page(l, 2, 0xD8, line_length & 0xFF);
  uncooled_a::Page(l, 2, 0xD9, (line_length >> 8) & 0xFF);
  return uncooled_a::Hold(l, false, 0x34);
}

HwList WindowList13c6(const Map13c6& map, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t cw = w + 12, v = ((h + 20) & 0xFFF0) + 16;
  HwList l;
  uncooled_a::Page(l, 3, 0x04, 0x03);
  uncooled_a::Page(l, 3, 0x20, x & 0xFF);
  uncooled_a::Page(l, 3, 0x21, (x >> 8) & 0x1F);
  uncooled_a::Page(l, 3, 0x22, y & 0xFF);
  uncooled_a::Page(l, 3, 0x23, (y >> 8) & 0x0F);
  uncooled_a::Page(l, 3, 0x24, cw & 0xFF);
  uncooled_a::Page(l, 3, 0x25, (cw >> 8) & 0x1F);
  uncooled_a::Page(l, 3, 0x26, v & 0xFF);
  uncooled_a::Page(l, 3, 0x27, (v >> 8) & 0x0F);
  const auto& out = map.output;
  return l.Fpga(out[0], w / 4).Fpga(out[1], h).Fpga(out[2], 2).Fpga(out[3], 30);
}

// The ring is camera 1479's (slot, depth and ring bytes); map A packs the whole frame in
// 16-byte units as it does, map B packs each line in 1024-byte blocks.
FrameMemory13c6 FrameMemoryOf13c6(const Map13c6& map, uint32_t w, uint32_t h, bool deep, bool realtime) {
  w &= 0xFFFF, h &= 0xFFFF;
  const uncooled_d::FrameMemory1479 m = uncooled_d::FrameMemoryOf1479(w, h, deep, realtime);
  FrameMemory13c6 f{.depth = m.ring.depth, .ring = m.table};
  if (map.line_packing) {
    const LinePackingValues p = LinePacking(w, h, deep);
    f.packing = {HwTriple{kTargetFpga, 0x5C00, p.word}, HwTriple{kTargetFpga, 0x5E00, p.rows}};
  } else {
    f.packing = {HwTriple{kTargetFpga, 0x5A00, m.rest}, HwTriple{kTargetFpga, 0x5C00, m.blocks}};
  }
  return f;
}

HRESULT ReadTemp3E8A(RegisterPort& port, int16_t* out) {
  return ReadSensorTemperature(port, out, kOnChipTemperature3E8A);
}

// ---- Driver -------------------------------------------------------------------------------------

CPid13C6::CPid13C6(const Row13c6& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid13C6>(row.frame, model, config, path),
      m_row(row),
      m_line_length(row.initial_line),
      m_min_frame(kHeight13c6 + row.floor_extra),
      m_reference_line(row.initial_line) {
  m_device = &Port();
  m_clock_factor = kIoClock13c6;
  m_trigger_source = m_row.io.software_source;
}

CPid13C6::~CPid13C6() = default;

uint32_t CPid13C6::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid13C6::Source(uint8_t src) {
  const uint32_t d = PlbIsHighDepth() ? 0 : 1;
  switch (src) {
    case step_src::kDepth: return 1 - d;
    case kSrcMode13c6: return m_trigger_mode.load(std::memory_order_relaxed);
    case kSrcD20x13c6: return 0x20 * d;
    case kSrcD1x13c6: return d;
    case kSrcD8x13c6: return 8 * d;
    default: return 0;
  }
}

HRESULT CPid13C6::Body(const Step& step) {
  switch (step.id) {
    case kBodyWindow13c6: WriteWindow(kWidth13c6, kHeight13c6, 0, 0); return S_OK;
    case kBodyTriggerOn13c6: return SwitchTrigger(true);
    case kBodyTriggerOff13c6: return SwitchTrigger(false);
    case kBodyEnter13c6:
      uncooled_a::EnterTriggerModeIoLine(*this, m_row.io, uint8_t(Source(kSrcMode13c6)));
      return S_OK;
    case kBodyLeave13c6:
      (void)SwitchTrigger(false);
      (void)uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
      (void)CallExpoProcBoth();
      return S_OK;
    case kBodyArm13c6: {
      (void)WriteTriggerSource(m_row.io.software_source);
      (void)SetExpoTimeInternal(100);
      const HRESULT hr = SendPulse(m_row.start_pulse);
      if (FAILED(hr)) return hr;
      (void)CallExpoProcBoth();
      (void)CIoUsb::SetTriggerSource(m_trigger_source);
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop --------------------------------------------------------------------------------

HRESULT CPid13C6::InitSensor() { return RunSteps(*this, *this, m_row.start); }

HRESULT CPid13C6::StartSensor() { return RunSteps(*this, *this, kRun13c6); }

void CPid13C6::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

// ---- Window, frame memory, bandwidth, depth ----------------------------------------------------

// Nothing answered: a refused list shows in the next setting.
void CPid13C6::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendBulkPairs(WindowList13c6(m_row.map, w, h, x, y));
  (void)WriteFrameMemory(w, h);
  (void)DdrFlush();
}

// The ring's list and the first packing word are not looked at; the second answers.
HRESULT CPid13C6::WriteFrameMemory(uint32_t w, uint32_t h) {
  const FrameMemory13c6 m =
      FrameMemoryOf13c6(m_row.map, w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  m_ring_depth.store(m.depth, std::memory_order_relaxed);
  (void)SendBulkPairs(m.ring);
  (void)WriteRegister(this, m.packing[0].reg, m.packing[0].value);
  return WriteRegister(this, m.packing[1].reg, m.packing[1].value);
}

// A refused line length is answered and the frame rate left alone: it would otherwise
// be computed for a line length the camera does not have.
HRESULT CPid13C6::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t h = window_height();
  m_min_frame.store(h + m_row.floor_extra, std::memory_order_relaxed);
  (void)WriteFrameMemory(window_width(), h);
  const uint32_t base = LineLengthBase13c6(m_row, Usb3(), PlbIsHighDepth(), m_version);
  m_reference_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = SendBulkPairs(LineLengthList13c6(l));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// Under the output hold. 13C6 switches the sensor's depth rows in standby; the others
// only the sample depth. The hold's release answers.
void CPid13C6::SetHighBitDepth(bool /*deep*/) {
  const bool deep = PlbIsHighDepth();
  if (!m_row.sensor_depth) {
    (void)HoldAndSetDepth(deep);
    return;
  }
  const uint16_t d = deep ? 0 : 1;
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  HwList l;
  l.Fpga(0x1002, 0x0001);
  uncooled_a::Hold(l, true, 0x34);
  l.Fpga(0x0200, deep ? 1 : 0).Fpga(0x1004, 0x0024 + 0x20 * d).Fpga(0x1006, 0x3001 + d);
  l.Fpga(0x1002, 0xE210 + 8 * d).Fpga(0x1002, 0xE310 + 8 * d);
  uncooled_a::Hold(l, false, 0x34);
  (void)SendBulkPairs(l.Fpga(0x1002, 0x0000));
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CPid13C6::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_d::DdrRealtimeByPeriod(Port(), mode, ring_depth());
}

HRESULT CPid13C6::GetTemperature(int16_t* temperature) {
  if (m_row.thermometer == Thermometer13c6::k3E8A) return ReadTemp3E8A(Port(), temperature);
  return uncooled_d::ReadTemp128A(Port(), temperature);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid13C6::SetExpoTimeInternal(uint32_t time) {
  const uint32_t line = line_length();
  const Exposure13c6 e = ExposureOf13c6({.time_us = time,
                                         .line_length = line,
                                         .precise = m_precise,
                                         .min_frame = min_frame(),
                                         .window_h = window_height(),
                                         .margin = m_row.margin,
                                         .sensor_clock = SensorClock()});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise,
               line);
  return SendBulkPairs(ExposureList13c6(m_row.map, e));
}

HRESULT CPid13C6::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList13c6(gain)); }

// The sensor clock x 10,000,000 over the VMAX floor and the line length, and over the
// base line length and the longest frame, plus 1.
uint32_t CPid13C6::GetMaxFrameRate() {
  return uncooled_d::MaxFrameRateClock(SensorClock(), min_frame(), line_length());
}

uint32_t CPid13C6::GetMinFrameRate() {
  return MinPreciseOf(uint32_t(SensorClock() * 10000000.0), reference_line_length(), kMaxFrame13c6 - 1);
}

// ---- Trigger, sequencer -------------------------------------------------------------------------

HRESULT CPid13C6::SendPulse(uncooled_a::PulseForm form) { return uncooled_a::SendSoftwarePulse(Port(), m_row.io, form); }

// Standby with register 0x0C set, the trigger words under the hold, operating again; after
// 10 ms register 0x0C cleared, then 0xEC00. The first failure ends it.
HRESULT CPid13C6::SwitchTrigger(bool on) {
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x1002, 0x0C01);
  uncooled_a::Hold(l, true, 0x34);
  l.Fpga(0x1006, on ? 1 : 0).Fpga(0x1004, m_row.trigger_word + (on ? 2 : 0));
  uncooled_a::Hold(l, false, 0x34);
  HRESULT hr = SendBulkPairs(l.Fpga(0x1002, 0x0000));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (FAILED(hr = WriteRegister(this, 0x1002, 0x0C00))) return hr;
  return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0);
}

HRESULT CPid13C6::IoLineRearm() { return RunSteps(*this, *this, kRearm13c6); }

void CPid13C6::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode13c6); }

HRESULT CPid13C6::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid13C6::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPid13C6::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(SequencerExposureList13c6(m_row.io, step, time));
}

HRESULT CPid13C6::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendBulkPairs(uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid13C6::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, kRoiGrid13c6, int32_t(kWidth13c6), int32_t(kHeight13c6));
}

// All zero: the whole frame. The sensor counts columns from the right edge; the line
// length and frame rate follow the new window.
void CPid13C6::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth13c6, kHeight13c6);
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth13c6 - uint32_t(g.right),
              uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_e
