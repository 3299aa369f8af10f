// The 6224 x 4168 camera on the later board without the I/O block streaming video on the
// grab thread while the caller's thread reads the temperature and switches the cooler
// on and off and another thread changes the exposure. Every frame arrives whole, every
// call answers, and afterwards the camera holds the last exposure set and the cooler
// state last asked.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/cooled_b/family_6224.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds = 12;
constexpr int kFrames = 8;
uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

struct Sensor6224ThreadsTest : ostrel::testing::DriverSimTest<CTb6224, Sensor6224Row> {};

TEST_F(Sensor6224ThreadsTest, FramesArriveWhileTheCoolerSwitchesAndTheExposureChanges) {
  CTb6224& d = Open(849, "SIM-M12C1", kTB26);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));

  std::vector<uint8_t> buffer(256 * 128 + 68);
  std::atomic<int> whole{0};
  std::thread grab = ClockThread([&] {
    for (int i = 0; i < kFrames; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, 256, 128, nullptr) == 1 && (frame.info.flag & 3u) == 3u) ++whole;
    }
  });
  std::thread exposure = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(d.SetTecEnable(i % 2 == 0 ? 1 : 0), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames);
  EXPECT_EQ(d.cooler_flag(), 0);  // the last round switched it off
  const Exposure6224NoIo last = ExposureOf6224NoIo(ExposureOfRound(kRounds - 1), d.line_length(), 128, 2, false);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x5000), last.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x4600), uint32_t(last.long_count & 0xFFFF));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
