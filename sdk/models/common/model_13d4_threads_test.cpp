// Camera 13D4 while it streams (strobe_threads_scenario.h): exposure, temperature and the
// strobe pre-delay and delay change from three threads while the grab thread reads frames.
// Afterwards the camera holds the last exposure with the strobe counted from its shutter
// and frame.
#include <gtest/gtest.h>

#include "models/frame/driver_test_support.h"
#include "models/common/model_1455.h"
#include "models/common/strobe_threads_scenario.h"
#include "models/common/model_1479.h"
#include "models/common/model_13d4.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_c::CModel1455;
using uncooled_c::Row1455;

using namespace uncooled_c::testing;

struct Model13d4ThreadsTest : ostrel::testing::DriverSimTest<CModel1455, Row1455> {};

TEST_F(Model13d4ThreadsTest, StrobeAndExposureChangeWhileFramesStreamAndTheTemperatureIsRead) {
  CModel1455& d = Open(588, "SIM-M13D4", kRow13d4);
  StreamWhileStrobeExposureAndTemperatureChange(d, *cam);
  // The last exposure with the last strobe times, as one more exposure writes them.
  const int last_round = kStrobeRounds - 1;
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfStrobeRound(last_round)), S_OK);
  const uncooled_c::Exposure150F last = uncooled_c::ExposureOf1455(ExposureOfStrobeRound(last_round), d.line_length(),
                                                                   d.m_precise, d.vmax_min(), d.trigger_frame_lines());
  EXPECT_EQ(d.shs(), last.shs);
  EXPECT_EQ(d.vmax(), last.vmax);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), last.expo_ticks);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D),
            uncooled_d::StrobePreDelayTicks1479(StrobeDelayOfRound(last_round), false, d.line_length(), last.shs));
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21),
            uncooled_d::StrobeDelayTicks1479(StrobeDurationOfRound(last_round), false, d.line_length(), last.vmax));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_e
