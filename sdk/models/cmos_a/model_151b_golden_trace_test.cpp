// Golden traces of camera 151B: open; start at the three resolutions (format request,
// legacy step, interface-chip programme, chip id, reset, set-up table, window, exposure,
// streaming); exposures; gains on both sides of each coarse step; the three speeds (no
// write of their own); a region and a bin/skip change (neither writes); the still
// switch; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/c2630_golden_scenarios.h"
#include "models/cmos_a/model_151b.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_a {
namespace {

class Model151BGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel151B, C2630Row> {};

TEST_F(Model151BGoldenTraceTest, MatchesItsReviewedTrace) {
  CModel151B& d = Open(698, "SIM-M151B", RowCModel151B());
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(
      d, *cam,
      {.scenario_resolution = 1,
       .exposures_us = {100, 1000000, 1900000},
       .gains = {100, 199, 250, 400, 800},
       .speeds = 3,
       .region = {10, 3, 100, 51}},
      [this] { driver.reset(); });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel151b_m151b", text);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
