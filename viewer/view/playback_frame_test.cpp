// The playback frame's toolbar over a real engine handle whose source plays a file:
// its buttons, the speed steps and their enabled states, a single step and the slider.
#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QToolBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "foundation/toolbar_ex.h"
#include "testing/engine_test_env.h"
#include "view/scope_frame.h"
#include "win/hresult.h"

namespace kestrix {
namespace {

using Log = std::vector<std::string>;

// Acts as the engine's source and as its own playback control. Tests set speed, duration and
// position straight on the fields and read from the log what the frame asked for. Accepted speeds
// and steps are logged; pausing and seeking are not.
class FilePlayback final : public vgrab::Source, public vgrab::Playback {
 public:
  explicit FilePlayback(Log& log) : log_(log) {}
  int32_t Start(vgrab::SourceSink&, const vgrab::StartOptions&) override { return 0; }
  void Stop() override {}
  vgrab::VideoSize Video() const override { return {.width = 8, .height = 6}; }
  vgrab::Playback* GetPlayback() override { return this; }

  int32_t Speed() const override { return speed; }
  int32_t PutSpeed(int32_t s) override {
    // A refusal leaves both the speed and the log untouched, so a "speed" entry stands for an
    // accepted request.
    if (s < -4 || s > 4) return E_INVALIDARG;
    log_.push_back("speed " + std::to_string(s));
    speed = s;
    return S_OK;
  }
  void Pause(bool) override {}
  int32_t Step() override { return log_.push_back("step"), S_OK; }
  int64_t Duration100ns() const override { return duration; }
  int64_t Position100ns() const override { return position; }
  int32_t PutPosition100ns(int64_t p) override { return position = p, S_OK; }

  int32_t speed = 0;
  int64_t duration = 0, position = 0;

 private:
  Log& log_;
};

class PlaybackFrameTest : public vgrab::testing::EngineTest {
 protected:
  // Moves the source into the handle and returns a plain pointer to it, which may be used only
  // while the handle keeps that source.
  FilePlayback* Open() {
    auto source = std::make_unique<FilePlayback>(log);
    FilePlayback* raw = source.get();
    handle.reset(vgrab::MakeHandle(std::move(source), vgrab::testing::kFrameWindow, vgrab::testing::kView, 0));
    return raw;
  }
  // Needs a playback frame, because PlaybackAction returns null on an image frame.
  bool Enabled(CScopeFrame& frame, int command) { return frame.PlaybackAction(command)->isEnabled(); }

  ViewServices services;
  Log log;
};

TEST_F(PlaybackFrameTest, TheToolbarCarriesTheFivePlaybackButtonsInOrder) {
  CScopeFrame frame(kPlaybackKind, nullptr, &services);
  ASSERT_NE(frame.PlaybackToolBar(), nullptr);
  std::vector<unsigned> ids;
  QStringList texts;
  for (QAction* action : frame.PlaybackToolBar()->actions()) {
    ids.push_back(CommandIdOf(action));
    texts << action->text();
  }
  // Pause, 31597, sits between 31592 and 31593: the order checked is that of the toolbar, not of
  // the numbers.
  EXPECT_EQ(ids, (std::vector<unsigned>{31591, 31592, 31597, 31593, 31594}));
  EXPECT_EQ(texts, (QStringList{"Slower", "Faster", "Pause", "Normal Speed", "Step Forward"}));
  // Image and SER frames have no playback toolbar.
  CScopeFrame image(kImageKind, nullptr, &services);
  EXPECT_EQ(image.PlaybackToolBar(), nullptr);
  EXPECT_EQ(image.PlaybackAction(31591), nullptr);
}

TEST_F(PlaybackFrameTest, TheSpeedStepsOverMinusFourToFourAndTheButtonsFollow) {
  FilePlayback* file = Open();
  // Set on the field and not through PutSpeed, so the log starts empty and a single step down
  // reaches the limit of -4.
  file->speed = -3;
  CScopeFrame frame(kPlaybackKind, nullptr, &services);
  frame.liveSource.kind = kSourceVideoFile;
  frame.liveSource.engine = handle.get();
  // The engine is assigned after the frame is built, so the enabled states are refreshed before
  // they are read.
  frame.UpdatePlaybackCommands();
  EXPECT_TRUE(Enabled(frame, 31591));

  frame.PlaybackAction(31591)->trigger();
  EXPECT_EQ(file->speed, -4);
  EXPECT_FALSE(Enabled(frame, 31591));
  EXPECT_TRUE(Enabled(frame, 31592));
  // Triggering a disabled QAction does nothing, so the handler is called directly to show that it
  // makes the check itself.
  frame.OnPlaybackCommand(31591);  // a disabled step asks nothing of the engine
  EXPECT_EQ(log, Log{"speed -4"});

  // Eight steps up from -4 end exactly at 4, the upper limit.
  for (int i = 0; i < 8; ++i) frame.PlaybackAction(31592)->trigger();
  EXPECT_EQ(file->speed, 4);
  EXPECT_FALSE(Enabled(frame, 31592));
  EXPECT_TRUE(Enabled(frame, 31593));
  // Goes from 4 to 0 in one request, and Faster is enabled again without the test calling
  // UpdatePlaybackCommands.
  frame.PlaybackAction(31593)->trigger();
  EXPECT_EQ(file->speed, 0);
  EXPECT_EQ(log.back(), "speed 0");
  EXPECT_TRUE(Enabled(frame, 31591));
  EXPECT_TRUE(Enabled(frame, 31592));
}

TEST_F(PlaybackFrameTest, ASourceWithoutSpeedCountsAsNormalSpeed) {
  vgrab::testing::Script script;
  HVgrab live = Start(script);  // a camera: no playback speed to read
  CScopeFrame frame(kPlaybackKind, nullptr, &services);
  frame.liveSource.engine = live;
  frame.UpdatePlaybackCommands();
  EXPECT_TRUE(Enabled(frame, 31591));
  EXPECT_TRUE(Enabled(frame, 31592));
  EXPECT_TRUE(Enabled(frame, 31593));
}

TEST_F(PlaybackFrameTest, AStepRefreshesTheStatusAndMovesTheSliderBeforeStepping) {
  FilePlayback* file = Open();
  // 50 minutes into 100: positions beyond 32 bits of 100-ns units.
  file->duration = 60'000'000'000;
  file->position = 30'000'000'000;
  CScopeFrame frame(kPlaybackKind, nullptr, &services);
  frame.liveSource.engine = handle.get();
  // The callback writes to the same log as the source, so the order of the entries shows that the
  // status came before the step.
  frame.updateStatusText = [&] { log.push_back("status"); };
  frame.PlaybackAction(31594)->trigger();
  EXPECT_EQ(log, (Log{"status", "step"}));
  // Step in the fake source leaves the position alone, so the slider shows 30'000'000'000 of
  // 60'000'000'000 as 50 percent.
  EXPECT_EQ(frame.Slider()->value(), 50);

  // 31597 runs the frame's play and pause, enabled only once there is one.
  frame.UpdatePlaybackCommands();
  EXPECT_FALSE(Enabled(frame, 31597));
  frame.playPause = [&] { log.push_back("play/pause"); };
  frame.UpdatePlaybackCommands();
  ASSERT_TRUE(Enabled(frame, 31597));
  frame.PlaybackAction(31597)->trigger();
  EXPECT_EQ(log.back(), "play/pause");
}

TEST(SliderPosition, PercentOfTheDurationInSixtyFourBits) {
  struct Case {
    int64_t position, duration;
    int percent;
  };
  // A zero duration gives 0, and positions outside the duration are held to 0 and 100. The result
  // is rounded to the nearest percent, so 1 of 3 is 33 and 2 of 3 is 67. With INT64_MAX,
  // multiplying the position by 100 in 64 bits would overflow.
  const Case cases[] = {
      {0, 0, 0},          {5, 0, 0},       {-5, 100, 0},          {25, 100, 25},
      {150, 100, 100},    {1, 3, 33},      {2, 3, 67},            {30'000'000'000, 60'000'000'000, 50},
      {INT64_MAX, INT64_MAX, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SliderPosition(c.position, c.duration), c.percent) << c.position << " of " << c.duration;
  }
}

TEST(PlaybackFrameLayout, ToolbarPanelAndSliderShareTheBottomRow) {
  ViewServices services;
  CScopeFrame frame(kPlaybackKind, nullptr, &services);
  frame.show();
  frame.resize(600, 400);
  frame.ShowSlider(100);
  const int R = CScopeFrame::RulerThickness();
  const QSize bar = frame.PlaybackToolBar()->sizeHint();
  // A bar of no height would leave no bottom row, and the checks below would not show that it is
  // shared.
  ASSERT_GT(bar.height(), 0);
  EXPECT_EQ(frame.PlaybackToolBar()->geometry(), QRect(R, 400 - bar.height(), bar.width(), bar.height()));
  // The view gives up R at the left and top, and the bar's height at the bottom.
  EXPECT_EQ(frame.View()->geometry(), QRect(R, R, 600 - R, 400 - R - bar.height()));
  EXPECT_EQ(frame.Slider()->geometry().left(), R + bar.width());
  // The slider takes the rest of the row, from the bar's right edge to the frame's.
  EXPECT_EQ(frame.Slider()->geometry().width(), 600 - R - bar.width());
}

}  // namespace
}  // namespace kestrix
