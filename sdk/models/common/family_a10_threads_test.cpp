// The fourth-revision 6224 x 4168 camera in trigger mode: a single frame of 6 s runs its
// long sequence and is read on the grab thread while a caller's thread reads the
// temperature and another changes the gain. The frame arrives whole, every call answers,
// and afterwards the camera holds the last gain set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/common/family_a10.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_a {
namespace {

using ostrel::testing::ClockThread;

constexpr int kRounds = 20;
uint16_t GainOfRound(int i) {
  return uint16_t(100 + i * 50);
}

struct CooledA10ThreadsTest : ostrel::testing::DriverSimTest<CTecThreeReadout, ThreeReadoutRow> {};

TEST_F(CooledA10ThreadsTest, ALongSingleFrameArrivesWhileTheCallerReadsAndSets) {
  CTecThreeReadout& d = Open(213, "SIM-M1428", kCTecA10MonoRev4);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  d.WriteRoiRegisters({0, 0, 320, 192});
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);

  std::vector<uint8_t> buffer(320 * 192 + 68);
  PlbFrame frame;
  std::atomic<int> got{0};
  std::thread grab = ClockThread([&] {
    frame.data = buffer.data();
    got = d.ReadFrame(frame, 320, 192, nullptr);
  });
  std::thread gain = ClockThread([&] {
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(d.SetExpoGainInternal(GainOfRound(i)), S_OK);
  });
  for (int i = 0; i < kRounds; ++i) {
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    gain.join();
    grab.join();
  }
  EXPECT_EQ(got.load(), 1);
  EXPECT_EQ(frame.info.flag & 3u, 3u);
  // The camera holds the last gain set.
  const HwList last = A10GainList(GainOfRound(kRounds - 1), d.PlbGetCG() != 0);
  uint32_t code_low = 0xFFFF;  // sensor 0x0030, the code's low byte, as last written
  for (const camsim::Op& op : cam->trace().Since(0, camsim::OpKind::kRegisterWrite)) {
    if (op.address == 0x1000 && (op.value >> 8) == 0x30) code_low = op.value;
  }
  EXPECT_EQ(code_low, last.triples()[0].value);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
