// CM2917 streaming mosaic frames, placed block by block as the transfer completes,
// while one thread changes the exposure and another reads the temperature: every frame
// arrives whole, placed and in sequence, every call answers, and afterwards the camera
// holds the last exposure set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/group3/cm2917_driver.h"
#include "models/group3/list_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::group3 {
namespace {

struct Cm2917ThreadsTest : ostrel::testing::DriverSimTest<Cm2917Driver, Cm2917Row> {};

using ostrel::testing::ClockThread;

TEST_F(Cm2917ThreadsTest, ExposureAndTemperatureWhileMosaicsArePlaced) {
  Cm2917Driver& d = Open(136, "SIM-M15BE", kCM2917);
  // Two sensor images per frame, as the lines of a 2560-wide image.
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.frame.geometry.width = 2560;
  settings.frame.geometry.height = 4096;
  settings.pattern_period = 1;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetPrecise(d.PlbGetMaxPrecise()), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);

  constexpr int kRounds = 12;
  std::atomic<bool> done{false};
  std::vector<uint8_t> buffer(std::max<size_t>(Models().at(136)->framesize, size_t(7680) * 2048 + 68));
  std::vector<uint32_t> seqs;
  std::thread frames = ClockThread([&] {
    while (!done.load()) {
      PlbFrame f;
      f.data = buffer.data();
      if (d.ReadFrame(f, 2560, 4096, nullptr) != 1) break;
      seqs.push_back(f.info.seq);
    }
  });
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(1000 + uint32_t(i) * 100), S_OK);
  });
  std::thread temperature = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      int16_t tenths = 0;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    }
  });
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    temperature.join();
    done = true;
    frames.join();
  }

  ASSERT_GE(seqs.size(), 2u);
  for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
  // The last frame's second sensor sits right of the first.
  EXPECT_EQ(buffer[size_t(100) * 7680 + 2560 + 5], camsim::PatternSample(5, 2048 + 100, 0, 0, 8));
  // The last exposure is the one the camera holds.
  const Cm2917Exposure last = Cm2917ExposureOf(
      {.line_length = d.line_length(), .precise = d.m_precise, .io_clock = 50.0}, 1000 + (kRounds - 1) * 100);
  EXPECT_EQ(Reg(0xEC06), testing::PairValue(last.list, 0xEC05, 0xEC06) & 0xFFFF);
}

}  // namespace
}  // namespace ostrel::models::group3
