// Camera 1501 streaming on the grab thread while another thread alternates short and long
// exposures (the long ones lengthen the line) and the caller's thread changes the speed
// level. Every frame arrives whole, every call answers, and after one more short exposure
// the sensor, the driver's line length and the speed's line length agree.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/plbase/frame_step.h"
#include "models/cmos_a/model_1501.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cmos_a {
namespace {

constexpr int kRounds1501 = 12;
constexpr int kFrames1501 = 8;
uint32_t ExposureOfRound1501(int i) { return i % 2 == 0 ? 10000u : 3000000u; }

struct Model1501ThreadsTest : ostrel::testing::DriverSimTest<CModel1501, FrameRow> {};

TEST_F(Model1501ThreadsTest, FramesArriveWhileTheExposureAndTheSpeedChangeTheLineLength) {
  CModel1501& d = Open(690, "SIM-M1501", RowCModel1501());
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 320, 372}));
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));

  std::vector<uint8_t> buffer(320 * 372 + 60);
  std::atomic<int> whole{0};
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames1501; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, 320, 372, nullptr) == 1) ++whole;
    }
  });
  std::thread exposure = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds1501; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound1501(i)), S_OK);
  });
  for (int i = 0; i < kRounds1501; ++i) EXPECT_EQ(d.SetSpeedInternal(uint16_t(i % 3), true), S_OK);
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames1501);

  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const uint32_t level2 = LineLengthOf1501(2, true, 1, false);  // the last level set
  EXPECT_EQ(d.base_line(), level2);
  EXPECT_EQ(d.line_length(), level2);
  EXPECT_EQ(I2c(0x0342), level2);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
