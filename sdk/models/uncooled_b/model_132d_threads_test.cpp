// CModel132D with frames streaming on the grab thread while one thread reads the
// thermometer and the monitor value and another changes the speed (the line length the
// exposure divides by) while the caller changes the exposure. Every frame arrives whole,
// every read answers without touching a value it could not read, and afterwards the
// camera holds the frame length of the last exposure over the last line length.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/uncooled_b/model_132d.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_b {
namespace {

constexpr int kRounds = 12;
constexpr int kFrames = 8;
uint32_t ExposureOfRound(int i) {
  return uint32_t(1000 + i * 5000);
}

struct CModel132DThreadsTest : ostrel::testing::DriverSimTest<CModel132D, SeriesRow> {};

TEST_F(CModel132DThreadsTest, FramesArriveWhileReadingsSpeedsAndExposuresInterleave) {
  // The simulated camera does not answer the monitor request.
  AllowUnknownRequests();
  CModel132D& d = Open(223, "SIM-M132D", kCModel132D);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  constexpr uint32_t kW = 128, kH = 32;
  d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(kW), int32_t(kH)}));

  std::atomic<int> whole{0};
  std::vector<uint8_t> buffer(size_t(kW) * kH + 68);
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, kW, kH, nullptr) == 1 && (frame.info.flag & 0x3u) == 0x3u) ++whole;
    }
  });
  std::thread readings = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      int32_t monitor = -7;
      if (FAILED(d.GetPower(&monitor))) {
        EXPECT_EQ(monitor, -7);
      }
      int16_t tenths = -7;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
      EXPECT_EQ(tenths, 248);
    }
  });
  std::thread speeds = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetSpeed(uint16_t(i % 4), true), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    speeds.join();
    readings.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames);
  EXPECT_EQ(d.line_length(), 1580u);  // speed 3 last
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound(kRounds - 1)), S_OK);
  const Exposure132D e = ExposureOf132D(ExposureOfRound(kRounds - 1), 50.0, 1580, kH);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x4000) << 16 |
                cam->Register(camsim::Space::kRegister, 0x6000),
            e.frame);
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
