// The first-board 1600 x 1100 camera streaming video on the grab thread while the
// caller's thread reads the temperature and switches the cooler on and off and another
// thread changes the exposure. Every frame arrives whole, every call answers, and
// afterwards the camera holds the last exposure set and the cooler state last asked.
#include <gtest/gtest.h>

#include <vector>

#include "models/common/cooler_threads_test.h"
#include "models/common/family_1600_first.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::ExposureOfRound;
using testing::kThreadRounds;

struct Sensor1600ThreadsTest : ostrel::testing::DriverSimTest<CTb1600First, Sensor1600Row> {};

TEST_F(Sensor1600ThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb1600First& d = Open(261, "SIM-M147B", kTB03);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 100;
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  d.WriteRoiRegisters({0, 0, 256, 32});

  std::vector<uint8_t> buffer(256 * 32 + 68);
  const int whole = testing::FramesWhileTheCoolerSwitchesAndTheExposureChanges(d, [&] {
    PlbFrame frame;
    frame.data = buffer.data();
    return d.ReadFrame(frame, 256, 32, nullptr) == 1 && (frame.info.flag & 3u) == 3u;
  });
  EXPECT_EQ(whole, testing::kThreadFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const Exposure1600 last = ExposureOf1600(ExposureOfRound(kThreadRounds - 1),
                                           {.line_length = d.line_length(), .frame_min = d.frame_length_min(),
                                            .window_height = 32, .precise = 100});
  EXPECT_EQ(d.shutter_lines(), last.shutter);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC06), last.ticks & 0xFFFF);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
