#include "models/uncooled_f/model_1286.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/model_12da.h"
#include "models/uncooled_f/port_sensor_model.h"

namespace ostrel::models::uncooled_f {

namespace {

constexpr Step Ign1286(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Ret1286(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

constexpr OstrelResolution kResolutions1286[] = {{kWidth1286, kHeight1286}, {1584, 1100}};

// ---- Start tables ------------------------------------------------------------------------

// The sensor set-up, 152 writes. The first three and the last two are the camera's; the 147
// between them are placeholders on port 0x1018 (offsets 0x00-0x92, value 0), a port no row of
// this driver writes. Their values are the sensor maker's; replace them when a real camera is
// at hand (the simulator takes any). `target` 0: host pairs (1286), else triples.
constexpr std::array<ListTriple, kSetUpRows1286> SetUpRows1286(uint16_t target) {
  std::array<ListTriple, kSetUpRows1286> t{};
  t[0] = {target, 0x1004, 0x0005};
  t[1] = {target, 0x1017, 0x030F};
  t[2] = {target, 0x1002, 0x0555};
  for (size_t i = 3; i + 2 < t.size(); ++i) t[i] = {target, 0x1018, uint16_t((i - 3) << 8)};
  t[t.size() - 2] = {target, 0x1013, 0xF600};
  t[t.size() - 1] = {target, 0x1013, 0xF8FB};
  return t;
}
constexpr auto kSetUp1286 = SetUpRows1286(0);
static_assert(kSetUp1286[149].value == 0x9200 && kSetUp1286[151].value == 0xF8FB);

// `rows` in the generation's form, with a wait of `kLead` ms before and `kTail` ms after
// (0: none); the pair form sleeps at register 0xFFFF, the triple form waits in the camera.
template <uint16_t kLead, uint16_t kTail, size_t N>
constexpr auto Framed(bool triples, const std::array<ListTriple, N>& rows) {
  constexpr size_t kFirst = kLead != 0 ? 1 : 0;
  std::array<ListTriple, N + kFirst + (kTail != 0 ? 1 : 0)> t{};
  const uint16_t target = triples ? kTargetFpga : 0;
  const uint16_t wait = triples ? kTargetWait : 0;
  if constexpr (kLead != 0) t[0] = {wait, 0xFFFF, kLead};
  for (size_t i = 0; i < N; ++i) t[i + kFirst] = {target, rows[i].reg, rows[i].value, rows[i].src};
  if constexpr (kTail != 0) t[N + kFirst] = {wait, 0xFFFF, kTail};
  return t;
}

constexpr std::array<ListTriple, 4> kPortExtra1286 = {
    {step::Pair(0x1004, 0x2050), step::Pair(0x1004, 0x2116), step::Pair(0x1004, 0x2450),
     step::Pair(0x1004, 0x2516)}};
constexpr std::array<ListTriple, 10> kReadout1286 = {
    {step::Pair(0x1002, 0xDC00), step::Pair(0x1007, 0x0208), step::Pair(0x1006, 0x3CC0),
     step::Pair(0x1004, 0x0401), step::Pair(0x1006, 0x4401), step::Pair(0x1006, 0x4501),
     step::Pair(0x1004, 0x2693), step::Pair(0x1007, 0xC010), step::Pair(0x1007, 0xC100),
     step::Pair(0x1007, 0x1001)}};
// The readout set-up of the later FPGA: the sample depth first, in the same request.
constexpr std::array<ListTriple, 11> kDepthReadout148B = [] {
  std::array<ListTriple, 11> t{};
  t[0] = {kTargetFpga, 0x0200, 0, step_src::kDepth};
  const auto readout = Framed<0, 0>(true, kReadout1286);
  for (size_t i = 0; i < readout.size(); ++i) t[i + 1] = readout[i];
  return t;
}();
// The line length under the hold, full and binned.
constexpr ListTriple kLineLength1286[2][5] = {
    {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C00), step::Pair(0x1002, 0xE20C),
     step::Pair(0x1002, 0xE308), step::Pair(0x1002, 0x3400)},
    {step::Pair(0x1002, 0x3401), step::Pair(0x1002, 0x3C11), step::Pair(0x1002, 0xE20E),
     step::Pair(0x1002, 0xE30A), step::Pair(0x1002, 0x3400)}};

// 1286: set-up (5 ms after it), port extra (10 ms after it), depth and readout, each a
// single write and each failure ending the start-up.
constexpr auto kSetUpHost1286 = Framed<0, 5>(false, kSetUp1286);
constexpr auto kExtraHost1286 = Framed<0, 10>(false, kPortExtra1286);
// The later FPGA: 10 ms before the set-up and 5 ms after it, 10 ms after the extra.
constexpr auto kSetUpTriples148B = Framed<10, 5>(true, kSetUp1286);
constexpr auto kExtraTriples148B = Framed<0, 10>(true, kPortExtra1286);
static_assert(kSetUpTriples148B.size() == 154 && kSetUpTriples148B[1].target == kTargetFpga);
constexpr ListTriple kStartTriples148B[] = {{kTargetFpga, 0x1002, 0x0000},
                                            {kTargetWait, 0xFFFF, 25},
                                            {kTargetFpga, 0x1002, 0x0C00},
                                            {kTargetFpga, 0xEC32, 0x0001},
                                            {kTargetFpga, 0xEE00, 0x0001}};

// The line length's failure ends its list, not the start-up; the window is not looked at;
// the master start answers.
#define OSTREL_SETUP_1286                                                                 \
  step::Table(kSetUpHost1286, OnFail::kReturn), step::Table(kExtraHost1286, OnFail::kReturn), \
      {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn}, \
      step::Table(kReadout1286, OnFail::kReturn), Ign1286(step::Body(port_step::kBodyLines)),      \
      Ign1286(step::Body(port_step::kBodyWindow)), step::Write(0x1002, 0x0000, OnFail::kIgnore),   \
      step::Wait(25)
constexpr Step kStartUp1286[] = {OSTREL_SETUP_1286, step::Write(0x1002, 0x0C00, OnFail::kReturn),
                                 step::Result0()};
// 1284 (the first generation's exact form): the master start is not looked at and the
// colour processor's set-up answers.
constexpr Step kStartUp1284[] = {OSTREL_SETUP_1286, step::Write(0x1002, 0x0C00, OnFail::kIgnore),
                                 step::Result0(), step::Body(port_step::kBodyIsp, OnFail::kKeep)};
#undef OSTREL_SETUP_1286
#define OSTREL_SETUP_148B                                                    \
  step::Triples(kSetUpTriples148B), step::Triples(kExtraTriples148B),        \
      step::Triples(kDepthReadout148B), Ign1286(step::Body(port_step::kBodyLines)), \
      Ign1286(step::Body(port_step::kBodyWindow))
// 148B: the start triples with 0xEE00 answer.
constexpr Step kStartUp148B[] = {OSTREL_SETUP_148B, step::Triples(kStartTriples148B),
                                 step::Result0()};
// 1489: master start and the stream enables one by one, not looked at; the processor answers.
constexpr Step kStartUp1489[] = {OSTREL_SETUP_148B,
                                 step::Write(0x1002, 0x0000, OnFail::kIgnore),
                                 step::Wait(25),
                                 step::Write(0xEC32, 0x0001, OnFail::kIgnore),
                                 step::Write(0x1002, 0x0C00, OnFail::kIgnore),
                                 step::Body(port_step::kBodyIsp, OnFail::kReturn),
                                 step::Result0()};
#undef OSTREL_SETUP_148B

// ---- Trigger sequences -------------------------------------------------------------------------

// Video mode; nothing is looked at, so every step runs and the stream always starts again.
// 1286: the sensor's trigger mode off, the mixed flag and the sequencer off, exposure and
// gain again, under the legacy stop.
constexpr Step kVideo1286[] = {
    Ign1286(step::LegacyInit(0)),
    step::Wait(10),
    Ign1286(step::Body(port_step::kBodyTriggerOff)),
    step::Write(0xEC29, 0, OnFail::kIgnore),
    step::Write(0xEC50, 0, OnFail::kIgnore),
    Ign1286(step::Body(step_body::kExpoBoth)),
    Ign1286(step::DdrFlush()),
    Ign1286(step::LegacyInit(3)),
    step::Wait(10),
};
// 148B: the flush and the stream resumed first, then the flags, exposure and gain, the
// sensor's trigger mode off.
constexpr Step kVideo148B[] = {
    Ign1286(step::Pause(1)),
    step::Wait(10),
    Ign1286(step::DdrFlush()),
    Ign1286(step::Pause(0)),
    step::Write(0xEC29, 0, OnFail::kIgnore),
    step::Write(0xEC50, 0, OnFail::kIgnore),
    Ign1286(step::Body(step_body::kExpoBoth)),
    Ign1286(step::Body(port_step::kBodyTriggerOff)),
};
// 1489: the flags, a short exposure, the sensor's trigger mode off, exposure and gain
// again, the flush, the stream resumed.
constexpr Step kVideo1489[] = {
    Ign1286(step::Pause(1)),
    step::Wait(10),
    step::Write(0xEC29, 0, OnFail::kIgnore),
    step::Write(0xEC50, 0, OnFail::kIgnore),
    Ign1286(step::Body(port_step::kBodyExposure100)),
    Ign1286(step::Body(port_step::kBodyTriggerOff)),
    step::Wait(10),
    Ign1286(step::Body(step_body::kExpoBoth)),
    Ign1286(step::DdrFlush()),
    Ign1286(step::Pause(0)),
};

// A trigger mode under the stream halt: the sensor's trigger mode on when coming from video
// mode, the software source (1) or the mixed flag (2). Any other mode changes nothing; the
// closing section starts the stream again on every exit.
#define OSTREL_TRIGGER_ENTRY_1286                                                            \
  step::Wait(10), step::When(port_step::kSrcEnter, Cond::kNonZero, 0, 1),                           \
      Ign1286(step::Body(port_step::kBodyTriggerOn)), step::When(port_step::kSrcMode, Cond::kEqual, 1, 1), \
      Ign1286(step::Body(port_step::kBodySoftware)), step::When(port_step::kSrcMode, Cond::kEqual, 2, 1),  \
      Ign1286(step::Body(port_step::kBodyMixed))
// 1286 flushes after every mode.
constexpr Step kTriggerSteps1286[] = {Ign1286(step::LegacyInit(0)), OSTREL_TRIGGER_ENTRY_1286,
                                      Ign1286(step::DdrFlush())};
constexpr Step kTriggerClose1286[] = {Ign1286(step::LegacyInit(3)), step::Wait(10)};
// The later FPGA re-applies exposure and gain and flushes after modes 1 and 2 only.
constexpr Step kTriggerSteps148B[] = {Ign1286(step::Pause(1)),
                                      OSTREL_TRIGGER_ENTRY_1286,
                                      step::When(port_step::kSrcMode, Cond::kBelow, 3, 3),
                                      Ign1286(step::Body(step_body::kExpoBoth)),
                                      Ign1286(step::DdrFlush()),
                                      step::Wait(10)};
constexpr Step kTriggerClose148B[] = {Ign1286(step::Pause(0))};
#undef OSTREL_TRIGGER_ENTRY_1286

// The cancel: the sensor's trigger mode off and on again, the flush. The first failure ends
// it; the stream restart and its 10 ms run on every exit, the failure answered.
constexpr Step kRearmSteps1286[] = {Ret1286(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(port_step::kBodyTriggerOff, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(port_step::kBodyTriggerOn, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret1286(step::DdrFlush())};
constexpr Step kRearmClose1286[] = {Ret1286(step::LegacyInit(3)), step::Wait(10)};
constexpr Step kRearmSteps148B[] = {Ret1286(step::Pause(1)),
                                    step::Wait(10),
                                    step::Body(port_step::kBodyTriggerOff, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(port_step::kBodyTriggerOn, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret1286(step::DdrFlush())};
// 1489 sets a count of 1 between, with 10 ms pauses.
constexpr Step kRearmSteps1489[] = {Ret1286(step::Pause(1)),
                                    step::Wait(10),
                                    step::Body(port_step::kBodyTriggerOff, OnFail::kReturn),
                                    step::Write(0xEC03, 1, OnFail::kReturn),
                                    step::Wait(10),
                                    step::Body(port_step::kBodyTriggerOn, OnFail::kReturn),
                                    step::Wait(10),
                                    Ret1286(step::DdrFlush())};
constexpr Step kRearmClose148B[] = {Ret1286(step::Pause(0)), step::Wait(10)};

// ---- Rows ---------------------------------------------------------------------------------------

// 1286: the chip-id poll at 0xFFFF, the capability byte (request 0x10), the version at 0xFEFF.
constexpr uncooled_d::ServiceOpen OpenUSB428AFfff{0x428A, kOpenFfffByteFeff12DA};

// The 68-byte trailer: 1286's tick count at 103.846 MHz below FPGA 0x0700, 100 MHz from it;
// the later FPGA's at 100 MHz.
constexpr VersionedTrailer kTrailer1286[] = {{0, TrailerFromEnd(68, 103.846)},
                                             {0x0700, TrailerFromEnd(68, 100.0)}};
constexpr VersionedTrailer kTrailer148B[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr CapsFromVersion kCaps1286[] = {{0x0108, 0x1}, {0x0200, 0x30000002}};
// Reload, triggermix, loop trigger, sequencer, uart, whatever the version.
constexpr CapsFromVersion kCaps148B[] = {{0, 0x30000043}};

constexpr FrameRow FrameRow1286(std::string_view label, uint16_t pid,
                                const uncooled_d::ServiceOpen& open,
                                std::span<const VersionedTrailer> trailer) {
  return {.label = label,
          .subsystem = 40,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kTicks1286,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = open.chip_id,
          .open = &open.form,
          .trailer = trailer,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

// 1286's I/O block: register pairs, the pulse one register at a time, the sequencer's step
// at 0xEC41 / 0xEC42 and 0xEC40.
constexpr uncooled_a::IoLineRow kIo1286 = [] {
  uncooled_a::IoLineRow io = kGroupFIo;
  io.count_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  io.continuous_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  return io;
}();
// The later FPGA's: triples, the sequencer's step at 0xEC44 / 0xEC46 and 0xEC43.
constexpr uncooled_a::IoLineRow kIo148B{.ticks_per_us = kTicks1286};

constexpr FpgaMap1286 kMapLater{.width = 0x0800,
                                .height = 0x0900,
                                .x = 0x0A00,
                                .y = 0x0B00,
                                .packing_word = 0x5A00,
                                .packing_rows = 0x5C00,
                                .binning = 0x0400};

// The sensor's functions over what the driver reads.
Exposure128A RowExposure1286(const PortSensorRow& row, const PortTimingInputs& in) {
  return ExposureOf1286({.time_us = in.time_us, .line_length = in.line_length, .precise = in.precise,
                         .min_frame = in.min_frame, .window_height = in.window_height, .binned = in.binned,
                         .pixel_mhz = row.pixel_mhz, .numerator = row.numerator});
}
// The trigger bounds on the later FPGA only, in a trigger mode (its loop-trigger bit is fixed).
FrameBounds1286 BoundsOf(const PortSensorRow& row, const PortTimingInputs& in) {
  return {.trigger = row.fpga == PortFpga::kTriples && in.trigger, .window_height = in.window_height,
          .line_length = in.line_length, .min_frame = in.min_frame, .base = in.base, .numerator = row.numerator,
          .pixel_mhz = row.pixel_mhz};
}
uint32_t RowPreciseMax1286(const PortSensorRow& row, const PortTimingInputs& in) {
  return PreciseMax1286(BoundsOf(row, in));
}
uint32_t RowPreciseMin1286(const PortSensorRow& row, const PortTimingInputs& in) {
  return PreciseMin1286(BoundsOf(row, in));
}
HwList RowWindow1286(const PortSensorRow& row, bool binned, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return WindowList1286(row.map, binned, w, h, x, y);
}

// 1286: single writes and pair bursts under the legacy stop, frame slots from 0x0206 (in
// 16-bit words below 0x0700), the binning flag from 0x0700, 0xEE00 answered at stream start.
constexpr PortSensorRow kRow1286{.frame = FrameRow1286("CPid1286", 0x1286, OpenUSB428AFfff, kTrailer1286),
                                 .fpga = PortFpga::kSingles,
                                 .readouts = kResolutions1286,
                                 .initial_min_frame = kHeight1286 + 56,
                                 .origin = RoiOrigin::kBottomOfFull,
                                 .io = kIo1286,
                                 .caps = kCaps1286,
                                 .slots_from = kSlotsFrom1286,
                                 .bytes_from = kBytesFrom1286,
                                 .binning_from = kBytesFrom1286,
                                 .thermometer_3e8a = true,
                                 .prime = TriggerPrime::kOnePulse,
                                 .stream_enable = StreamEnable1286::kChecked,
                                 .start = kStartUp1286,
                                 .video = kVideo1286,
                                 .trigger = {.steps = kTriggerSteps1286, .close = kTriggerClose1286},
                                 .rearm = {.steps = kRearmSteps1286, .close = kRearmClose1286},
                                 .exposure = RowExposure1286,
                                 .precise_max = RowPreciseMax1286,
                                 .precise_min = RowPreciseMin1286,
                                 .line_base = LineLengthBase1286,
                                 .readout_wait = ReadoutWait1286,
                                 .min_frame = MinFrame1286,
                                 .window = RowWindow1286};

// The later FPGA: triples and the stream pause, its own map and I/O block, frame slots in
// bytes whatever the version, the sensor's thermometer at 0x128A / 0x128B.
constexpr PortSensorRow RowLater(std::string_view label, uint16_t pid) {
  PortSensorRow r = kRow1286;
  r.frame = FrameRow1286(label, pid, uncooled_d::OpenUSB428A, kTrailer148B);
  r.fpga = PortFpga::kTriples;
  r.pixel_mhz = 74.0371;
  r.numerator = 740371000;
  r.map = kMapLater;
  r.io = kIo148B;
  r.caps = kCaps148B;
  r.slots_from = 0;
  r.bytes_from = 0;
  r.binning_from = 0;
  r.thermometer_3e8a = false;
  r.stream_enable = StreamEnable1286::kNone;
  r.start = kStartUp148B;
  r.video = kVideo148B;
  r.trigger = {.steps = kTriggerSteps148B, .close = kTriggerClose148B};
  r.rearm = {.steps = kRearmSteps148B, .close = kRearmClose148B};
  return r;
}
constexpr PortSensorRow kRow148B = RowLater("CPid148B", 0x148B);
// 1489: the processor at start-up, in the still and in its state; its own video mode and
// cancel; 0xEE00 not looked at, a failed restore of the source answered.
constexpr PortSensorRow kRow1489 = [] {
  PortSensorRow r = RowLater("CPid1489", 0x1489);
  r.stream_enable = StreamEnable1286::kUnchecked;
  r.source_checked = true;
  r.processor = PortProcessor::kStillAndState;
  r.start = kStartUp1489;
  r.video = kVideo1489;
  r.rearm.steps = kRearmSteps1489;
  return r;
}();

// 1284: 1286's row with its own start-up end; the stream start answers a failed restore of
// the trigger source and does not look at 0xEE00.
constexpr PortSensorRow kRow1284 = [] {
  PortSensorRow r = kRow1286;
  r.frame = FrameRow1286("CPid1284", 0x1284, OpenUSB428AFfff, kTrailer1286);
  r.stream_enable = StreamEnable1286::kUnchecked;
  r.source_checked = true;
  r.start = kStartUp1284;
  return r;
}();

// The first `n` rows of `list`.
HwList Head1286(const HwList& list, size_t n) {
  return HwList().Append(std::span(list.triples()).first(std::min(n, list.triples().size())));
}

}  // namespace

const PortSensorRow& RowCPid1286() {
  return kRow1286;
}
const PortSensorRow& RowCPid1284() {
  return kRow1284;
}
const PortSensorRow& RowCPid148B() {
  return kRow148B;
}
const PortSensorRow& RowCPid1489() {
  return kRow1489;
}
std::span<const ListTriple> SetUpTable1286() {
  return kSetUp1286;
}
std::span<const ListTriple> LineLengthTable1286(bool binned) {
  return kLineLength1286[binned ? 1 : 0];
}

// ---- Exposure ------------------------------------------------------------------------------

uint32_t FrameLength1286(const ExposureInputs1286& in) {
  return std::max(FrameLines({.numerator = in.numerator,
                              .line_length = in.line_length,
                              .precise = in.precise,
                              .min_frame = in.min_frame}),
                  in.min_frame);
}

// 128A's rule over this sensor's clock, readout, wait and margin.
Exposure128A ExposureOf1286(const ExposureInputs1286& in) {
  return ExposureOf128A({.time_us = in.time_us,
                         .line_length = in.line_length,
                         .precise = in.precise,
                         .min_frame = in.min_frame,
                         .window_height = in.window_height,
                         .wait_divisor = in.pixel_mhz,
                         .pixel_mhz = in.pixel_mhz,
                         .numerator = in.numerator,
                         .readout_pad = 60.0,
                         .wait_lines = in.binned ? 19.0 : 17.0,
                         .stretched_shutter = in.binned ? 14u : 12u});
}

HwList ExposureList1286(const Exposure128A& e, bool strobe, uint32_t pre_delay_ticks,
                        uint32_t delay_ticks) {
  const HwList all = ExposureList128A(e, pre_delay_ticks, delay_ticks);
  return strobe ? all : Head1286(all, 13);
}

// ---- Window, frame memory, bandwidth ------------------------------------------------------

HwList WindowList1286(const FpgaMap1286& map, bool binned, uint32_t w, uint32_t h, uint32_t x,
                      uint32_t y) {
  HwList l;
  if (binned) {
    l.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500);
  } else {
    l = Head1286(WindowList128A(w, h, x, y), 9);  // the sensor window, as the group writes it
  }
  return l.Fpga(map.width, w / 4)
      .Fpga(map.height, h)
      .Fpga(map.x, binned ? x / 4 + 2 : 0x0002)
      .Fpga(map.y, binned ? y + 16 : 0x0014);
}

FrameSlots128A FrameSlotsOf1286(uint32_t w, uint32_t h, bool deep, bool words) {
  const uint64_t pixels = uint64_t(w) * h;
  const RingLayout r = words ? FrameRing(deep ? pixels : pixels / 2, 2056, 256000000)
                             : FrameRing(pixels * (deep ? 2 : 1), kRingMargin, kFrameMemoryBytes);
  return {.frame_bytes = r.slot_bytes, .slots = r.depth};
}

uint32_t LineLengthBase1286(bool usb3, bool binned, bool deep) {
  if (usb3) {
    if (binned) return deep ? 632 : 480;
    return deep ? 1280 : 640;
  }
  return (binned ? 3568 : 6580) * (deep ? 2 : 1);
}

uint16_t ReadoutWait1286(bool usb3, bool deep) {
  if (usb3) return deep ? 1000 : 40;
  return deep ? 4000 : 2000;
}

uint32_t MinFrame1286(bool binned, uint32_t window_height) {
  return binned ? 1156 : window_height + 56;
}

HwList SensorTriggerList1286(bool on, bool triples) {
  const HwList sensor = SensorTriggerList128A(on, false);
  HwList l;
  if (triples) l.Wait(10);
  l.Append(sensor.triples());
  if (triples) return l.Fpga(0xEC00, on ? 1 : 0).Wait(10).Fpga(0x1002, 0x0C00);
  return l.Wait(10).Fpga(0x1002, 0x0C00).Fpga(0xEC00, on ? 1 : 0);
}

uint32_t PreciseMax1286(const FrameBounds1286& b) {
  if (b.trigger)
    return uncooled_a::TriggerPreciseMax(b.pixel_mhz, b.window_height + 100, b.line_length);
  return MaxPreciseOf(b.numerator, b.min_frame, b.line_length);
}

uint32_t PreciseMin1286(const FrameBounds1286& b) {
  if (b.trigger) return uncooled_a::TriggerPreciseMin(b.pixel_mhz, b.line_length);
  return MinPreciseOf(b.numerator, b.base, 0xFFFFFE);
}

}  // namespace ostrel::models::uncooled_f
