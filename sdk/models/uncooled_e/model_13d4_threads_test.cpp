// Camera 13D4 while it streams: the grab thread reads frames, one thread changes the
// exposure (as auto exposure does), one reads the sensor temperature, and the caller's
// thread changes the strobe pre-delay and delay. Every frame arrives whole and in
// sequence, every call answers, and afterwards the camera holds the last exposure with
// the strobe counted from its shutter and frame.
#include <gtest/gtest.h>

#include <thread>

#include "models/frame/driver_test_support.h"
#include "models/uncooled_c/model_1455.h"
#include "models/uncooled_d/model_1479.h"
#include "models/uncooled_e/model_13d4.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_e {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds13d4 = 20;
uint32_t ExposureOfRound13d4(int i) { return 1000 + uint32_t(i) * 100; }

struct Model13d4ThreadsTest : ostrel::testing::DriverSimTest<CPid13D4, Row13d4> {};

TEST_F(Model13d4ThreadsTest, StrobeAndExposureChangeWhileFramesStreamAndTheTemperatureIsRead) {
  CPid13D4& d = Open(588, "SIM-M13D4", kRow13d4);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 256}));
  ostrel::testing::FrameReaderThread frames(d, 512, 256, 68);
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds13d4; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound13d4(i)), S_OK);
  });
  std::thread thermometer = ClockThread([&] {
    for (int i = 0; i < kRounds13d4; ++i) {
      int16_t tenths = 0;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    }
  });
  for (int i = 0; i < kRounds13d4; ++i) {
    EXPECT_EQ(d.SetStrobeDelayTime(10 * i), S_OK);
    EXPECT_EQ(d.SetStrobeDuration(100 + 10 * i), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    thermometer.join();
    frames.StopExpectingFramesInSequence();
  }
  // The last exposure with the last strobe times, as one more exposure writes them.
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound13d4(kRounds13d4 - 1)), S_OK);
  const uncooled_c::Exposure150F last = uncooled_c::ExposureOf1455(
      ExposureOfRound13d4(kRounds13d4 - 1), d.line_length(), d.m_precise, d.min_frame(), d.trigger_frame_lines());
  EXPECT_EQ(d.shs(), last.shs);
  EXPECT_EQ(d.vmax(), last.vmax);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), last.expo_ticks);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D),
            uncooled_d::StrobePreDelayTicks1479(10 * (kRounds13d4 - 1), false, d.line_length(), last.shs));
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21),
            uncooled_d::StrobeDelayTicks1479(100 + 10 * (kRounds13d4 - 1), false, d.line_length(), last.vmax));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_e
