// The 5440 x 3648 camera of the later board without the I/O block streaming video on the
// grab thread while the caller's thread reads the temperature and switches the cooler on
// and off and another thread changes the exposure. Every frame arrives whole, every call
// answers, and afterwards the camera holds the last exposure set and the cooler state
// last asked.
#include <gtest/gtest.h>

#include <vector>

#include "models/common/family_a8.h"
#include "models/common/cooler_threads_test.h"
#include "models/cooled_b/family_5440.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cooled_b {
namespace {

using testing::ExposureOfRound;
using testing::kThreadRounds;

constexpr uint32_t kW = 256, kH = 240;

struct Sensor5440LaterThreadsTest : ostrel::testing::DriverSimTest<CTb5440Later, Sensor5440LaterRow> {};

TEST_F(Sensor5440LaterThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb5440Later& d = Open(995, "SIM-M11EE", kTB41);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters({0, 0, int32_t(kW), int32_t(kH)});

  std::vector<uint8_t> buffer(kW * kH);
  const int whole = testing::FramesWhileTheCoolerSwitchesAndTheExposureChanges(d, [&] {
    PlbFrame frame;
    frame.data = buffer.data();
    return d.ReadFrame(frame, kW, kH, nullptr) == 1;
  });
  EXPECT_EQ(whole, testing::kThreadFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const cooled_a::A8Exposure last = cooled_a::A8ExposureOf(
      cooled_a::A8Board::kFirst, ExposureOfRound(kThreadRounds - 1), d.line_length(), 0, d.mode0_height());
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x5000), last.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kSensor, 0x000B), last.shutter & 0xFF);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
