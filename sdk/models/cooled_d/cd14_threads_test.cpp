// The Cd14 camera streaming video on the grab thread while the caller's thread reads the
// sensor temperature, the two humidity and temperature sensors and the cooler drive, and
// another thread changes the exposure and the sequencer's steps. Every frame arrives
// whole with its statistics flags, every read answers the camera's values, and
// afterwards the camera holds the last exposure and step set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "models/cooled_d/cd14.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_d {
namespace {

constexpr int kRounds = 12;
constexpr int kFrames = 8;
uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

struct Cd14ThreadsTest : ostrel::testing::DriverSimTest<CCd14, RowCd14> {};

TEST_F(Cd14ThreadsTest, FramesArriveWhileTheSensorsAreReadAndTheExposureAndSequencerChange) {
  CCd14& d = Open(853, "SIM-M138C", kCd14);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(5), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  constexpr uint32_t kW = 256, kH = 128;
  d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(kW), int32_t(kH)}));

  std::atomic<int> whole{0};
  std::vector<uint8_t> buffer(size_t(kW) * kH + 196);
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, kW, kH, nullptr) == 1 && (frame.info.flag & 0x3Fu) == 0x3Fu && frame.info.mean == -1) {
        ++whole;
      }
    }
  });
  std::thread settings_thread = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
      EXPECT_EQ(d.SetSequencerExpoTime(uint32_t(1 + i % 3), ExposureOfRound(i)), S_OK);
      EXPECT_EQ(d.SetSequencerGain(uint32_t(1 + i % 3), uint32_t(100 + 10 * i)), S_OK);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    int32_t ht = 0;
    EXPECT_EQ(d.GetChamberHT(&ht), S_OK);
    EXPECT_EQ(ht, int32_t(41u << 16 | 0xFFCCu));  // -5.2 degC at 41 %
    EXPECT_EQ(d.GetEnvHT(&ht), S_OK);
    EXPECT_EQ(ht, int32_t(55u << 16 | 235u));  // 23.5 degC at 55 %
    EXPECT_GE(d.GetTecVoltage(), 0);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    settings_thread.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames);
  const ExposureCd14 last = ExposureOfCd14(ExposureOfRound(kRounds - 1), d.line_length(), kH, 5, d.PlbIsLowNoise());
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x5000), last.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC09), uint32_t(last.ticks & 0xFFFF));
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC76), 100u + 10u * (kRounds - 1));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_d
