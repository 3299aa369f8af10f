// Golden trace of camera 1189 (record 1050, USB 2 only): the open's FPGA identity; the
// start at each index (tables, start table, FPGA mode table, forced speed, frame output);
// exposures of 0 us, 10 ms (36 lines at 14832), 2 s, 20 s (past the frame) and 10 ms
// again; gains of 50, 100, 300, 2000 and 5000 % (floor 268, top 511); speed levels 0 to
// 3 (3: 7416); the still switch begun at level 2 from index 0 to 2 (the level-0 line
// length, the exposure divided by 9) and back; stop. The scenario is
// golden_scenario_11fc_c312.h's.
#include <gtest/gtest.h>

#include "models/cmos_b/golden_scenario_11fc_c312.h"
#include "models/cmos_b/model_1189.h"

namespace ostrel::models::cmos_b {
namespace {

using Golden1189 = GoldenSensorRecord<Row1189>;
const Golden1189 kRecords1189Golden[] = {
    {"cmodel1189_m1189", 1050, "SIM-M1189", &RowCModel1189(), 3, 3, 2},
};

using Model1189GoldenTest = GoldenSensorTest<CModel1189, Row1189>;

TEST_P(Model1189GoldenTest, Scenarios) {
  RunScenario({.exposure_before_speed = false,
               .exposures = {0, 10000, 2000000, 20000000, 10000},
               .gains = {50, 100, 300, 2000, 5000},
               .still = true,
               .still_index = 2});
}

INSTANTIATE_TEST_SUITE_P(Records, Model1189GoldenTest, ::testing::ValuesIn(kRecords1189Golden),
                         group2::GoldenFileName<Golden1189>);

}  // namespace
}  // namespace ostrel::models::cmos_b
