// CModel12FE with frames streaming on the grab thread while one thread reads the monitor
// value and the temperature and another changes the exposure and asks for counts of
// frames. Every frame arrives whole, every read answers without touching a value it
// could not read, and afterwards the camera holds the last exposure written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/uncooled_b/model_12fe.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_b {
namespace {

constexpr int kRounds = 12;
constexpr int kFrames = 8;
uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

struct CModel12FEThreadsTest : ostrel::testing::DriverSimTest<CModel12FE, SeriesRow> {};

TEST_F(CModel12FEThreadsTest, FramesArriveWhileReadingsExposuresAndCountsInterleave) {
  // The simulated camera does not answer the monitor request.
  AllowUnknownRequests();
  CModel12FE& d = Open(227, "SIM-M12FE", kCModel12FE);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  constexpr uint32_t kW = 264, kH = 32;
  d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(kW), int32_t(kH)}));

  std::atomic<int> whole{0};
  std::vector<uint8_t> buffer(size_t(kW) * kH + 2140);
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
      if (FAILED(d.GetTemperature(&tenths))) {
        EXPECT_EQ(tenths, -7);
      }
    }
  });
  std::thread counts = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(kRounds - 1 - i)), S_OK);
      EXPECT_EQ(d.SoftwareTrigger(3), S_OK);
    }
  });
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    counts.join();
    readings.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames);
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound(kRounds - 1)), S_OK);
  const Exposure12FE e = ExposureOf12FE(ExposureOfRound(kRounds - 1), 45.0, d.extension());
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x7C00) << 16 | cam->Register(camsim::Space::kRegister, 0x7600),
            e.lines);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x7400), 3u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
