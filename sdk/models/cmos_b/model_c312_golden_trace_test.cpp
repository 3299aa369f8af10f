// Golden traces of the 3.1 MP cameras on the CSonyCmos base, C312, 3314 and F312, one per
// record (USB 3 and its USB 2 twin; F312 USB 2 only): the start's 0x2D, set-up around the
// readout mode and forced speed at each resolution; exposures of 0 us, 10 ms, 2 s, 20 s
// (past 17 bits of lines: the longest line length) and 10 ms again (written back); gains
// of 50, 100, 264, 400 and 500 % (past 407 % the top code holds); speed levels 0 to 3; the
// still switch from index 0 to 1 (the exposure divided by 4 at the level-0 line length)
// and back. The scenario is golden_scenario_11fc_c312.h's.
#include <gtest/gtest.h>

#include "models/cmos_b/golden_scenario_11fc_c312.h"
#include "models/cmos_b/model_c312.h"

namespace ostrel::models::cmos_b {
namespace {

using GoldenC312 = GoldenSensorRecord<RowC312>;
const GoldenC312 kRecordsC312[] = {
    {"cmodelc312_mc312", 1100, "SIM-MC312", &RowCModelC312(), 2, 3, -1},
    {"cmodelc312_mc312_usb2", 1101, "SIM-MC312-USB2", &RowCModelC312(), 2, 3, -1},
    {"cmodel3314_m3314", 1155, "SIM-M3314", &RowCModel3314(), 2, 3, -1},
    {"cmodel3314_m3314_usb2", 1156, "SIM-M3314-USB2", &RowCModel3314(), 2, 3, -1},
    {"cmodelf312_mf312", 1116, "SIM-MF312", &RowCModelF312(), 3, 3, -1},
};

using ModelC312GoldenTest = GoldenSensorTest<CModelC312, RowC312>;

TEST_P(ModelC312GoldenTest, Scenarios) {
  RunScenario({.exposure_before_speed = false,
               .exposures = {0, 10000, 2000000, 20000000, 10000},
               .gains = {50, 100, 264, 400, 500},
               .still = true,
               .still_index = 1});
}

INSTANTIATE_TEST_SUITE_P(Records, ModelC312GoldenTest, ::testing::ValuesIn(kRecordsC312),
                         group2::GoldenFileName<GoldenC312>);

}  // namespace
}  // namespace ostrel::models::cmos_b
