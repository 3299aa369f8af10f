// The 2992 x 3000 monochrome camera on the later board with the I/O block streaming video
// on the grab thread while the caller's thread reads the temperature and switches the
// cooler on and off and another thread changes the exposure. Every frame arrives whole,
// every call answers, and afterwards the camera holds the last exposure set and the
// cooler state last asked.
#include <gtest/gtest.h>

#include "models/common/cooler_threads_test.h"
#include "models/cooled_b/family_2992_io.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::ExposureOfRound;
using testing::kThreadRounds;

struct Sensor2992IoThreadsTest : ostrel::testing::DriverSimTest<CTb2992Io, Sensor2992IoRow> {};

TEST_F(Sensor2992IoThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb2992Io& d = Open(654, "SIM-M141E", kTB14);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 120}));

  EXPECT_EQ(testing::StreamWhileCoolingAndExposing(d, 256, 120), testing::kThreadFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const cooled_c::Exposure2992Io last = cooled_c::ExposureOf2992Io(
      ExposureOfRound(kThreadRounds - 1),
      {.lines = {.line_length = d.line_length(), .window_height = 120, .index = 2}, .version = d.version()});
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x0600), last.lines.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC63), (last.lines.lines + 1) & 0xFFFF);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
