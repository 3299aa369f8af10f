// Golden trace of camera 1235: open; start at each resolution (format request, legacy
// step, interface-chip programme, chip id, start rows, clocking, window, interface
// timing, exposure); exposures; gains across the code's steps and the floor; the six
// speeds (deferred: nothing written); a region; a bin/skip change; the still switch;
// stop; close. Compared with the reviewed copy under golden/ (golden_trace.h says how to
// update it).
#include <gtest/gtest.h>

#include <string>

#include "models/common/c2630_golden_scenarios.h"
#include "models/cmos_b/model_1235.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_b {
namespace {

class Model1235GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1235, cmos_a::C2630Row> {};

TEST_F(Model1235GoldenTraceTest, MatchesItsReviewedTrace) {
  CModel1235& d = Open(1052, "SIM-M1235", RowCModel1235());
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(
      d, *cam,
      {.scenario_resolution = 0,
       .exposures_us = {10000, 2000000, 10000},
       .gains = {50, 100, 420, 427, 500, 854},
       .speeds = 6,
       .region = {3, 3, 333, 101}},
      [this] { driver.reset(); });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel1235_m1235", text);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
