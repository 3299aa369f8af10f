// The monochrome 9568 x 6380 camera streaming video on the grab thread while the caller's
// thread reads the sensor temperature and the chamber's humidity and temperature and
// another thread changes the exposure. Every frame arrives whole, every read answers the
// camera's values, and afterwards the camera holds the last exposure set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "models/cooled_d/large_9568.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_d {
namespace {

constexpr int kRounds = 12;
constexpr int kFrames = 8;
uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

struct Large9568ThreadsTest : ostrel::testing::DriverSimTest<CCooledD12, Sensor9568Row> {};

TEST_F(Large9568ThreadsTest, FramesArriveWhileTheThermometersAreReadAndTheExposureChanges) {
  CCooledD12& d = Open(835, "SIM-M12EA", kD13);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(3), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  constexpr uint32_t kW = 256, kH = 128;
  d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(kW), int32_t(kH)}));

  std::atomic<int> whole{0};
  std::vector<uint8_t> buffer(size_t(kW) * kH + 68);
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, kW, kH, nullptr) == 1 && (frame.info.flag & 3u) == 3u) ++whole;
    }
  });
  std::thread exposure = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    int32_t ht = 0;
    EXPECT_EQ(d.GetChamberHT(&ht), S_OK);
    EXPECT_EQ(ht, 0x01F4FF9C);  // -10.0 degC at 50.0 %
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames);
  const SecondMapExposure last = ExposureOf9568(
      ExposureOfRound(kRounds - 1), {.line_length = d.line_length(), .window_height = kH, .index = 3});
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x5000), last.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC06), uint32_t(last.ticks & 0xFFFF));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_d
