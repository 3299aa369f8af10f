// Golden trace of camera 1005: open (no identity); start and stop at each readout (the
// sensor's identity read first); exposures of 0 us, 10 ms, 36.466 ms (past the frame) and
// 1 s; gains of 100, 200 and 1000 %; speed levels 0 to 2; black level 5; a region and the
// full window; the bin/skip switch; the trigger-mode switch there and back; trigger counts
// 1, 0 and continuous; a 100 ms guide pulse; stop. Compared with the reviewed copy under
// golden/ (golden_trace.h says how to update it).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_1005.h"
#include "models/cmos_a/model_129e_golden_scenario.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

using group2::GoldenSections;
using Model1005GoldenTest = ostrel::testing::DriverSimTest<CModel1005, Row1005>;

TEST_F(Model1005GoldenTest, Scenarios) {
  CModel1005& d = Open(1091, "SIM-M1005", RowCModel1005());
  GoldenSections g(*cam);
  testing::RunFpgaTimedScenario129E(d, g, 36466);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel1005_m1005", g.Text());
}

}  // namespace
}  // namespace ostrel::models::cmos_a
