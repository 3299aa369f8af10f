// The 4128 x 2808 camera on the later board with the I/O block streaming video on the
// grab thread while the caller's thread reads the temperature and switches the cooler
// on and off and another thread changes the exposure. Every frame arrives whole, every
// call answers, and afterwards the camera holds the last exposure set and the cooler
// state last asked.
#include <gtest/gtest.h>

#include "models/common/cooler_threads_test.h"
#include "models/common/family_4128_io.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::ExposureOfRound;
using testing::kThreadRounds;

struct Sensor4128IoThreadsTest : ostrel::testing::DriverSimTest<CTb4128Io, Sensor4128IoRow> {};

TEST_F(Sensor4128IoThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb4128Io& d = Open(658, "SIM-M1439", kTB16);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));

  EXPECT_EQ(testing::StreamWhileCoolingAndExposing(d, 256, 128), testing::kThreadFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const Exposure4128 last = ExposureOf4128(ExposureOfRound(kThreadRounds - 1), d.line_length(), 2, 128);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x0600), last.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC10), uint32_t(last.ticks & 0xFFFF));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
