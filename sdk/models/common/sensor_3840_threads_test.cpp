// The fourth-generation 3840 x 2160 colour camera streaming video on the grab thread while
// the caller's thread reads the temperature and switches the cooler on and off and another
// thread changes the exposure. Every frame arrives whole, every call answers, and
// afterwards the camera holds the last exposure set and the cooler state last asked.
#include <gtest/gtest.h>

#include "models/common/cooler_threads_test.h"
#include "models/common/sensor_3840.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_c {
namespace {

using cooled_b::testing::ExposureOfRound;
using cooled_b::testing::kThreadRounds;

struct Fourth3840ThreadsTest : ostrel::testing::DriverSimTest<CCooledC24, Sensor3840Row> {};

TEST_F(Fourth3840ThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CCooledC24& d = Open(787, "SIM-M1447", kC24);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 304, 372}));

  EXPECT_EQ(cooled_b::testing::StreamWhileCoolingAndExposing(d, 304, 372), cooled_b::testing::kThreadFrames);
  EXPECT_FALSE(d.cooler_on());  // the last round switched it off
  const ExposureResult last = Exposure3840C24(
      {.line_length = d.line_length(), .min_frame = d.min_frame(), .precise = d.m_precise, .mode = 0},
      ExposureOfRound(kThreadRounds - 1));
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x0600), last.frame_length & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC10), uint32_t(last.ticks & 0xFFFF));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_c
