// Simulated cameras of this group through the exported functions, where a session ends
// without reaching the camera: a camera unplugged while paused and closed while away
// streams again once it is plugged back, opened and started; and a camera switched into
// trigger mode while streaming holds its frames until a trigger, sends one a trigger,
// and streams again back in video mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camsim/simulator.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

constexpr int32_t kTriggerOption = 11;
constexpr uint32_t kFrameWaitMs = 5000;
constexpr uint32_t kQuietMs = 400;  // more than ten frame periods of these cameras

void IgnoreEvent(unsigned, void*) {}

// Each case runs on a live camera of its model, plugged, opened and started: a frame came.
class StreamAfterReplugTest : public DriverCameraFixture,
                              public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DriverCameraFixture::SetUp();
    cam_ = sim.Plug(GetParam(), camsim::Frames::kLive);
    ASSERT_NE(cam_, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenAndStart());
    ASSERT_EQ(Wait(kFrameWaitMs), S_OK);
  }
  void TearDown() override {
    if (h_ != nullptr) Ostrel_Close(h_);
    DriverCameraFixture::TearDown();
  }

  void OpenAndStart() {
    h_ = Ostrel_Open(sim.Path(*cam_).c_str());
    ASSERT_NE(h_, nullptr);
    ASSERT_EQ(Ostrel_put_Roi(h_, 0, 0, 320, 240), S_OK);
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h_, &IgnoreEvent, nullptr), S_OK);
  }
  HRESULT Wait(uint32_t ms) {
    FrameInfo info{};
    return Ostrel_WaitImageV4(h_, ms, image_.data(), 0, 8, 0, &info);
  }

  camsim::SimCamera* cam_ = nullptr;
  HOstrel h_ = nullptr;
  std::vector<uint8_t> image_ = std::vector<uint8_t>(size_t(320) * 240 * 2);
};

TEST_P(StreamAfterReplugTest, APausedCameraClosedWhileUnpluggedStreamsAtTheNextStart) {
  ASSERT_EQ(Ostrel_Pause(h_, 1), S_OK);
  // The close cannot tell the camera: it keeps its pause.
  sim.Unplug(*cam_);
  Ostrel_Close(h_);
  h_ = nullptr;
  sim.PlugBack(*cam_);
  ASSERT_NO_FATAL_FAILURE(OpenAndStart());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Wait(kFrameWaitMs), S_OK) << "frame " << i;
}

TEST_P(StreamAfterReplugTest, TriggerModeSwitchedOnAndOffWhileStreaming) {
  ASSERT_EQ(Ostrel_put_Option(h_, kTriggerOption, 1), S_OK);
  // The switch restarts the delivery: what the camera sent before it is gone, and
  // nothing comes until a trigger; one trigger, one frame.
  EXPECT_NE(Wait(kQuietMs), S_OK) << "a frame came in trigger mode without a trigger";
  ASSERT_EQ(Ostrel_Trigger(h_, 1), S_OK);
  EXPECT_EQ(Wait(kFrameWaitMs), S_OK) << "the trigger sent no frame";
  EXPECT_NE(Wait(kQuietMs), S_OK) << "one trigger, a second frame";
  ASSERT_EQ(Ostrel_put_Option(h_, kTriggerOption, 0), S_OK);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Wait(kFrameWaitMs), S_OK) << "video mode again, frame " << i;
}

// Two family A cameras (stream by the enable, frames by the trigger count) and a generic
// CMOS camera (stream by the start step, frames by its own count).
INSTANTIATE_TEST_SUITE_P(Models, StreamAfterReplugTest,
                         ::testing::Values("SIM-M15B2", "SIM-M15D3", "SIM-M1541"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(4);
                         });

}  // namespace
}  // namespace ostrel
