// Golden trace of camera 6121: open (the legacy-start step, no interface selection);
// start (the one table, the clock request, legacy step 3); exposures of 0 us, 10 ms and
// 2 s; gains of 50, 100, 300 and 700 %; speed levels 0 to 3 (the clock request alone);
// stop (nothing sent). Compared with the reviewed copy under golden/ (golden_trace.h says
// how to update it).
#include <gtest/gtest.h>

#include "models/common/golden_setting_sweeps.h"
#include "models/cmos_b/model_6121.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_b {
namespace {

class Model6121GoldenTest : public ostrel::testing::DriverSimTest<CModel6121, Row6121> {};

TEST_F(Model6121GoldenTest, MatchesItsReviewedTrace) {
  CModel6121& d = Open(1178, "SIM-M6121", RowCModel6121());
  group2::GoldenSections g(*cam);
  g.Section("open");
  d.m_speed = 1;
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Section("start, level 1");
  cmos_a::SweepExposureGainSpeed(d, g, {50, 100, 300, 700});
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel6121_m6121", g.Text());
}

}  // namespace
}  // namespace ostrel::models::cmos_b
