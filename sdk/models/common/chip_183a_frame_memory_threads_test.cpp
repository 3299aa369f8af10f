// The frame-memory camera (Ua01) streaming a region on the grab thread while the caller's
// thread drives the focus motor and reads the frame-rate bounds and another thread
// changes the exposure. Every frame arrives whole with its sequence number and time
// stamp, every call answers, and afterwards the camera holds the last exposure set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/common/chip_183a_frame_memory.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_a {
namespace {

constexpr uint32_t kW = 256, kH = 32;
constexpr int kRounds = 12, kFrames = 8;
uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

struct Chip183aMemoryThreadsTest : ostrel::testing::DriverSimTest<CUa01, Row183aMemory> {};

TEST_F(Chip183aMemoryThreadsTest, FramesArriveWhileTheFocusMovesAndTheExposureChanges) {
  CUa01& d = Open(275, "SIM-M14FB", kUa01);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters({0, 0, int32_t(kW), int32_t(kH)});

  std::atomic<int> whole{0};
  std::thread grab = ostrel::testing::ClockThread([&] {
    std::vector<uint8_t> buffer(kW * kH + 68);
    for (int i = 0; i < kFrames; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, kW, kH, nullptr) == 1 && (frame.info.flag & 3u) == 3u) ++whole;
    }
  });
  std::thread exposure = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(d.SetFocusPos(i % 3), S_OK);
    EXPECT_GT(d.GetMaxFrameRate(), d.GetMinFrameRate());
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames);
  const Exposure183aMemory last = ExposureOf183aMemory(ExposureOfRound(kRounds - 1),
                                                       {d.line_length(), d.frame_length_min(), d.m_precise, 0});
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0x5000), last.numbers.frame & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC06), last.numbers.ticks & 0xFFFF);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
