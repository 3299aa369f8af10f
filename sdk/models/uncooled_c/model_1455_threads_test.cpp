// Camera 1455 while it streams: the grab thread reads frames, one thread changes the
// exposure (as auto exposure does), one reads the sensor temperature, and the caller's
// thread changes the strobe delay and duration. Every frame arrives whole and in sequence,
// every call answers, and afterwards the camera holds the last exposure with the strobe
// counted from its shutter.
#include <gtest/gtest.h>

#include <thread>

#include "models/frame/driver_test_support.h"
#include "models/uncooled_c/model_1455.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_c {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds1455 = 20;
uint32_t ExposureOfRound1455(int i) { return 1000 + uint32_t(i) * 100; }

struct Model1455ThreadsTest : ostrel::testing::DriverSimTest<CModel1455, Row150F> {};

TEST_F(Model1455ThreadsTest, StrobeAndExposureChangeWhileFramesStreamAndTheTemperatureIsRead) {
  CModel1455& d = Open(910, "SIM-M1455", kCModel1455);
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
    for (int i = 0; i < kRounds1455; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound1455(i)), S_OK);
  });
  std::thread thermometer = ClockThread([&] {
    for (int i = 0; i < kRounds1455; ++i) {
      int16_t tenths = 0;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    }
  });
  for (int i = 0; i < kRounds1455; ++i) {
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
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound1455(kRounds1455 - 1)), S_OK);
  const Exposure150F last = ExposureOf1455(ExposureOfRound1455(kRounds1455 - 1), d.line_length(), d.m_precise,
                                           d.vmax_min(), d.trigger_frame_lines());
  EXPECT_EQ(d.shs(), last.shs);
  EXPECT_EQ(d.vmax(), last.vmax);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), last.expo_ticks);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D),
            StrobeDelayTicks1455(false, 10 * (kRounds1455 - 1), last.shs, d.line_length()));
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21),
            StrobeDurationTicks1455(false, 100 + 10 * (kRounds1455 - 1), last.vmax, d.line_length()));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
