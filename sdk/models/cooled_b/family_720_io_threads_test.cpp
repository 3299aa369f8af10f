// The 800 x 620 camera of the first board with the I/O block (TB02) streaming a region on
// the grab thread while the caller's thread reads the temperature and switches the
// cooler on and off and another thread changes the exposure. Every frame arrives whole,
// every call answers, and afterwards the camera holds the last exposure set and the
// cooler state last asked.
#include <gtest/gtest.h>

#include "models/common/cooler_threads_test.h"
#include "models/cooled_b/family_720_io.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::ExposureOfRound;
using testing::kThreadRounds;

struct Sensor720IoThreadsTest : ostrel::testing::DriverSimTest<CTb720Io, Sensor720IoRow> {};

TEST_F(Sensor720IoThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb720Io& d = Open(259, "SIM-M139F", kTB02);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 100;
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.WriteRoiRegisters({0, 0, 256, 32});

  EXPECT_EQ(testing::StreamWhileCoolingAndExposing(d, 256, 32), testing::kThreadFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const Exposure720Io last = ExposureOf720Io(kTB02, ExposureOfRound(kThreadRounds - 1),
                                             {.line_length = d.line_length(), .frame_min = d.frame_length_min(),
                                              .window_height = 32, .precise = 100});
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC06), last.ticks & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x1002) >> 8, 0x34u);  // the hold released last
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
