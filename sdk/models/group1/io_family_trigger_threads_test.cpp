// Triggers fired through the camera object on one thread while the grab thread reads
// the frames they release and another thread changes the exposure: every trigger is
// answered, exactly one frame per trigger arrives, in sequence, and none more.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "models/group1/io_family_trigger_camera_fixture.h"
#include "win/clock.h"
#include "win/thread.h"

namespace ostrel {
namespace {

struct TriggerThreadsTest : testing::TriggerCameraFixture {};

TEST_F(TriggerThreadsTest, TriggersWhileFramesArriveAndTheExposureChanges) {
  constexpr uint32_t kTriggers = 12;
  // A gated member (shape G) and a loop-trigger member (shape L).
  for (const char* model : {"SIM-M15B4", "SIM-M10C6"}) {
    SCOPED_TRACE(model);
    ASSERT_NO_FATAL_FAILURE(OpenCamera(model));
    SetTriggerOption(1);
    ASSERT_EQ(StartCamera(), S_OK);
    std::atomic<uint32_t> answered{0}, exposures{0};
    win::Thread trigger, exposure;
    ASSERT_TRUE(trigger.Start([&] {
      for (uint32_t i = 0; i < kTriggers; ++i) {
        if (Ostrel_Trigger(handle(), 1) == S_OK) ++answered;
        win::SleepMs(20);  // triggers faster than the frames go out: they add up
      }
    }));
    ASSERT_TRUE(exposure.Start([&] {
      for (uint32_t i = 0; i < kTriggers; ++i) {
        if (Ostrel_put_ExpoTime(handle(), 10000 + 100 * i) == S_OK) ++exposures;
        win::SleepMs(15);
      }
    }));
    ExpectFrames(kTriggers);
    trigger.Join();
    exposure.Join();
    ExpectNoFrame();
    EXPECT_EQ(answered.load(), kTriggers);
    EXPECT_EQ(exposures.load(), kTriggers);
    EXPECT_EQ(camera_->Stop(), S_OK);
    TearDownCamera();
  }
}

}  // namespace
}  // namespace ostrel
