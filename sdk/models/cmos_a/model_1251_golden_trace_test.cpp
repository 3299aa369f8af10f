// The golden trace of camera 1251 (record 855): open (legacy step 2, the interface table,
// the sensor's id), start, exposure (in the frame, past it), gain, the speed levels, the
// still (nothing), stop, close. Compared with the reviewed copy under golden/
// (golden_trace.h says how to update it).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_1251.h"
#include "models/common/golden_setting_sweeps.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

class Model1251GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1251, Row1251> {};

TEST_F(Model1251GoldenTraceTest, MatchesItsReviewedTrace) {
  CModel1251& d = Open(855, "SIM-M1251", RowCModel1251());
  group2::GoldenSections g(*cam);
  g.Section("open");
  (void)d.StartCamera(0);
  g.Section("start");
  SweepExposureGainSpeed(d, g, {100, 200, 5000});
  (void)d.SwitchStill(0, 1, 0);
  g.Section("still");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  driver.reset();
  g.Section("close");
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel1251_m1251", g.Text());
}

}  // namespace
}  // namespace ostrel::models::cmos_a
