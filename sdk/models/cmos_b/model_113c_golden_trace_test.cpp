// Golden traces of cameras 113C and 3016, one per record (USB 3 and its USB 2 twin) on
// the simulated camera's new FPGA (version 0x0500): the open's
// identity and version word; the start at each index (tables, mode, window where the
// model has one, forced speed, stream); exposures of 0 us, 10 ms, 2 s, 20 s (3016's frame
// held at 17 bits) and 10 ms again; gains of 50, 100, 300, 2000 and 5000 % (floor 268,
// top 511); speed levels 0 to 3 (3: 7440); the still switch from index 0 to 2 (the
// exposure divided by 9) and back; stop. The scenario is golden_scenario_11fc_c312.h's.
#include <gtest/gtest.h>

#include "models/cmos_b/golden_scenario_11fc_c312.h"
#include "models/cmos_b/model_113c.h"

namespace ostrel::models::cmos_b {
namespace {

using Golden113C = GoldenSensorRecord<Row113C>;
const Golden113C kRecords113CGolden[] = {
    {"cmodel113c_m113c", 1041, "SIM-M113C", &RowCModel113C(), 3, 3, -1},
    {"cmodel113c_m113c_usb2", 1042, "SIM-M113C-USB2", &RowCModel113C(), 3, 3, -1},
    {"cmodel3016_m3016", 1171, "SIM-M3016", &RowCModel3016(), 3, 3, -1},
    {"cmodel3016_m3016_usb2", 1172, "SIM-M3016-USB2", &RowCModel3016(), 3, 3, -1},
};

using Model113CGoldenTest = GoldenSensorTest<CModel113C, Row113C>;

TEST_P(Model113CGoldenTest, Scenarios) {
  RunScenario({.exposure_before_speed = false,
               .exposures = {0, 10000, 2000000, 20000000, 10000},
               .gains = {50, 100, 300, 2000, 5000},
               .still = true,
               .still_index = 2});
}

INSTANTIATE_TEST_SUITE_P(Records, Model113CGoldenTest, ::testing::ValuesIn(kRecords113CGolden),
                         group2::GoldenFileName<Golden113C>);

}  // namespace
}  // namespace ostrel::models::cmos_b
