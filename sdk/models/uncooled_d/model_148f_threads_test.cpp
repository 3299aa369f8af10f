// Camera 148F while it streams: the grab thread reads frames, one thread changes the
// exposure (as auto exposure does) and reads the sensor's temperature, and the caller's
// thread changes the strobe delay and duration. Every frame arrives whole and in
// sequence, every call answers, and afterwards the camera holds the last exposure with
// the last strobe times.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/uncooled_d/model_148f.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_d {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds148F = 20;
uint32_t ExposureOfRound148F(int i) { return 1000 + uint32_t(i) * 100; }

struct Model148FThreadsTest : ostrel::testing::DriverSimTest<CPid148F, Row148F> {};

TEST_F(Model148FThreadsTest, StrobeAndExposureChangeWhileFramesStreamAndTheTemperatureIsRead) {
  CPid148F& d = Open(546, "SIM-M148F", kCUd12);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 256}));
  std::atomic<bool> done{false};
  std::vector<uint8_t> buffer(512 * 256 + 68);
  std::vector<uint32_t> seqs;
  std::thread frames = ClockThread([&] {
    while (!done.load() || seqs.size() < 3) {
      PlbFrame f;
      f.data = buffer.data();
      if (d.ReadFrame(f, 512, 256, nullptr) != 1) break;
      seqs.push_back(f.info.seq);
    }
  });
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds148F; ++i) {
      EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound148F(i)), S_OK);
      int16_t tenths = 0;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    }
  });
  for (int i = 0; i < kRounds148F; ++i) {
    EXPECT_EQ(d.SetStrobeDelayTime(10 * i), S_OK);
    EXPECT_EQ(d.SetStrobeDuration(100 + 10 * i), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    done = true;
    frames.join();
  }
  ASSERT_GE(seqs.size(), 2u);
  for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound148F(kRounds148F - 1)), S_OK);
  const Exposure148F last = ExposureOf148F({.time_us = ExposureOfRound148F(kRounds148F - 1),
                                            .line_length = d.line_length(),
                                            .precise = d.m_precise,
                                            .vmax_min = d.vmax_min(),
                                            .window_h = d.window_height(),
                                            .wait_lines = kCUd12.wait_lines,
                                            .strobe_delay = 10 * (kRounds148F - 1),
                                            .strobe_duration = 100 + 10 * (kRounds148F - 1)});
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), last.expo_ticks);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), last.delay_ticks);
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21), last.duration_ticks);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_d
