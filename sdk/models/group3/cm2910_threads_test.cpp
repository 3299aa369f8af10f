// CM2910 streaming a row window, its half-lines placed by OnGrabPacket on the thread
// that completes USB blocks, while one thread changes the exposure and a second reads
// the temperature: every frame arrives whole and in sequence, every call answers, and
// after both stop the camera holds the last exposure set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/group3/cm2910_driver.h"
#include "win/virtual_clock.h"

namespace ostrel::models::group3 {
namespace {

struct Cm2910ThreadsTest : testing::DriverSimTest<Cm2910Driver, Cm2910Row> {};

// A thread that takes part in the test's virtual clock, so time moves only when it too
// waits.
template <class F>
std::thread ParticipantThread(F body) {
  return std::thread([place = win::ClockParticipant::Reserve(), body]() mutable {
    place.Bind();
    body();
  });
}

TEST_F(Cm2910ThreadsTest, ExposureAndTemperatureWhileFramesArePlaced) {
  constexpr uint32_t kRows = 32;
  Cm2910Driver& d = Open(122, "SIM-M15B6", kCM2910);
  camsim::FrameStream stream(*cam, SmallFrames({kCm2910Width, kRows, camsim::PixelEncoding::kRaw8, 8}));
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect region{0, 0, 512, int32_t(kRows)};
  d.WriteRoiRegisters(region);

  constexpr int kRounds = 20;
  std::atomic<bool> done{false};
  std::vector<uint8_t> buffer(size_t(kCm2910Width) * kRows + kCm2910Footer);
  std::vector<uint32_t> seqs;
  std::thread frames = ParticipantThread([&] {
    while (!done.load()) {
      PlbFrame f;
      f.data = buffer.data();
      f.pixel_format = RAW8;
      f.use_effective = 1;
      f.effective = region;
      if (d.ReadFrame(f, kCm2910Width, kCm2910Height, nullptr) != 1) break;
      seqs.push_back(f.info.seq);
    }
  });
  std::thread exposure = ParticipantThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(1000 + uint32_t(i) * 100), S_OK);
  });
  std::thread temperature = ParticipantThread([&] {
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
  const Cm2910Exposure last = Cm2910ExposureOf(1000 + (kRounds - 1) * 100);
  EXPECT_EQ(Reg(0x1F19) << 16 | Reg(0x1F1A), last.timer);
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), last.io_ticks);
}

}  // namespace
}  // namespace ostrel::models::group3
