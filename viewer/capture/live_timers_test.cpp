/*
 * Checks the timer list on a virtual clock and the stateless decisions with tables of cases. The
 * timer test asks for the next due time, moves the clock exactly there and runs what is due, so
 * ten seconds pass without waiting. The other tests call one or two functions per row and print
 * the row's inputs on failure.
 */
#include "capture/live_timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "win/virtual_clock.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The frame's timers on the virtual clock, advanced from one due tick to the next.
TEST(LiveTimers, TheTimerTableTicksEachAtItsPeriodInTimeOrder) {
  // The scope comes before the first clock reading, since Start and RunDue use whichever clock is
  // current when they are called.
  win::VirtualClockScope clock;
  const uint64_t start = win::CurrentClock().SteadyNs();
  LiveFrameTimers timers;
  timers.Start(kSliderTimer, kSliderMs);
  timers.Start(kStatusTimer, kStatusMs);
  timers.Start(kTemperatureTimer, kTemperatureMs);
  timers.Start(kKeepAwakeTimer, kKeepAwakeMs);
  timers.Start(kBatchRecordTimer, 3000);
  timers.Start(kTimeLapseTimer, 4000);
  std::vector<std::pair<uint32_t, uint64_t>> ticks;  // id, milliseconds since the start
  std::map<uint32_t, int> counts;
  while (const std::optional<uint64_t> due = timers.NextDueNs()) {
    // A tick at exactly 10000 ms still runs; the first due time past it ends the loop and leaves
    // the clock at 10000 ms.
    if (*due - start > uint64_t(10000) * 1000000u) break;
    // After a RunDue every due time lies past the current time, so this unsigned difference cannot
    // wrap.
    clock->Advance(*due - win::CurrentClock().SteadyNs());
    timers.RunDue([&](uint32_t id) {
      ticks.emplace_back(id, (win::CurrentClock().SteadyNs() - start) / 1000000u);
      ++counts[id];
      // Killing from inside the tick also covers RunDue's list changing under it.
      if (id == kBatchRecordTimer) timers.Kill(kBatchRecordTimer);  // one clip: a one-shot
    });
  }
  // At 2000 and 3000 ms two timers are due together. The search takes the first of equal due
  // times, so the slider, started earlier, ticks first.
  const std::vector<std::pair<uint32_t, uint64_t>> first = {
      {63, 500}, {63, 1000}, {64, 1234}, {63, 1500}, {63, 2000}, {65, 2000}, {64, 2468}, {63, 2500}, {63, 3000}, {66, 3000}};
  ASSERT_GE(ticks.size(), first.size());
  EXPECT_EQ(std::vector(ticks.begin(), ticks.begin() + std::ptrdiff_t(first.size())), first);
  // Counts are the whole periods in 10000 ms: 10000 / 1234 gives 8 for the status timer, 10000 /
  // 4000 gives 2 for time-lapse.
  EXPECT_EQ(counts, (std::map<uint32_t, int>{{3, 2}, {62, 1}, {63, 20}, {64, 8}, {65, 5}, {66, 1}}));
  EXPECT_FALSE(timers.Running(kBatchRecordTimer));
  EXPECT_TRUE(timers.Running(kKeepAwakeTimer));

  // A timer started again counts its period from then; a killed one never ticks.
  timers.Start(kStatusTimer, kStatusMs);
  timers.Kill(kSliderTimer);
  // Lands exactly on the restarted timer's due time, 10000 + 1234 ms, so a due time equal to now
  // must count as due.
  clock->Advance(1234u * 1000000u);
  std::vector<uint32_t> after;
  timers.RunDue([&](uint32_t id) { after.push_back(id); });
  EXPECT_EQ(std::count(after.begin(), after.end(), kStatusTimer), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), kSliderTimer), 0);
}

TEST(LiveTimers, KeepAwakeFollowsTheEngineAndTheScreenSaverSetting) {
  struct Case {
    bool previewing, capturing;
    int screenSaver;
    KeepAwakeRequest want;
  };
  // The idle engine is tried with the setting on and off, as the setting alone must request
  // nothing.
  const Case cases[] = {
      {true, false, 1, {true, true}},  {false, true, 1, {true, true}},   {true, false, 0, {true, false}},
      {false, false, 1, {false, false}}, {false, false, 0, {false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepAwakeFor(c.previewing, c.capturing, c.screenSaver), c.want)
        << c.previewing << c.capturing << c.screenSaver;
  }
}

TEST(LiveTimers, TemperatureInCelsiusOrFahrenheit) {
  EXPECT_EQ(TemperatureText(-55, true), QStringLiteral("-5.5") + xlate_qstring("ids_ucelsius"));
  // -5.5 * 1.8 + 32 = 22.1, a negative reading that turns positive in the other unit.
  EXPECT_EQ(TemperatureText(-55, false), QStringLiteral("22.1") + xlate_qstring("ids_ufahrenheit"));
  EXPECT_EQ(TemperatureText(250, true), QStringLiteral("25.0") + xlate_qstring("ids_ucelsius"));
}

TEST(LiveTimers, FreezeResumesAStoppedFileButNotACamera) {
  struct Case {
    int32_t state;
    bool file;
    std::optional<int32_t> put;
    bool notify;
  };
  // State 3 has two rows because only there does the file flag change the answer. State 0 gives no
  // step even for a file.
  const Case cases[] = {
      {1, false, 2, true}, {1, true, 2, true},          {2, false, 1, false},       {2, true, 1, false},
      {3, true, 1, false}, {3, false, std::nullopt, false}, {0, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const FreezeStep step = FreezeFor(c.state, c.file);
    EXPECT_EQ(step.putState, c.put) << c.state << " file " << c.file;
    EXPECT_EQ(step.notifyPaused, c.notify) << c.state << " file " << c.file;
  }
  EXPECT_EQ(PlayPauseImageFor(2), PlayPauseImage::kPlay);
  EXPECT_EQ(PlayPauseImageFor(1), PlayPauseImage::kPause);
  // The image stays as it was in state 3, although FreezeFor resumes a file from that state.
  EXPECT_EQ(PlayPauseImageFor(3), PlayPauseImage::kUnchanged);
}

TEST(LiveTimers, SliderCodesAndTheSeekPosition) {
  struct Case {
    int code;
    std::optional<int32_t> want;
  };
  // The current position is 95 and the thumb is 40, so a mix-up of the two shows. Page right gives
  // 105, which proves the result is not clamped to 100.
  const Case cases[] = {
      {kSliderLineLeft, 94},  {kSliderLineRight, 96}, {kSliderPageLeft, 85}, {kSliderPageRight, 105},
      {kSliderThumbPosition, 40}, {kSliderLeft, 0},   {kSliderRight, 100},   {42, std::nullopt},
  };
  for (const Case& c : cases) {
    bool dragging = false;
    EXPECT_EQ(SliderPositionFor(95, c.code, 40, &dragging), c.want) << c.code;
    EXPECT_FALSE(dragging);
  }
  bool dragging = false;
  EXPECT_EQ(SliderPositionFor(95, kSliderThumbTrack, 40, &dragging), std::nullopt);
  EXPECT_TRUE(dragging);
  // Page right at 95 seeks past the end (105 %); the engine bounds it.
  EXPECT_EQ(SeekPositionFor(20'000'000, 105), 21'000'000);
  // 999 * 50 / 100 is 499.5, and the half goes up.
  EXPECT_EQ(SeekPositionFor(999, 50), 500);  // rounded as MulDiv rounds
  // The product, 100 times 2 to the 60th, does not fit 64 bits, so this fails if the
  // multiplication is narrowed.
  EXPECT_EQ(SeekPositionFor(int64_t(1) << 60, 100), int64_t(1) << 60);
}

TEST(LiveTimers, SerStepsAtTheFirstAndLastFrame) {
  struct Case {
    uint32_t index, count;
    bool next, previous;
  };
  // The single frame has no neighbour on either side, and a count of 0 must disable both steps
  // although the index is 0 there too.
  for (const Case& c : {Case{0, 5, true, false}, Case{2, 5, true, true}, Case{4, 5, false, true},
                        Case{0, 1, false, false}, Case{0, 0, false, false}}) {
    EXPECT_EQ(SerNextEnabled(c.index, c.count), c.next) << c.index << "/" << c.count;
    EXPECT_EQ(SerPreviousEnabled(c.index, c.count), c.previous) << c.index << "/" << c.count;
  }
}

}  // namespace
}  // namespace kestrix
