// Camera 14FF in software-trigger mode: the grab thread reads frames (waiting without a
// limit) while the caller's thread triggers them one at a time and another thread changes
// the exposure and the gain. Every read answers a whole frame, every call answers, and the
// camera holds the last exposure for the line length the speed left.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/plbase/frame_step.h"
#include "models/cmos_a/model_14ff.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cmos_a {
namespace {

constexpr int kFrames14FF = 6;
constexpr int kRounds14FF = 10;
uint32_t ExposureOfRound14FF(int i) { return uint32_t(2000 + i * 700); }

struct Model14FFThreadsTest : ostrel::testing::DriverSimTest<CModel14FF, Row14FF> {};

TEST_F(Model14FFThreadsTest, FramesArriveWhileTheCallerTriggersAndTheExposureChanges) {
  CModel14FF& d = Open(460, "SIM-M14FF", RowCModel14FF());
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 16, 16}));
  camsim::FrameStream stream(*cam, SmallFrames({368, 304, camsim::PixelEncoding::kRaw8, 8}));

  std::vector<uint8_t> buffer(size_t(368) * 304);
  std::atomic<int> whole{0};
  std::atomic<bool> done{false};
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames14FF; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, 368, 304, nullptr) == 1) ++whole;
    }
    done = true;
  });
  std::thread settings = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds14FF; ++i) {
      EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound14FF(i)), S_OK);
      EXPECT_EQ(d.SetExpoGainInternal(uint16_t(100 + 10 * i)), S_OK);
    }
  });
  // One trigger every 40 ms until the grab thread has its frames.
  while (!done.load()) {
    EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
    win::SleepMs(40);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    settings.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames14FF);
  const Exposure14FF last = Exposure14FFOf(ExposureOfRound14FF(kRounds14FF - 1), d.line_length(), 304);
  EXPECT_EQ(Fpga(0x5000), last.frame & 0xFFFF);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
