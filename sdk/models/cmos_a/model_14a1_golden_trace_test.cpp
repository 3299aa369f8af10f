// Golden traces of cameras 14A1 and 14A2: open; start at both resolutions (format
// request, legacy step, interface-chip programme, the FPGA's identity and version,
// tables, depth, mode, window, line length, exposure, stream pulse, frame output);
// exposure with and without a stretched frame; gains; the three speeds; a region; a
// bin/skip change; the still switch; stop; 14A2's black level; close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/c2630_golden_scenarios.h"
#include "models/cmos_a/model_14a1.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_a {
namespace {

constexpr cmos_a::testing::C2630GoldenPlan kPlan14A1 = {.scenario_resolution = 0,
                                                        .exposures_us = {10000, 421147, 10000},
                                                        .gains = {100, 200, 1000},
                                                        .speeds = 3,
                                                        .region = {10, 3, 100, 51},
                                                        .resolutions = 2};

class Model14A1GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel14A1, C2630Row> {};

TEST_F(Model14A1GoldenTraceTest, MatchesItsReviewedTrace) {
  CModel14A1& d = Open(696, "SIM-M14A1", RowCModel14A1());
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(d, *cam, kPlan14A1, [this] { driver.reset(); });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel14a1_m14a1", text);
}

class Model14A2GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel14A2, C2630Row> {};

TEST_F(Model14A2GoldenTraceTest, MatchesItsReviewedTrace) {
  CModel14A2& d = Open(697, "SIM-M14A2", RowCModel14A2());
  // The black level (16 at 8 bits) is the last setting before the close.
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(d, *cam, kPlan14A1, [this, &d] {
    (void)d.SetBlackLevel(16);
    driver.reset();
  });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel14a2_m14a2", text);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
