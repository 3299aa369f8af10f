// Family A7's third board during a long single frame: the grab thread reads the frame
// (and with it the footer correction and the end list) while the caller's thread reads
// the temperature and another thread changes the gain. The frame arrives whole with its
// data start where the footer puts it, and every call answers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "models/common/family_a7.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_a {
namespace {

using ostrel::testing::ClockThread;

struct FamilyA7ThreadsTest : ostrel::testing::DriverSimTest<CTecA7Rev3, A7Rev3Row> {};

TEST_F(FamilyA7ThreadsTest, LongSingleFrameWhileTemperatureAndGainChange) {
  CTecA7Rev3& d = Open(191, "SIM-M11F6", kCTecA7MonoRev3);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect window = d.AlignRoi({0, 0, 240, 240});
  d.WriteRoiRegisters(window);
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  ASSERT_TRUE(d.state().long_mode.load());

  std::vector<uint8_t> buffer(240 * (240 + 20) + 68);
  std::atomic<bool> done{false};
  int32_t read = 0;
  PlbFrame frame;
  std::thread grab = ClockThread([&] {
    frame.data = buffer.data();
    frame.use_effective = 1;
    frame.effective = window;
    read = d.ReadFrame(frame, 4640, 3506, nullptr);
    done = true;
  });
  std::atomic<int> gains{0};
  std::thread gain = ClockThread([&] {
    for (uint16_t g = 100; !done.load() && g < 2000; g += 50) {
      EXPECT_EQ(d.SetExpoGainInternal(g), S_OK);
      gains.fetch_add(1);
    }
  });
  int readings = 0;
  while (!done.load() && readings < 200) {
    int16_t tenths = 0;
    EXPECT_EQ(d.GetTemperature(&tenths), S_OK);
    ++readings;
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    gain.join();
    grab.join();
  }
  EXPECT_EQ(read, 1);
  EXPECT_EQ(frame.data, buffer.data());  // the simulated footer (13) keeps the start
  EXPECT_GT(readings, 0);
  EXPECT_GT(gains.load(), 0);
  EXPECT_EQ(Reg(0x0A00), 0u);  // the end list stopped the trigger
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
