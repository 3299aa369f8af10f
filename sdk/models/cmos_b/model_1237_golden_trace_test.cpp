// Golden trace of camera 1237 (its USB 2 record): open with the legacy allowance; start at
// each resolution (format request, legacy step, the interface chip's programme, chip id,
// PLL and analogue tables, window, frame timing, speed, exposure, control words);
// exposure with and without a doubled line; gains of 50 (floored), 100, 200 and 300 %;
// the four speeds and one past them; a region widened to 192 x 32; a bin/skip change; the
// still switch; stop; close. The scenario is the C2630 cameras' shared one. Compared with
// the reviewed copy under golden/ (golden_trace.h says how to update it).
#include <gtest/gtest.h>

#include <string>

#include "models/common/c2630_golden_scenarios.h"
#include "models/cmos_b/model_1237.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_b {
namespace {

class Model1237GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1237, cmos_a::C2630Row> {};

TEST_F(Model1237GoldenTraceTest, MatchesItsReviewedTrace) {
  CModel1237& d = Open(1048, "SIM-M1237", RowCModel1237());
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(
      d, *cam,
      {.scenario_resolution = 2,
       .exposures_us = {10000, 2000000, 10000},
       .gains = {50, 100, 200, 300},
       .speeds = 5,
       .region = {0, 0, 100, 10}},
      [this] { driver.reset(); });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel1237_m1237", text);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
