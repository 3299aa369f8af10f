#include "capture/live_timers.h"

#include <gtest/gtest.h>

#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(LiveTimers, KeepAwakeFollowsTheEngineAndTheScreenSaverSetting) {
  struct Case {
    bool previewing, capturing;
    int screenSaver;
    KeepAwakeRequest want;
  };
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
  EXPECT_EQ(PlayPauseImageFor(3), PlayPauseImage::kUnchanged);
}

TEST(LiveTimers, SliderCodesAndTheSeekPosition) {
  struct Case {
    int code;
    std::optional<int32_t> want;
  };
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
  EXPECT_EQ(SeekPositionFor(999, 50), 500);  // rounded as MulDiv rounds
  EXPECT_EQ(SeekPositionFor(int64_t(1) << 60, 100), int64_t(1) << 60);
}

TEST(LiveTimers, SerStepsAtTheFirstAndLastFrame) {
  struct Case {
    uint32_t index, count;
    bool next, previous;
  };
  for (const Case& c : {Case{0, 5, true, false}, Case{2, 5, true, true}, Case{4, 5, false, true},
                        Case{0, 1, false, false}, Case{0, 0, false, false}}) {
    EXPECT_EQ(SerNextEnabled(c.index, c.count), c.next) << c.index << "/" << c.count;
    EXPECT_EQ(SerPreviousEnabled(c.index, c.count), c.previous) << c.index << "/" << c.count;
  }
}

}  // namespace
}  // namespace kestrix
