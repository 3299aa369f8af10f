#include "models/uncooled_d/model_148f.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

namespace {

// ---- Table A -------------------------------------------------------------------------------

struct PageCount148F {
  uint8_t page;
  uint8_t writes;
};
// The table's writes per sensor page, in the order the placeholders fill them.
constexpr PageCount148F kPages148F[] = {{0x02, 10}, {0x04, 1},  {0x05, 8},  {0x06, 5},  {0x07, 8},
                                        {0x08, 20}, {0x10, 16}, {0x11, 11}, {0x12, 10}, {0x13, 10},
                                        {0x14, 10}, {0x16, 20}, {0x17, 6},  {0x18, 16}, {0x19, 13}};
constexpr std::array<HwTriple, 5> kHeadA148F = {uncooled_c::BridgeTriple(0x04, 0x00, 0x05), uncooled_c::BridgeTriple(0x17, 0x03, 0x0F),
                                                uncooled_c::BridgeTriple(0x02, 0x05, 0x55), uncooled_c::BridgeTriple(0x11, 0x06, 0xF1),
                                                uncooled_c::BridgeTriple(0x08, 0x08, 0x4A)};
constexpr std::array<HwTriple, 5> kTailA148F = {uncooled_c::BridgeTriple(0x10, 0xF2, 0x4A), uncooled_c::BridgeTriple(0x10, 0xF4, 0x5D),
                                                uncooled_c::BridgeTriple(0x10, 0xF5, 0x00), uncooled_c::BridgeTriple(0x13, 0xF6, 0x00),
                                                uncooled_c::BridgeTriple(0x13, 0xF8, 0xFB)};
// Placeholders sit from this offset up: no operation of these drivers writes a page's
// offsets 0xE8-0xFF.
constexpr uint8_t kPlaceholderFrom148F = 0xE8;

constexpr bool GivenA148F(uint8_t page, uint8_t offset) {
  for (const auto& rows : {kHeadA148F, kTailA148F}) {
    for (const HwTriple& t : rows) {
      if (t.reg == 0x1000 + page && (t.value >> 8) == offset) return true;
    }
  }
  return false;
}

// The sensor maker's set-up: the rows the cameras are known to receive verbatim first and
// last, and between them placeholder rows (value 0), page by page in the table's counts.
constexpr std::array<HwTriple, 164> TableA148F() {
  std::array<HwTriple, 164> t{};
  size_t n = 0;
  for (const HwTriple& r : kHeadA148F) t[n++] = r;
  for (const PageCount148F& p : kPages148F) {
    size_t given = 0;
    for (const auto& rows : {kHeadA148F, kTailA148F}) {
      for (const HwTriple& r : rows) given += r.reg == 0x1000 + p.page ? 1 : 0;
    }
    uint8_t offset = kPlaceholderFrom148F;
    for (size_t i = given; i < p.writes; ++i) {
      while (GivenA148F(p.page, offset)) ++offset;
      t[n++] = uncooled_c::BridgeTriple(p.page, offset++, 0x00);
    }
  }
  for (const HwTriple& r : kTailA148F) t[n++] = r;
  return t;
}
constexpr std::array<HwTriple, 164> kTableA148F = TableA148F();
static_assert(kTableA148F[159] == kTailA148F[0], "164 rows: head, placeholders, tail");

// ---- Start-up and start as step lists -------------------------------------------------------

// Driver sources and bodies of the lists.
constexpr uint8_t kSrcSyncWanted148F = 1;  // the trigger sync is switched on entering the mode
constexpr uint8_t kSrcMode148F = 2;        // the new trigger mode
constexpr uint8_t kSrcPairs148F = 3;       // 1: the member sends its groups as pairs
constexpr uint8_t kSrcEnding148F = 4;      // the start-up's ending (StartEnding148F)
constexpr uint8_t kSrcStartSyncChecked148F = 5;  // 1: a refused sync ends a triggered start
constexpr uint8_t kSrcBurst148F = 6;       // the remembered frames per trigger
constexpr uint16_t kBodySyncOn148F = 1;
constexpr uint16_t kBodySyncOff148F = 2;
constexpr uint16_t kBodyCountOne148F = 3;
constexpr uint16_t kBodySoftwareSource148F = 4;
constexpr uint16_t kBodyMixedWord148F = 5;
constexpr uint16_t kBodyLeaveWrites148F = 6;
// Groups in the member's form (triples with camera pauses, or pairs with host pauses).
constexpr uint16_t kBodyTableA148F = 7;      // table A and the 5 ms pause
constexpr uint16_t kBodyClocks148F = 8;      // page 4's clock rows and the 10 ms pause
constexpr uint16_t kBodyFixed148F = 9;       // the depth word and the ten sensor rows
constexpr uint16_t kBodyFixedSensor148F = 10;  // the ten sensor rows alone
constexpr uint16_t kBodyTail148F = 11;       // page 2 0x3C, 0xE2, 0xE3 in the hold
constexpr uint16_t kBodyIspStart148F = 12;   // the camera-side processor by the enable rule
constexpr uint16_t kBodyWriteSource148F = 13;  // 0xEC01 = 5, nothing remembered
constexpr uint16_t kBodyShortExposure148F = 14;  // the 50 us exposure
constexpr uint16_t kBodyShortFrames148F = 15;    // two frames: 0xEC03 = 2 and the pulse
constexpr uint16_t kBodyStoredSource148F = 16;   // the remembered source again

constexpr Step With148F(Step s, OnFail fail) {
  s.fail = fail;
  return s;
}

// The run: standby off, 25 ms, stop off, then 0xEC32 and 0xEE00 (one triple group);
// single writes around the processor's start (0xEE00 before 0xEC32); or without it.
constexpr ListTriple kRunGroup148F[] = {{kTargetFpga, 0x1002, 0x0000}, {kTargetWait, kTargetWait, 25},
                                        {kTargetFpga, 0x1002, 0x0C00}, {kTargetFpga, 0xEC32, 1},
                                        {kTargetFpga, 0xEE00, 1}};
constexpr ListTriple kRun148F[] = {step::Pair(0x1002, 0x0000), step::Sleep(25), step::Pair(0x1002, 0x0C00)};
constexpr ListTriple kRunEnd148F[] = {step::Pair(0xEE00, 1), step::Pair(0xEC32, 1)};
constexpr ListTriple kRunNoIsp148F[] = {step::Pair(0x1002, 0x0000), step::Sleep(25), step::Pair(0x1002, 0x0C00),
                                        step::Pair(0xEC32, 1), step::Pair(0xEE00, 1)};

// The start-up: a refused table A, clock or fixed group ends it; the hold group and the
// window are not looked at; the ending's result is the start-up's.
constexpr Step kStartUp148F[] = {
    step::Body(kBodyTableA148F, OnFail::kReturn),
    step::Body(kBodyClocks148F, OnFail::kReturn),
    step::When(kSrcPairs148F, Cond::kZero, 0, 1),
    step::Body(kBodyFixed148F, OnFail::kReturn),
    // The pair form sends the depth word on its own, then the ten sensor rows.
    step::When(kSrcPairs148F, Cond::kNonZero, 0, 2),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(kBodyFixedSensor148F, OnFail::kReturn),
    step::Body(kBodyTail148F, OnFail::kIgnore),
    step::Body(step_body::kWindowOfIndex, OnFail::kIgnore),
    step::When(kSrcEnding148F, Cond::kEqual, uint16_t(StartEnding148F::kGroup), 1),
    step::Triples(kRunGroup148F, OnFail::kKeep),
    step::When(kSrcEnding148F, Cond::kEqual, uint16_t(StartEnding148F::kSingleWithIsp), 3),
    step::Table(kRun148F, OnFail::kReturn),
    step::Body(kBodyIspStart148F, OnFail::kReturn),
    step::Table(kRunEnd148F, OnFail::kReturn),
    step::When(kSrcEnding148F, Cond::kEqual, uint16_t(StartEnding148F::kSingleNoIsp), 2),
    step::Table(kRunNoIsp148F, OnFail::kReturn),
    step::Result0(),
};

// The last step of every start: in a trigger mode the sensor into trigger operation and
// two 50 us frames fired before the caller's exposure, gain, count and source return;
// then the flush, which discards them and whose result is the start's.
constexpr Step kStartGrab148F[] = {
    step::When(step_src::kTrigger, Cond::kNonZero, 0, 11),
    step::When(kSrcStartSyncChecked148F, Cond::kNonZero, 0, 1),
    step::Body(kBodySyncOn148F, OnFail::kReturn),
    step::When(kSrcStartSyncChecked148F, Cond::kZero, 0, 1),
    step::Body(kBodySyncOn148F, OnFail::kIgnore),
    step::Body(kBodyWriteSource148F, OnFail::kIgnore),
    step::Body(kBodyShortExposure148F, OnFail::kIgnore),
    step::Body(kBodyShortFrames148F, OnFail::kReturn),
    step::Wait(20),
    {.kind = StepKind::kWrite, .reg = 0xEC03, .src = kSrcBurst148F, .fail = OnFail::kIgnore},
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    step::Body(kBodyStoredSource148F, OnFail::kReturn),
    step::DdrFlush(),
};

// The still switch: the camera-side processor off while a still is grabbed, on again
// afterwards; the flush's result.
constexpr Step kStill148F[] = {step::Body(step_body::kIspEnNotOn, OnFail::kIgnore), step::DdrFlush()};

// ---- Stream pause forms ------------------------------------------------------------------------

// The stream paused and resumed by Pause(1) / Pause(0), or bLegacyInit(0) / (3).
constexpr Step Hold148F(bool legacy, OnFail fail) {
  return With148F(legacy ? step::LegacyInit(0) : step::Pause(1), fail);
}
constexpr Step Release148F(bool legacy, OnFail fail) {
  return With148F(legacy ? step::LegacyInit(3) : step::Pause(0), fail);
}

// The cancel of a count: trigger operation left, one frame per trigger, entered again,
// the frame memory flushed. The first failure ends it and is answered; the stream is
// resumed on every exit.
constexpr std::array<Step, 8> CancelSteps148F(bool legacy) {
  return {Hold148F(legacy, OnFail::kReturn), step::Wait(10), step::Body(kBodySyncOff148F, OnFail::kReturn),
          step::Body(kBodyCountOne148F, OnFail::kReturn), step::Wait(1), step::Body(kBodySyncOn148F, OnFail::kReturn),
          step::Wait(1), With148F(step::DdrFlush(), OnFail::kReturn)};
}
constexpr std::array<Step, 2> CancelClose148F(bool legacy) { return {Release148F(legacy, OnFail::kKeep), step::Wait(10)}; }
constexpr auto kCancelPause148F = CancelSteps148F(false);
constexpr auto kCancelLegacy148F = CancelSteps148F(true);
constexpr auto kCancelClosePause148F = CancelClose148F(false);
constexpr auto kCancelCloseLegacy148F = CancelClose148F(true);

// A trigger-mode change reports nothing: every step runs whatever the one before
// answered, and the stream is resumed at the end.
constexpr std::array<Step, 3> ToVideoSteps148F(bool legacy) {
  return {Hold148F(legacy, OnFail::kIgnore), step::Wait(10), With148F(step::DdrFlush(), OnFail::kIgnore)};
}
constexpr std::array<Step, 1> ReleaseOnly148F(bool legacy) { return {Release148F(legacy, OnFail::kIgnore)}; }
// After the stream is resumed in video mode: mixed trigger and sequencer off, the live
// exposure and gain, the sensor back in free run.
constexpr Step kAfterVideo148F[] = {step::Body(kBodyLeaveWrites148F, OnFail::kIgnore),
                                    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                                    step::Body(kBodySyncOff148F, OnFail::kIgnore)};
constexpr std::array<Step, 11> ToTriggerSteps148F(bool legacy) {
  return {Hold148F(legacy, OnFail::kIgnore),
          step::Wait(10),
          step::When(kSrcSyncWanted148F, Cond::kNonZero, 0, 1),
          step::Body(kBodySyncOn148F, OnFail::kIgnore),
          step::When(kSrcMode148F, Cond::kEqual, 1, 1),
          step::Body(kBodySoftwareSource148F, OnFail::kIgnore),
          step::When(kSrcMode148F, Cond::kEqual, 2, 1),
          step::Body(kBodyMixedWord148F, OnFail::kIgnore),
          step::Body(step_body::kExpoBoth, OnFail::kIgnore),
          With148F(step::DdrFlush(), OnFail::kIgnore),
          step::Wait(10)};
}
constexpr auto kToVideoPause148F = ToVideoSteps148F(false);
constexpr auto kToVideoLegacy148F = ToVideoSteps148F(true);
constexpr auto kToTriggerPause148F = ToTriggerSteps148F(false);
constexpr auto kToTriggerLegacy148F = ToTriggerSteps148F(true);
constexpr auto kReleasePause148F = ReleaseOnly148F(false);
constexpr auto kReleaseLegacy148F = ReleaseOnly148F(true);

// A time in ticks of `lines` x L sensor clocks.
uint64_t LineTicks148F(uint64_t lines, uint32_t line_length, double io_clock) {
  return TicksOf(double(lines) * (double(line_length) * io_clock) / kSensorClock148F, 1.0);
}

}  // namespace

// ---- Rows ------------------------------------------------------------------------------------

const Row148F kCUd12{.label = "CPid148F"};

const Row148F kCUd13{.label = "CPid1402",
                     .io = {.form = uncooled_a::IoListForm::kPairs},
                     .wait_lines = 21,
                     .window_w_add = 16,
                     .window_units_add = 1,
                     .window_b = 0x23,
                     .old_blocks_only = true,
                     .sequencer_gain_clear = false,
                     .ending = StartEnding148F::kSingleWithIsp,
                     .isp = {.bayer = 1, .demosaic = 8},
                     .sync_readout_word = true,
                     .legacy_hold = true,
                     .sync_on_every_trigger_mode = true,
                     .start_sync_failure_ignored = true,
                     .caps_extra_from = 0x0300,
                     .camera_processing = true};

// 1402's design without the camera-side processor; its feature word is 1402's.
const Row148F kCUd11 = []() constexpr {
  Row148F r = kCUd13;
  r.label = "CPid1404";
  r.window_units_add = 0;
  r.ending = StartEnding148F::kSingleNoIsp;
  r.isp = {};
  r.start_sync_failure_ignored = false;
  return r;
}();

const Row148F kCUd14{.label = "CPid148D",
                     .wait_lines = 21,
                     .ending = StartEnding148F::kSingleWithIsp,
                     .isp = {.bayer = 4, .demosaic = 1},
                     .sync_readout_word = true,
                     .isp_state = true,
                     .still_switch = true};

const FrameRow& FrameRowOf(const Row148F& row) { return uncooled_c::RequireFrameRow(row.label); }

// ---- Arithmetic ------------------------------------------------------------------------------

Exposure148F ExposureOf148F(const ExposureInputs148F& in) {
  // Lines, frame length and shutter are the 1600 x 1100 bridge sensor's rule.
  const uncooled_c::Exposure150F b = uncooled_c::ExposureOf150F({.time_us = in.time_us,
                                                                 .line_length = in.line_length,
                                                                 .precise = in.precise,
                                                                 .vmax_min = in.vmax_min,
                                                                 .trigger_frame_lines = in.window_h + 100,
                                                                 .margin = kMargin148F,
                                                                 .offset_us = kOffsetUs148F,
                                                                 .io_clock = in.io_clock});
  Exposure148F e;
  e.lines = b.lines;
  e.rate_frame = b.rate_frame;
  e.vmax = b.vmax;
  e.shs = b.shs;
  e.expo_ticks = b.expo_ticks;
  e.five_ticks = b.offset_ticks;
  const uint64_t read = LineTicks148F(uint64_t(in.window_h) + 100, in.line_length, in.io_clock);
  const uint64_t least = LineTicks148F(in.wait_lines, in.line_length, in.io_clock);
  const uint64_t exposure = TicksOf(in.time_us, in.io_clock);
  e.wait_ticks = read > exposure + least ? read - exposure : least;
  // Before the first frame-rate set the camera runs the shortest frame, and its period.
  e.period_ticks = in.precise != 0 ? TicksOf(double(10000000u / in.precise), in.io_clock)
                                   : LineTicks148F(in.vmax_min, in.line_length, in.io_clock);
  e.delay_ticks =
      uncooled_c::StrobeDelayTicks150F(in.trigger, in.strobe_delay, e.shs, in.line_length, in.io_clock);
  e.duration_ticks =
      uncooled_c::StrobeDurationTicks150F(in.trigger, in.strobe_duration, e.vmax, in.line_length, in.io_clock);
  return e;
}

ExposureLists148F ExposureListsOf148F(const Exposure148F& e) {
  ExposureLists148F l;
  l.timing = uncooled_c::ShutterList150F(e.shs, e.vmax);
  uncooled_a::AppendEngineTiming(l.timing, uncooled_a::kIoLine541a,
                                 {.exposure_ticks = e.expo_ticks,
                                  .offset_ticks = e.five_ticks,
                                  .readout_ticks = e.wait_ticks,
                                  .period_ticks = e.period_ticks,
                                  .start_line = e.shs});
  uncooled_a::AppendTicks(l.delay, {{0xEC1C, 0xEC1D, 0}}, e.delay_ticks);
  uncooled_a::AppendTicks(l.duration, {{0xEC20, 0xEC21, 0}}, e.duration_ticks);
  return l;
}

HwList SensorWindow148F(const Row148F& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  uncooled_a::Page(l, 3, 0x04, 0x03);
  uncooled_c::BridgeSplit(l, 3, 0x20, x, 0x1F);
  uncooled_c::BridgeSplit(l, 3, 0x22, y, 0x0F);
  uncooled_c::BridgeSplit(l, 3, 0x24, w + row.window_w_add, 0x1F);
  uncooled_c::BridgeSplit(l, 3, 0x26, h + 8, 0x0F);
  return l.Fpga(0x0800, (w >> 2) + row.window_units_add).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, row.window_b);
}

Ring DdrFrames148F(const Row148F& row, uint32_t w, uint32_t h, bool deep, bool realtime, uint16_t fpga_version) {
  const bool whole_frame = !row.old_blocks_only && fpga_version >= kWholeFrameBlocks148F;
  return ComputeRing(whole_frame ? RingForm::kB : RingForm::kD,
                     {.width = w & 0xFFFF, .height = h & 0xFFFF, .deep = deep, .realtime = realtime});
}

Bandwidth148F BandwidthOf148F(uint32_t window_h, bool usb3, bool deep, uint8_t percent) {
  Bandwidth148F b;
  b.vmax_min = window_h + 76;
  b.base = usb3 ? 640 : deep ? 6640 : 3320;
  b.line_length = LineLengthFor(b.base, percent);
  return b;
}

HwList TriggerSyncList148F(const Row148F& row, bool on) {
  HwList l;
  uncooled_a::Page(l, 2, 0x00, 1);
  uncooled_a::Page(l, 2, 0x0C, 1);
  uncooled_a::Hold(l, true, uncooled_c::kHold150F);
  uncooled_a::Page(l, 6, 0x00, on ? 1 : 0);
  if (row.sync_readout_word) uncooled_a::Page(l, 4, 0x30, on ? 0x33 : 0x31);
  uncooled_a::Hold(l, false, uncooled_c::kHold150F);
  uncooled_a::Page(l, 2, 0x00, 0);
  return l.Fpga(0xEC00, on ? 1 : 0).Wait(10);
}

uint32_t MaxPrecise148F(bool trigger, uint32_t window_h, uint32_t line_length, uint32_t vmax_min) {
  if (trigger) return uncooled_a::TriggerPreciseMax(kSensorClock148F, window_h + 100, line_length);
  return MaxPreciseOf(kFrameNumerator148F, vmax_min, line_length);
}

uint32_t MinPrecise148F(bool trigger, uint32_t line_length, uint32_t base) {
  if (trigger) return uncooled_a::TriggerPreciseMin(kSensorClock148F, line_length);
  return MinPreciseOf(kFrameNumerator148F, base, 0xFFFFFE);
}

HwList SequencerGainList148F(const Row148F& row, uint32_t step, uint32_t gain_percent) {
  HwList l;
  l.Fpga(row.io.sequencer_step, step);
  if (row.sequencer_gain_clear) l.Fpga(0xEC42, 0);
  return l.Fpga(row.io.step_gain, uint16_t(uncooled_a::GainTenthsDb(gain_percent) + 1));
}

std::span<const HwTriple> StartTable148F() { return kTableA148F; }

HwList StartFixedList148F(bool deep) {
  HwList l;
  l.Fpga(0x0200, deep ? 1 : 0);
  uncooled_a::Page(l, 2, 0xDC, 0x00);
  uncooled_a::Page(l, 7, 0x02, 0x08);
  uncooled_a::Page(l, 6, 0x3C, 0xC0);
  uncooled_a::Page(l, 4, 0x04, 0x02);
  uncooled_a::Page(l, 6, 0x44, 0x02);
  uncooled_a::Page(l, 6, 0x45, 0x03);
  uncooled_a::Page(l, 4, 0x26, 0x93);
  uncooled_a::Page(l, 7, 0xC0, 0x10);
  uncooled_a::Page(l, 7, 0xC1, 0x00);
  return uncooled_a::Page(l, 7, 0x10, 0x01);
}

// ---- Driver ----------------------------------------------------------------------------------

// What the start-up, start and trigger lists ask of the driver.
class CPid148F::Steps final : public StepHooks {
 public:
  Steps(CPid148F& d, uint8_t previous, bool still = false) : d_(d), previous_(previous), still_(still) {}
  uint32_t Source(uint8_t src) override {
    const Row148F& r = d_.m_row;
    switch (src) {
      case kSrcMode148F: return d_.m_trigger_mode.load(std::memory_order_relaxed);
      case kSrcSyncWanted148F: return previous_ == 0 || r.sync_on_every_trigger_mode ? 1 : 0;
      case kSrcPairs148F: return r.io.form == uncooled_a::IoListForm::kPairs ? 1 : 0;
      case kSrcEnding148F: return uint32_t(r.ending);
      case kSrcStartSyncChecked148F: return r.start_sync_failure_ignored ? 0 : 1;
      case kSrcBurst148F: return d_.m_burst_count;
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case step_src::kStillOn: return still_ ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    const Row148F& r = d_.m_row;
    switch (s.id) {
      case kBodySyncOn148F: return d_.SetTriggerSync(true);
      case kBodySyncOff148F: return d_.SetTriggerSync(false);
      case kBodyCountOne148F: return d_.SetBurstCount(1);
      case kBodySoftwareSource148F: return d_.CIoUsb::SetTriggerSource(r.io.software_source);
      case kBodyMixedWord148F: return WriteRegister(&d_, r.io.mixed, d_.IoLineMixed() ? 1 : 0);
      case kBodyLeaveWrites148F: return uncooled_a::LeaveTriggerWritesIoLine(d_, r.io);
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      case kBodyTableA148F: return d_.SendGroup(HwList().Append(kTableA148F).Wait(5));
      case kBodyClocks148F: return d_.SendGroup(HwList().Append(uncooled_c::StartClocks150F()));
      case kBodyFixed148F: return d_.SendGroup(StartFixedList148F(d_.PlbIsHighDepth()));
      case kBodyFixedSensor148F: {
        const HwList fixed = StartFixedList148F(d_.PlbIsHighDepth());
        return d_.SendGroup(HwList().Append(std::span(fixed.triples()).subspan(1)));
      }
      case kBodyTail148F: return d_.SendGroup(HwList().Append(uncooled_c::StartTail150F()));
      case step_body::kWindowOfIndex: {
        const OstrelResolution& size = d_.RowSize();
        d_.WriteSensorWindow(size.width, size.height, 0, 0);
        return S_OK;
      }
      case kBodyIspStart148F: return onboard_isp::IspInitByRule(d_.Port(), d_.Cam::m_config, r.isp);
      case kBodyWriteSource148F: return d_.WriteTriggerSource(r.io.software_source);
      case kBodyShortExposure148F: return d_.SetExpoTimeInternal(50);
      case kBodyShortFrames148F:
        return d_.SendGroup(HwList().Fpga(r.io.frames, 2).Append(uncooled_a::SoftwarePulseList(r.io).triples()));
      case kBodyStoredSource148F: return d_.CIoUsb::SetTriggerSource(d_.m_trigger_source);
      case step_body::kIspEnNotOn: return d_.IspEn(!still_);
      default: return E_NOTIMPL;
    }
  }

 private:
  CPid148F& d_;
  uint8_t previous_;
  bool still_;
};

CPid148F::CPid148F(const Row148F& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid148F>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_frame.io_clock;
  m_trigger_source = m_row.io.software_source;
}

CPid148F::~CPid148F() = default;

uint32_t CPid148F::GetCaps() {
  const bool extra = m_row.caps_extra_from != 0 && m_version >= m_row.caps_extra_from;
  return CUsb::GetCaps() | kCaps148F | (extra ? 0x28u : 0u);
}

const OstrelResolution& CPid148F::RowSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[m_resolution_link >= 0 && size_t(m_resolution_link) < std::size(res) ? size_t(m_resolution_link) : 0];
}

HRESULT CPid148F::SendGroup(const HwList& list) {
  if (m_row.io.form == uncooled_a::IoListForm::kTriples) return Send(list);
  HwList rows;
  uint32_t wait_ms = 0;
  for (const HwTriple& t : list.triples()) {
    if (t.target == kTargetWait) {
      wait_ms += t.value;
    } else {
      rows.Add(t);
    }
  }
  const HRESULT hr = uncooled_a::SendIoList(Port(), m_row.io, rows);
  if (SUCCEEDED(hr) && wait_ms != 0) win::SleepMs(wait_ms);
  return hr;
}

HRESULT CPid148F::SendTicks(uint16_t high, uint64_t ticks) {
  HwList l;
  return SendGroup(uncooled_a::AppendTicks(l, {{high, uint16_t(high + 1), 0}}, ticks));
}

// ---- Start, stop, still ------------------------------------------------------------------------

HRESULT CPid148F::InitSensor() {
  Steps hooks(*this, m_trigger_mode.load(std::memory_order_relaxed));
  return RunSteps(*this, hooks, kStartUp148F);
}

void CPid148F::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, uncooled_c::StopForm(m_frame.stop_form));
}

HRESULT CPid148F::StartSensor() {
  Steps hooks(*this, m_trigger_mode.load(std::memory_order_relaxed));
  return RunSteps(*this, hooks, kStartGrab148F);
}

// The still switch of the member that has one: the camera-side processor off while a
// still is grabbed, on again afterwards; the flush's result.
HRESULT CPid148F::SwitchStill(uint8_t /*resolution*/, uint8_t still, uint8_t /*flag*/) {
  if (!m_row.still_switch) return S_OK;
  Steps hooks(*this, m_trigger_mode.load(std::memory_order_relaxed), still != 0);
  return RunSteps(*this, hooks, kStill148F);
}

HRESULT CPid148F::SetTriggerSync(bool on) {
  const HRESULT hr = SendGroup(TriggerSyncList148F(m_row, on));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x1002, 0x0C00);
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

void CPid148F::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendGroup(SensorWindow148F(m_row, w, h, x, y));
  ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

void CPid148F::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring ring = DdrFrames148F(m_row, w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0,
                                  m_version);
  m_ring_count.store(ring.count, std::memory_order_relaxed);
  (void)SendGroup(ring.bulk);
  for (const auto& pair : ring.packing) {
    if (pair) (void)WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
}

// A refused line-length group is answered and the frame rate is not re-applied: the
// exposure would otherwise be computed for a line length the sensor never took.
HRESULT CPid148F::SetBandwidth(uint8_t percent, bool apply) {
  const Bandwidth148F b = BandwidthOf148F(window_height(), Usb3(), PlbIsHighDepth(), percent);
  m_vmax_min.store(b.vmax_min, std::memory_order_relaxed);
  ConfigDdrFrames(window_width(), window_height());
  m_line_length_base.store(b.base, std::memory_order_relaxed);
  m_line_length.store(b.line_length, std::memory_order_relaxed);
  const HRESULT hr = SendGroup(uncooled_c::LineLengthList150F(b.line_length));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The stream held while the depth word, frame memory and line length change.
void CPid148F::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CPid148F::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, ring_count());
}

HRESULT CPid148F::SetConversionGain(int32_t mode) { return WriteRegister(this, 0x1007, mode != 0 ? 0x1001 : 0x1000); }

// The on-chip thermometer behind page 7; the first failure is answered, the caller's
// value left as it was.
HRESULT CPid148F::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1007);
}

IspStateList CPid148F::GetIspState() {
  if (!m_row.isp_state) return CSonyCmos::GetIspState();
  IspStateList list{};
  list.values[0] = 0xFFFF;
  list.values[1] = 0xFFFF;
  list.count = 2;
  return list;
}

// ---- Exposure, gain, strobe, frame-rate bounds --------------------------------------------------

HRESULT CPid148F::SetExpoTimeInternal(uint32_t time) {
  const Exposure148F e = ExposureOf148F({.time_us = time,
                                         .line_length = line_length(),
                                         .precise = m_precise,
                                         .vmax_min = vmax_min(),
                                         .window_h = window_height(),
                                         .wait_lines = m_row.wait_lines,
                                         .trigger = Trigger(),
                                         .strobe_delay = strobe_delay(),
                                         .strobe_duration = strobe_duration(),
                                         .io_clock = m_clock_factor});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, waittimeclk2fpga = %u, loopperiod = %u",
               "SetExpoTimeInternal", e.rate_frame, uint32_t(m_precise), line_length(),
               uint32_t(SplitTicks(e.wait_ticks).value), uint32_t(SplitTicks(e.period_ticks).value));
  m_vmax.store(e.vmax, std::memory_order_relaxed);
  m_shs.store(e.shs, std::memory_order_relaxed);
  const ExposureLists148F l = ExposureListsOf148F(e);
  if (m_row.io.form == uncooled_a::IoListForm::kTriples) {
    HwList all = l.timing;
    all.Append(l.delay.triples()).Append(l.duration.triples());
    return SendGroup(all);
  }
  // A refused timing or delay group is answered rather than hidden behind the later
  // group's success.
  HRESULT hr = SendGroup(l.timing);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SendGroup(l.delay))) return hr;
  return SendGroup(l.duration);
}

HRESULT CPid148F::SetExpoGainInternal(uint16_t gain) { return SendGroup(uncooled_c::GainList150F(gain)); }

// Negative times are no times: 0. The request is kept, so every later exposure places
// the strobe again for its own frame.
HRESULT CPid148F::SetStrobeDelayTime(int32_t microseconds) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_delay.store(us, std::memory_order_relaxed);
  return SendTicks(0xEC1C, uncooled_c::StrobeDelayTicks150F(Trigger(), us, shs(), line_length(), m_clock_factor));
}

HRESULT CPid148F::SetStrobeDuration(int32_t microseconds) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_duration.store(us, std::memory_order_relaxed);
  return SendTicks(0xEC20, uncooled_c::StrobeDurationTicks150F(Trigger(), us, vmax(), line_length(), m_clock_factor));
}

uint32_t CPid148F::GetMaxFrameRate() {
  return MaxPrecise148F((GetCaps() & 0x40) != 0 && Trigger(), window_height(), line_length(), vmax_min());
}

uint32_t CPid148F::GetMinFrameRate() {
  return MinPrecise148F((GetCaps() & 0x40) != 0 && Trigger(), line_length(), line_length_base());
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CPid148F::IoLineRearm() {
  const bool legacy = m_row.legacy_hold;
  Steps hooks(*this, m_trigger_mode.load(std::memory_order_relaxed));
  const HRESULT hr = RunSteps(*this, hooks,
                              StepList{.steps = legacy ? std::span<const Step>(kCancelLegacy148F) : kCancelPause148F,
                                       .close = legacy ? std::span<const Step>(kCancelCloseLegacy148F)
                                                       : kCancelClosePause148F});
  return FAILED(hr) ? hr : S_OK;
}

void CPid148F::SetTriggerMode(uint8_t previous) {
  const bool legacy = m_row.legacy_hold;
  const std::span<const Step> release = legacy ? std::span<const Step>(kReleaseLegacy148F) : kReleasePause148F;
  Steps hooks(*this, previous);
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) {
    (void)RunSteps(*this, hooks,
                   StepList{.steps = legacy ? std::span<const Step>(kToVideoLegacy148F) : kToVideoPause148F,
                            .close = release});
    (void)RunSteps(*this, hooks, kAfterVideo148F);
    return;
  }
  (void)RunSteps(*this, hooks,
                 StepList{.steps = legacy ? std::span<const Step>(kToTriggerLegacy148F) : kToTriggerPause148F,
                          .close = release});
}

HRESULT CPid148F::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid148F::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPid148F::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t t5 = time > kOffsetUs148F ? time - kOffsetUs148F : 0;
  return SendGroup(uncooled_a::SequencerExposureList(m_row.io, step, uncooled_a::IoTicks(m_row.io, double(t5))));
}

HRESULT CPid148F::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendGroup(SequencerGainList148F(m_row, step, std::min<uint32_t>(gain, 0xFFFF)));
}

// ---- Camera-side processing ---------------------------------------------------------------------

HRESULT CPid148F::SetSharpen(int32_t strength) {
  if (!m_row.camera_processing) return CSonyCmos::SetSharpen(strength);
  return SendGroup(cooled_d::UnsharpList(cooled_d::kMap2, uint16_t(strength)));
}

HRESULT CPid148F::SetDenoise(uint8_t strength) {
  if (!m_row.camera_processing) return CSonyCmos::SetDenoise(strength);
  return SendGroup(cooled_d::DenoiseList(cooled_d::kMap2, strength));
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid148F::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = RowSize();
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

// All zero: the whole row. The sensor's horizontal start counts from the right edge.
void CPid148F::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = RowSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), full.width - uint32_t(g.right),
                    uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_d
