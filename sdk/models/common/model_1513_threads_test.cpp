// The 3200 x 2200 camera (CModel1513) while it streams: the grab thread reads frames, one
// thread changes the exposure (as auto exposure does), and the caller's thread changes the
// strobe delay and duration and the frames per trigger. Every frame arrives whole and in
// sequence, every call answers, and afterwards the camera holds the last exposure and the
// last strobe times set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/common/model_1513.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_c {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds = 20;
uint32_t ExposureOfRound(int i) { return 1000 + uint32_t(i) * 100; }

struct Model1513ThreadsTest : ostrel::testing::DriverSimTest<CModel1513, Row1513> {};

TEST_F(Model1513ThreadsTest, StrobeAndTriggerChangeWhileTheExposureChangesAndFramesStream) {
  CModel1513& d = Open(474, "SIM-M1513", kCUc07);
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
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(d.SetStrobeDelayTime(10 * i), S_OK);
    EXPECT_EQ(d.SetStrobeDuration(100 + 10 * i), S_OK);
    EXPECT_EQ(d.SoftwareTrigger(uint16_t(1 + i % 3)), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    done = true;
    frames.join();
  }
  ASSERT_GE(seqs.size(), 2u);
  for (size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
  // The last exposure with the last strobe times, as one more exposure writes them.
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound(kRounds - 1)), S_OK);
  const Exposure1513 last = ExposureOf1513(
      kCUc07, {ExposureOfRound(kRounds - 1), d.line_length(), d.m_precise, d.min_frame(), d.window_height(), 0});
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), last.engine.exposure_ticks);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D),
            StrobeDelayTicks1513(false, last.shutter, d.line_length(), 10 * (kRounds - 1)));
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21),
            StrobeDurationTicks1513(false, last.frame, d.line_length(), 100 + 10 * (kRounds - 1)));
  EXPECT_EQ(Reg(0xEC03), uint32_t(1 + (kRounds - 1) % 3));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
