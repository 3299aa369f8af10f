// Golden traces of the 0x2402 cameras with a table-driven start, F132 and 6122, one per
// record: the start's chip-id read, reset, clock and set-up tables, window and forced
// speed at both resolutions (the second the sensor's 2 x 2 mode); exposures of 0 us,
// 10 ms and 2 s; gains of 50, 100, 150 and 1000 %; each speed level and one past the last;
// the still switch from the fastest level to level 0 and back. The scenario is
// golden_scenario_11fc_c312.h's.
#include <gtest/gtest.h>

#include "models/cmos_b/golden_scenario_11fc_c312.h"
#include "models/cmos_b/model_f132.h"

namespace ostrel::models::cmos_b {
namespace {

using GoldenF132 = GoldenSensorRecord<RowF132>;
const GoldenF132 kRecordsF132[] = {
    {"cmodelf132_mf132", 1112, "SIM-MF132", &RowCModelF132(), 2, 6, 5},
    {"cmodel6122_m6122", 1179, "SIM-M6122", &RowCModel6122(), 2, 5, 4},
};

using ModelF132GoldenTest = GoldenSensorTest<CModelF132, RowF132>;

TEST_P(ModelF132GoldenTest, Scenarios) {
  RunScenario({.exposure_before_speed = false,
               .exposures = {0, 10000, 2000000},
               .gains = {50, 100, 150, 1000},
               .still = true,
               .still_index = 0});
}

INSTANTIATE_TEST_SUITE_P(Records, ModelF132GoldenTest, ::testing::ValuesIn(kRecordsF132),
                         group2::GoldenFileName<GoldenF132>);

}  // namespace
}  // namespace ostrel::models::cmos_b
