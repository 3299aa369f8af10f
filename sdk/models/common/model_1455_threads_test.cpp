// Camera 1455 while it streams (strobe_threads_scenario.h): exposure, temperature and the
// strobe delay and duration change from three threads while the grab thread reads frames.
// Afterwards the camera holds the last exposure with the strobe counted from its shutter.
#include <gtest/gtest.h>

#include "models/frame/driver_test_support.h"
#include "models/common/model_1455.h"
#include "models/common/strobe_threads_scenario.h"

namespace ostrel::models::uncooled_c {
namespace {

using namespace uncooled_c::testing;

struct Model1455ThreadsTest : ostrel::testing::DriverSimTest<CModel1455, Row1455> {};

TEST_F(Model1455ThreadsTest, StrobeAndExposureChangeWhileFramesStreamAndTheTemperatureIsRead) {
  CModel1455& d = Open(910, "SIM-M1455", kCModel1455);
  StreamWhileStrobeExposureAndTemperatureChange(d, *cam);
  // The last exposure with the last strobe times, as one more exposure writes them.
  const int last_round = kStrobeRounds - 1;
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfStrobeRound(last_round)), S_OK);
  const Exposure150F last = ExposureOf1455(ExposureOfStrobeRound(last_round), d.line_length(), d.m_precise,
                                           d.vmax_min(), d.trigger_frame_lines());
  EXPECT_EQ(d.shs(), last.shs);
  EXPECT_EQ(d.vmax(), last.vmax);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), last.expo_ticks);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D),
            StrobeDelayTicks1455(false, StrobeDelayOfRound(last_round), last.shs, d.line_length()));
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21),
            StrobeDurationTicks1455(false, StrobeDurationOfRound(last_round), last.vmax, d.line_length()));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
