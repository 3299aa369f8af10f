// CM2901 streaming while one thread changes the exposure and the strobe delay and a
// second reads the temperature: every frame arrives whole and in sequence, every
// call answers, and after both stop the camera holds the last values set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/common/cm2901_driver.h"
#include "win/virtual_clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using camsim::Space;

struct Cm2901ThreadsTest : testing::DriverSimTest<Cm2901Driver, Cm2901Row> {};

using ostrel::testing::ClockThread;

TEST_F(Cm2901ThreadsTest, ExposureStrobeAndTemperatureWhileStreaming) {
  Cm2901Driver& d = Open(100, "SIM-M15B8", kCM2901);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.WriteRoiRegisters({0, 0, 320, 200});

  constexpr int kRounds = 30;
  std::atomic<bool> done{false};
  std::vector<uint8_t> buffer(320 * 200 + 68);
  std::vector<uint32_t> seqs;
  std::thread frames = ClockThread([&] {
    while (!done.load()) {
      PlbFrame f;
      f.data = buffer.data();
      if (d.ReadFrame(f, 320, 200, nullptr) != 1) break;
      seqs.push_back(f.info.seq);
    }
  });
  std::thread settings_thread = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_EQ(d.SetExpoTimeInternal(1000 + uint32_t(i) * 100), S_OK);
      EXPECT_EQ(d.IoControl(0, 36, 10 + i, nullptr), S_OK);  // strobe delay, microseconds
    }
  });
  std::thread temperature = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      int16_t tenths = 0;
      EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    }
  });
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    settings_thread.join();
    temperature.join();
    done = true;
    frames.join();
  }

  ASSERT_GE(seqs.size(), 2u);
  for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
  // The last exposure and strobe delay are the ones the camera holds.
  const ExposureResult last =
      Cm2901Exposure({d.line_length(), d.min_frame(), d.m_precise, 1}, 1000 + (kRounds - 1) * 100);
  EXPECT_EQ(Reg(0xEC10), last.ticks & 0xFFFF);
  EXPECT_EQ(Reg(0xEC1D), uint32_t((10 + kRounds - 1) * 24) & 0xFFFF);
}

}  // namespace
}  // namespace ostrel::models::group3
