// Camera 1361 while it streams (strobe_threads_scenario.h): exposure, temperature and the
// strobe delay and duration change from three threads while the grab thread reads frames.
// Afterwards the camera holds the last exposure with the strobe pairs counted from its
// shutter line and frame, from the times the strobe slots kept.
#include <gtest/gtest.h>

#include "models/frame/driver_test_support.h"
#include "models/common/strobe_threads_scenario.h"
#include "models/uncooled_e/model_1361.h"

namespace ostrel::models::uncooled_e {
namespace {

using namespace uncooled_c::testing;

struct Model1361ThreadsTest : ostrel::testing::DriverSimTest<uncooled_d::CPid1359, uncooled_d::Row1359> {};

TEST_F(Model1361ThreadsTest, StrobeAndExposureChangeWhileFramesStreamAndTheTemperatureIsRead) {
  uncooled_d::CPid1359& d = Open(602, "SIM-M1361", RowCPid1361());
  StreamWhileStrobeExposureAndTemperatureChange(d, *cam);
  const int last_round = kStrobeRounds - 1;
  EXPECT_EQ(d.strobe_delay(), uint32_t(StrobeDelayOfRound(last_round)));
  EXPECT_EQ(d.strobe_duration(), uint32_t(StrobeDurationOfRound(last_round)));
  // The last exposure with the last strobe times, as one more exposure writes them: at
  // 10 fps and line length 534 the frame is 13,904 lines; 2,900 us less the 3 us offset
  // is 403 lines, the shutter at 13,501; delay 1 counted back from (13,501 + 4) x 534 /
  // 74.25 = 97,126 us, delay 2 the duration itself.
  ASSERT_EQ(d.SetExpoTimeInternal(ExposureOfStrobeRound(last_round)), S_OK);
  ASSERT_EQ(d.line_length(), 534u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), 13501u);
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), (2900u - 3) * 50);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), (97126u - uint32_t(StrobeDelayOfRound(last_round))) * 50);
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21), uint32_t(StrobeDurationOfRound(last_round)) * 50);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_e
