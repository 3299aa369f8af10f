/*
 * Picks a clock set and line length from the sensor state, then wraps the register writes in a
 * window: the steps to send and the state that holds once they succeed. Nothing is sent from here
 * and the state passed in is never changed; the caller applies the window. The switch between the
 * sets builds on the same timing window and puts the stream stop, the waits and the restart around
 * it.
 */
#include "models/cmos_b/cmosq_17_timing.h"

#include <algorithm>

namespace ostrel::models::cmos_b {

namespace {

constexpr uint16_t kQ17StreamControl = 0x301A;
// Differs from the stream-on value only in bits 1 and 2; the whole word is written each time, with
// no read before it.
constexpr uint16_t kQ17StreamOff = 0x10D8;
constexpr uint16_t kQ17StreamOn = 0x10DE;
constexpr uint8_t kQ17StartRequest = 0x22;

// Limits are inclusive: 1024 stays in column 0, 1025 moves to 1, and anything above 1200 gets 4,
// the last of the five columns. Width 0 also lands in column 0.
size_t Q17WidthColumn(uint32_t width) {
  size_t column = 0;
  while (column < kCmosQ17WidthLimits.size() && width > kCmosQ17WidthLimits[column]) ++column;
  return column;
}

CmosQ17TimingChoice Q17NormalSet(const CmosQState& state, uint16_t speed) {
  const CmosQ17SpeedRow& row = kCmosQ17Speeds[std::min<size_t>(speed, kCmosQ17Speeds.size() - 1)];
  const bool deep = state.high_depth;
  CmosQ17TimingChoice out{.clock = {.a = kCmosQ17NormalA, .b = kCmosQ17NormalB, .f = 0}, .line = 0};
  if (state.index == 0) {
    const size_t column = Q17WidthColumn(state.width);
    out.clock.f = deep ? kCmosQ17DeepF : row.f_shallow;
    out.line = deep ? row.full_deep[column] : row.full_shallow[column];
  } else {
    // The half-size readout has one line length per speed and depth, so the region width plays no
    // part.
    out.clock.f = deep ? kCmosQ17DeepF : row.binned_f_shallow;
    out.line = deep ? row.binned_deep : row.binned_shallow;
  }
  return out;
}

}  // namespace

uint32_t CmosQ17RowsTime(const CmosQ17Clock& clock, uint32_t line) {
  if (clock.a == 0) return 0;
  const uint64_t g = (uint64_t(clock.f) * clock.b * 131070u * line + 12u * uint64_t(clock.a)) / (24u * uint64_t(clock.a));
  return g > 0xFFFFFFFFull ? 0 : uint32_t(g);
}

CmosQ17TimingChoice CmosQ17Timing(const CmosQState& state, uint16_t speed, bool long_set, uint32_t exposure_us) {
  CmosQ17TimingChoice out =
      long_set ? CmosQ17TimingChoice{.clock = kCmosQ17LongClock, .line = kCmosQ17StretchedLine} : Q17NormalSet(state, speed);
  if (CmosQ17RowsTime(out.clock, out.line) < exposure_us) out.line = kCmosQ17StretchedLine;
  return out;
}

CmosQWindow ApplySensorTiming(const CmosQState& state, uint16_t speed, bool long_set, uint32_t exposure_us) {
  const CmosQ17TimingChoice t = CmosQ17Timing(state, speed, long_set, exposure_us);
  CmosQWindow out{.steps = {}, .after = state};
  AddCmosQList(out.steps, {Reg(0x3030, t.clock.a), Reg(0x302E, 2), Reg(0x302C, t.clock.b), Reg(0x302A, t.clock.f),
                           Reg(0x300C, uint16_t(t.line))});
  out.after.line = t.line;
  out.after.line_written = t.line;
  return out;
}

CmosWrites CmosQ17StartSensor() {
  return {Reg(kQ17StreamControl, kQ17StreamOn), Sleep(300), VendorOut(kQ17StartRequest, 0)};
}

CmosQWindow CmosQ17LongExposureSwitch(const CmosQState& state, bool long_set, uint32_t exposure_us) {
  CmosQWindow out = ApplySensorTiming(state, state.speed, long_set, exposure_us);
  CmosQSteps steps;
  AddCmosQList(steps, {Reg(kQ17StreamControl, kQ17StreamOff)});
  AddCmosQList(steps, {Sleep(15)});
  // The clock list stays a step of its own, so when it fails the later steps still run and the
  // stream comes back on.
  steps.insert(steps.end(), out.steps.begin(), out.steps.end());
  AddCmosQList(steps, {Sleep(20)});
  AddCmosQList(steps, {Reg(kQ17StreamControl, kQ17StreamOn)});
  out.steps = std::move(steps);
  out.after.long_exposure = long_set;
  return out;
}

}  // namespace ostrel::models::cmos_b
