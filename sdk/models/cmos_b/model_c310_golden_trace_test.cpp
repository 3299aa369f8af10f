// Golden traces of the 3.1 MP cameras with the 16-bit-register sensor, C310 and 3310, one
// per record (USB 3 and its USB 2 twin): the open's port reset; the start's power-up and
// clock table, window, line length and forced speed at both resolutions; exposures of
// 0 us, 10 ms, 2 s, 10 s (past 16 bits: the line length stretched) and 10 ms again
// (written back); gains of 50, 100, 104, 288, 289 and 300 %; speed levels 0 to 3; the
// still switch to index 1 at the slowest clock and back. The scenario is
// golden_scenario_11fc_c312.h's.
#include <gtest/gtest.h>

#include "models/cmos_b/golden_scenario_11fc_c312.h"
#include "models/cmos_b/model_c310.h"

namespace ostrel::models::cmos_b {
namespace {

using GoldenC310 = GoldenSensorRecord<RowC310>;
const GoldenC310 kRecordsC310[] = {
    {"cmodelc310_mc310", 1098, "SIM-MC310", &RowCModelC310(), 2, 3, -1},
    {"cmodelc310_mc310_usb2", 1099, "SIM-MC310-USB2", &RowCModelC310(), 2, 3, -1},
    {"cmodel3310_m3310", 1151, "SIM-M3310", &RowCModel3310(), 2, 3, -1},
    {"cmodel3310_m3310_usb2", 1152, "SIM-M3310-USB2", &RowCModel3310(), 2, 3, -1},
};

using ModelC310GoldenTest = GoldenSensorTest<CModelC310, RowC310>;

TEST_P(ModelC310GoldenTest, Scenarios) {
  RunScenario({.exposure_before_speed = false,
               .exposures = {0, 10000, 2000000, 10000000, 10000},
               .gains = {50, 100, 104, 288, 289, 300},
               .still = true,
               .still_index = 1});
}

INSTANTIATE_TEST_SUITE_P(Records, ModelC310GoldenTest, ::testing::ValuesIn(kRecordsC310),
                         group2::GoldenFileName<GoldenC310>);

}  // namespace
}  // namespace ostrel::models::cmos_b
