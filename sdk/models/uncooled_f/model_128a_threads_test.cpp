// Camera 128A streaming video on the grab thread while another thread changes the exposure
// and the caller's thread sets the strobe delay and pre-delay. Every frame arrives whole,
// every call answers, and afterwards the camera holds the last exposure with both strobe
// counts counted against its frame timing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/plbase/frame_step.h"
#include "models/frame/driver_test_support.h"
#include "models/uncooled_f/port_sensor_model.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_f {
namespace {

constexpr int kRounds128A = 12;
constexpr int kFrames128A = 8;
uint32_t ExposureOfRound128A(int i) { return uint32_t(1000 + i * 500); }

struct Model128AThreadsTest : ostrel::testing::DriverSimTest<CPortSensorModel, PortSensorRow> {};

TEST_F(Model128AThreadsTest, FramesArriveWhileTheStrobeAndTheExposureChange) {
  CPortSensorModel& d = Open(916, "SIM-M128A", RowCPid128A());
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_precise = 100;
  d.WriteRoiRegisters({0, 0, 256, 32});
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));

  std::vector<uint8_t> buffer(256 * 32 + 68);
  std::atomic<int> whole{0};
  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kFrames128A; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      if (d.ReadFrame(frame, 256, 32, nullptr) == 1 && (frame.info.flag & 3u) == 3u) ++whole;
    }
  });
  std::thread exposure = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRounds128A; ++i) EXPECT_EQ(d.SetExpoTimeInternal(ExposureOfRound128A(i)), S_OK);
  });
  for (int i = 0; i < kRounds128A; ++i) {
    d.m_strobe_mode = i % 2 == 0;
    EXPECT_EQ(d.SetStrobeDelayTime(100 + i), S_OK);
  }
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    exposure.join();
    grab.join();
  }
  EXPECT_EQ(whole.load(), kFrames128A);

  // The last strobe (mode 0: a pre-delay of 111 us) repeated by the last exposure.
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfRound128A(kRounds128A - 1)), S_OK);
  const Exposure128A last = ExposureOf128A({ExposureOfRound128A(kRounds128A - 1), d.line_length(), d.m_precise,
                                            d.min_frame(), 32, RowCPid128A().wait_divisor});
  EXPECT_EQ(d.shutter_line(), last.shutter);
  EXPECT_EQ(d.frame_length(), last.frame);
  const StrobeTimingF t{.shutter = last.shutter, .frame = last.frame, .line_length = d.line_length()};
  const uint32_t pre = StrobePreDelayTicksF(111, t);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC1D), pre & 0xFFFF);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC1C), pre >> 16);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC21), 0u);
  EXPECT_EQ(cam->Register(camsim::Space::kRegister, 0xEC06), last.exposure & 0xFFFF);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_f
