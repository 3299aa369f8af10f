// The 0x230B camera with the focus motor (Ua18) streaming on the grab thread while a
// caller's thread moves the focus and reads it and the board thermometer, and another
// thread changes the exposure. Every frame arrives whole with its counter, every call
// answers, and afterwards the camera holds the last exposure set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/common/chip_230b_i2c.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds = 12;
uint32_t ExposureOfRound(int i) { return uint32_t(1000 + 500 * i); }

struct Chip230bThreadsTest : ostrel::testing::DriverSimTest<CUa18, Row230bI2c> {};

TEST_F(Chip230bThreadsTest, FramesStreamWhileFocusTemperatureAndExposureChange) {
  CUa18& d = Open(309, "SIM-M136E", kUa18);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 368, 320}));

  std::vector<uint8_t> buffer(368 * 320 + 68);
  std::atomic<int> whole{0};
  std::vector<uint32_t> counters;
  std::thread grab = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, 368, 320, nullptr) == 1 && (frame.info.flag & 3u) == 3u) {
        ++whole;
        counters.push_back(frame.info.seq);
      }
    }
  });
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(d.SetFocusPos(i * 100), S_OK);
    int32_t position = -1;
    EXPECT_EQ(d.GetFocusPos(&position), S_OK);
    EXPECT_EQ(position, 50);  // the simulated motor reports where it stands
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kRounds);
  for (size_t i = 1; i < counters.size(); ++i) EXPECT_GT(counters[i], counters[i - 1]);
  const ShutterTiming last = Exposure230bI2c(ExposureOfRound(kRounds - 1), d.line_length(), 0, 320);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), last.frame);
  d.StopCamera();
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
