// Oc25 in software trigger mode with frames streaming on the grab thread while one
// thread triggers counts of frames and re-sequences the steps, and another changes the
// exposure. Every frame arrives whole, and afterwards the camera holds the last
// exposure and the last step written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/common/io_line_isp.h"
#include "win/virtual_clock.h"

namespace ostrel::models::onboard_isp {
namespace {

constexpr int kRounds = 12;
constexpr int kFrames = 8;
uint32_t ExposureOfRound(int i) { return uint32_t(1000 + i * 500); }

struct IoLineIspThreadsTest : ostrel::testing::DriverSimTest<COcIoLine, RowIoLineIsp> {};

TEST_F(IoLineIspThreadsTest, FramesArriveWhileTriggeredResequencedAndTheExposureChanges) {
  COcIoLine& d = Open(380, "SIM-M14B4", kOc25);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  constexpr uint32_t kW = 256, kH = 128;
  d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(kW), int32_t(kH)}));
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);

  std::atomic<int> whole{0};
  std::vector<uint8_t> buffer(size_t(kW) * kH + 68);
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, kW, kH, nullptr) == 1 && (frame.info.flag & 0x3u) == 0x3u) ++whole;
    }
  });
  std::thread trigger = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_EQ(d.SoftwareTrigger(5), S_OK);
      EXPECT_EQ(d.SetSequencerMode(1), S_OK);
      EXPECT_EQ(d.SetSequencerExpoTime(uint32_t(1 + i % 3), ExposureOfRound(i)), S_OK);
      EXPECT_EQ(d.SetSequencerGain(uint32_t(1 + i % 3), uint32_t(100 + 10 * i)), S_OK);
      EXPECT_EQ(d.SetSequencerMode(0), S_OK);
    }
  });
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    trigger.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames);
  // Every round switched the sequencer on and off again; it ends off, the ordinary
  // exposure's step 0 selected.
  size_t on = 0, off = 0;
  for (const camsim::Op& op : cam->trace().Since(0, camsim::OpKind::kRegisterWrite)) {
    if (op.address == 0xEC50) (op.value == 1 ? on : off) += 1;
  }
  EXPECT_EQ(on, size_t(kRounds));
  EXPECT_GE(off, size_t(kRounds));
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC50), 0u);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC52), 0u);
  // The last exposure set holds once the sequencer's re-apply has run too.
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound(kRounds - 1)), S_OK);
  const uncooled_a::Exposure541aInputs in{ExposureOfRound(kRounds - 1), d.line_length(), d.m_precise, d.min_frame(),
                                          d.window_width(), d.window_height(), d.index(), true};
  const uint64_t ticks = uncooled_a::Exposure541a(kOc25, in).ticks;
  EXPECT_EQ(uint64_t(cam->Register(camsim::Space::kRegister, 0xEC05)) << 16 |
                cam->Register(camsim::Space::kRegister, 0xEC06),
            ticks);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::onboard_isp
