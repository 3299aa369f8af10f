// The 6224 x 4168 camera on the later board without the I/O block streaming video on the
// grab thread while the caller's thread reads the temperature and switches the cooler
// on and off and another thread changes the exposure. Every frame arrives whole, every
// call answers, and afterwards the camera holds the last exposure set and the cooler
// state last asked.
#include <gtest/gtest.h>

#include "models/cooled_b/family_6224.h"
#include "models/common/cooler_threads_test.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::ExposureOfRound;
using testing::kThreadRounds;

struct Sensor6224ThreadsTest : ostrel::testing::DriverSimTest<CTb6224, Sensor6224Row> {};

TEST_F(Sensor6224ThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb6224& d = Open(849, "SIM-M12C1", kTB26);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));

  EXPECT_EQ(testing::StreamWhileCoolingAndExposing(d, 256, 128), testing::kThreadFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const Exposure6224NoIo last = ExposureOf6224NoIo(ExposureOfRound(kThreadRounds - 1), d.line_length(), 128, 2, false);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x5000), last.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x4600), uint32_t(last.long_count & 0xFFFF));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
