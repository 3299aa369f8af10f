/*
 * Runs LiveCameraCommands against logging fakes and compares the exact order of the calls that
 * reach the live frame, its camera and the pane. One fake stands for both the pane and the result
 * views, so all their calls fall into one sequence. Tests that compare later calls clear the log
 * after SetCurrentCameraView, because attaching a frame already logs "nose button". Between
 * commands a test changes the fakes' public fields, and the next command has to act on the new
 * values.
 */
#include "live_camera_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_frame_fakes.h"
#include "profile_store.h"

namespace kestrix {
namespace {

class LiveCameraCommandsTest : public ::testing::Test {
 protected:
  // Declared first because members are constructed in order: the fakes below keep a reference to
  // this log, and commands_, last, refers to the profile, the pane and the views.
  Log log_;
  MemoryProfileStore profile_;
  FakePane pane_{log_};
  FakeLive live_{log_};
  LiveCameraCommands commands_{profile_, pane_, pane_};
};

TEST_F(LiveCameraCommandsTest, FollowsTheLiveFrame) {
  commands_.SetCurrentCameraView(&live_);
  EXPECT_EQ(log_.lines, std::vector<std::string>{"nose button"});
  log_.lines.clear();
  commands_.SetCurrentCameraView(nullptr);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"stop stitching, keep result", "stop focus stacking, keep result",
                                                  "nose button"}));
  // With the frame gone the commands have to tolerate a null live pointer: capture is disabled and
  // the three calls below leave no line.
  EXPECT_FALSE(commands_.Update(LiveCommand::kCapture, false).enabled);
  log_.lines.clear();
  commands_.CaptureImage();
  commands_.ToggleBroadcast();
  commands_.OnOverlaySwitch(1, 0);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(LiveCameraCommandsTest, RealTime) {
  struct Case {
    const char* name;
    bool live;
    int kind;
    std::vector<std::string> calls;
  } cases[] = {
      {"no live frame", false, kSourceOstrel, {}},
      {"Ostrel camera", true, kSourceOstrel, {"slot113 0", "slot113 1"}},
      {"Varnix camera", true, kSourceVarnix, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, so the first RealTime() meets no stored value and shows the
    // default.
    MemoryProfileStore profile;
    LiveCameraCommands commands(profile, pane_, pane_);
    live_.snapshot.source_kind = c.kind;
    if (c.live) commands.SetCurrentCameraView(&live_);
    log_.lines.clear();
    EXPECT_TRUE(commands.RealTime());  // default on
    commands.ToggleRealTime();
    // The fallback 7 is neither 0 nor 1, so a toggle that stored nothing would fail here. The
    // setting flips in all three cases; only the Ostrel camera is also told.
    EXPECT_EQ(profile.GetProfileInt("Settings", "RealTime", 7), 0);
    commands.ToggleRealTime();
    EXPECT_EQ(profile.GetProfileInt("Settings", "RealTime", 7), 1);
    EXPECT_EQ(log_.lines, c.calls);
  }
}

TEST_F(LiveCameraCommandsTest, CaptureSnapsForStillCameras) {
  commands_.SetCurrentCameraView(&live_);
  log_.lines.clear();
  commands_.CaptureImage();
  // Either of two conditions is enough for a still snap: the pane asking for it, or, below, a
  // Varnix source with flag 8 while the pane does not.
  pane_.still = true;
  commands_.CaptureImage();
  pane_.still = false;
  live_.snapshot.source_kind = kSourceVarnix;
  live_.snapshot.varnix_flags = 8;
  commands_.CaptureImage();
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"capture", "snap 0", "snap 0"}));
}

TEST_F(LiveCameraCommandsTest, BroadcastTogglesAndMarksThePane) {
  commands_.SetCurrentCameraView(&live_);
  log_.lines.clear();
  commands_.ToggleBroadcast();
  commands_.ToggleBroadcast();
  // The second toggle has left the fake not broadcasting, so this third one would be a start;
  // without can_record it logs nothing.
  live_.snapshot.can_record = false;
  commands_.ToggleBroadcast();
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"start broadcast", "activity 16=1", "stop broadcast",
                                                  "activity 16=0"}));
}

TEST_F(LiveCameraCommandsTest, WatermarkTransparencyFromTheProfile) {
  EXPECT_FALSE(commands_.WatermarkDialogTransparency());
  commands_.SetCurrentCameraView(&live_);
  EXPECT_EQ(commands_.WatermarkDialogTransparency(), 50);
  profile_.WriteProfileInt("Water", "Transparnet", 300);
  // 300 is 0x12C and its low byte 0x2C is 44; 150 fits in the byte and is cut to 99.
  EXPECT_EQ(commands_.WatermarkDialogTransparency(), 44);
  profile_.WriteProfileInt("Water", "Transparnet", 150);
  EXPECT_EQ(commands_.WatermarkDialogTransparency(), 99);
  live_.snapshot.has_engine = false;
  EXPECT_FALSE(commands_.WatermarkDialogTransparency());
}

TEST_F(LiveCameraCommandsTest, OverlaySwitches) {
  commands_.SetCurrentCameraView(&live_);
  log_.lines.clear();
  commands_.OnOverlaySwitch(1, 6);  // no autofocus: no flag, still repainted
  EXPECT_EQ(log_.lines, std::vector<std::string>{"repaint"});
  log_.lines.clear();
  commands_.OnOverlaySwitch(0, 3);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"overlay 3=0", "repaint"}));
  log_.lines.clear();
  commands_.OnOverlaySwitch(1, 2);  // region dialog without a window
  pane_.region_window = true;
  commands_.OnOverlaySwitch(1, 2);
  // Switching off does not show the region size, even though the dialog has its window by now.
  commands_.OnOverlaySwitch(0, 2);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"overlay 2=1", "repaint", "overlay 2=1", "repaint", "region size",
                                                  "overlay 2=0", "repaint"}));
  // A source that does not allow selector 2 still shows the region size.
  log_.lines.clear();
  live_.snapshot.source_kind = kSourceVarnix;
  commands_.OnOverlaySwitch(1, 2);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"repaint", "region size"}));
}

}  // namespace
}  // namespace kestrix
