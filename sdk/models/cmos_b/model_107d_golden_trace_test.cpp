// Golden traces of the 16 MP fixed-mode cameras 107D and 107C, one per record (USB 3 and
// its USB 2 twin): the open's identity, the start at each index (wake, readout mode,
// forced speed, mode finish, frame output); exposures of 0 us, 10 ms (229 lines at 2600),
// 2 s and 20 s (past the frame: F = n + 10) and 10 ms again; gains of 50, 100, 200, 3200
// and 5000 % (floor 256, ceiling 576); speed levels 0 to 3 (3: 2600 at every index); the
// still switch from index 0 to 2 and back; stop. The scenario is
// golden_scenario_11fc_c312.h's.
#include <gtest/gtest.h>

#include "models/cmos_b/golden_scenario_11fc_c312.h"
#include "models/cmos_b/model_107d.h"

namespace ostrel::models::cmos_b {
namespace {

using Golden107D = GoldenSensorRecord<Row107D>;
const Golden107D kRecords107DGolden[] = {
    {"cmodel107d_m107d", 1035, "SIM-M107D", &RowCModel107D(), 3, 3, -1},
    {"cmodel107d_m107d_usb2", 1036, "SIM-M107D-USB2", &RowCModel107D(), 3, 3, -1},
    {"cmodel107c_m107c", 1173, "SIM-M107C", &RowCModel107C(), 3, 3, -1},
    {"cmodel107c_m107c_usb2", 1174, "SIM-M107C-USB2", &RowCModel107C(), 3, 3, -1},
};

using Model107DGoldenTest = GoldenSensorTest<CModel107D, Row107D>;

TEST_P(Model107DGoldenTest, Scenarios) {
  RunScenario({.exposure_before_speed = false,
               .exposures = {0, 10000, 2000000, 20000000, 10000},
               .gains = {50, 100, 200, 3200, 5000},
               .still = true,
               .still_index = 2});
}

INSTANTIATE_TEST_SUITE_P(Records, Model107DGoldenTest, ::testing::ValuesIn(kRecords107DGolden),
                         group2::GoldenFileName<Golden107D>);

}  // namespace
}  // namespace ostrel::models::cmos_b
