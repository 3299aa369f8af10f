// The 3840 x 2160 colour camera on the later board with the I/O block streaming video
// on the grab thread while the caller's thread reads the temperature and switches the
// cooler on and off and another thread changes the exposure. Every frame arrives whole,
// every call answers, and afterwards the camera holds the last exposure set and the
// cooler state last asked.
#include <gtest/gtest.h>

#include "models/common/cooler_threads_test.h"
#include "models/cooled_b/family_3840_io.h"
#include "models/frame/driver_test_support.h"
#include "models/common/cm2901_driver.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::ExposureOfRound;
using testing::kThreadRounds;

struct Sensor3840IoThreadsTest : ostrel::testing::DriverSimTest<CTb3840Io, Sensor3840IoRow> {};

TEST_F(Sensor3840IoThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb3840Io& d = Open(839, "SIM-M1449", kTB21);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 320, 372}));

  EXPECT_EQ(testing::StreamWhileCoolingAndExposing(d, 320, 372), testing::kThreadFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const ExposureResult last = group3::Cm2901Exposure(
      {.line_length = d.line_length(), .min_frame = d.min_frame(), .precise = d.m_precise, .mode = 0},
      ExposureOfRound(kThreadRounds - 1));
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x0600), last.frame_length & 0xFFFF);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
