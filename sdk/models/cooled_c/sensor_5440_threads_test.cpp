// The 5440 x 3648 monochrome camera streaming video on the grab thread while the caller's
// thread reads the temperature and switches the cooler on and off and another thread
// changes the exposure. Every frame arrives whole, every call answers, and afterwards the
// camera holds the last exposure set and the cooler state last asked.
#include <gtest/gtest.h>

#include "models/common/cooler_threads_test.h"
#include "models/cooled_c/sensor_5440.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_c {
namespace {

using cooled_b::testing::ExposureOfRound;
using cooled_b::testing::kThreadRounds;

struct Sensor5440ThreadsTest : ostrel::testing::DriverSimTest<CCooledC12, Cooled5440Row> {};

TEST_F(Sensor5440ThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CCooledC12& d = Open(514, "SIM-M141A", kC12);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_precise = 100;
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 240}));

  EXPECT_EQ(cooled_b::testing::StreamWhileCoolingAndExposing(d, 256, 240), cooled_b::testing::kThreadFrames);
  EXPECT_FALSE(d.cooler_on());  // the last round switched it off
  const cooled_b::Exposure5440 last = cooled_b::ExposureOf5440(
      ExposureOfRound(kThreadRounds - 1),
      {.line_length = d.line_length(), .frame_min = d.min_frame(), .precise = d.m_precise, .mode = 0});
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x0600), last.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC10), last.ticks & 0xFFFF);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_c
