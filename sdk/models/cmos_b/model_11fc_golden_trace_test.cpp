// Golden traces of the line-count exposure sensor's cameras 11FC and 1207, one per record:
// an exposure before any speed (11FC's line length 0, 1207's preset 1800); exposures of
// 0 us, 10 ms, 1 s (past 12 bits: the line length doubled) and 10 ms again (written back);
// gains of 50, 100, 150 and 1000 %; speed levels 0 to 3; no still switch of their own (a
// still goes through stop and start). The scenario is golden_scenario_11fc_c312.h's.
#include <gtest/gtest.h>

#include "models/cmos_b/golden_scenario_11fc_c312.h"
#include "models/cmos_b/model_11fc.h"

namespace ostrel::models::cmos_b {
namespace {

using Golden11FC = GoldenSensorRecord<Row11FC>;
const Golden11FC kRecords11FC[] = {
    {"cmodel11fc_m11fc", 1058, "SIM-M11FC", &RowCModel11FC(), 2, 3, -1},
    {"cmodel1207_m1207", 954, "SIM-M1207", &RowCModel1207(), 2, 3, -1},
};

using Model11FCGoldenTest = GoldenSensorTest<CModel11FC, Row11FC>;

TEST_P(Model11FCGoldenTest, Scenarios) {
  RunScenario({.exposure_before_speed = true,
               .exposures = {0, 10000, 1000000, 10000},
               .gains = {50, 100, 150, 1000},
               .still = false,
               .still_index = 0});
}

INSTANTIATE_TEST_SUITE_P(Records, Model11FCGoldenTest, ::testing::ValuesIn(kRecords11FC),
                         group2::GoldenFileName<Golden11FC>);

}  // namespace
}  // namespace ostrel::models::cmos_b
