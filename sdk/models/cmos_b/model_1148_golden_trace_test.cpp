// Golden traces of cameras 1148, C010 and 3010, one per record (USB 3 and its USB 2
// twin): the open's port reset; start and stop at the three resolutions; exposures of
// 0 us, 10 ms and 2 s at index 1; gains of 50, 100, 600 and 1000 %; speed levels 0 to 7
// (no clock above 3); skip and bin at index 1; an exposure past 16 bits of lines (the
// line length doubled) and back; the still switch at level 0's clock and back; stop.
// The scenario is golden_scenario_1187_c510.h's. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/golden_scenario_1187_c510.h"
#include "models/cmos_b/model_1148.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct Golden1148 {
  const char* file;
  size_t record;
  const char* model;
  const Row1148* row;
};
const Golden1148 kRecords1148[] = {
    {"cmodel1148_m1148", 1033, "SIM-M1148", &RowCModel1148()},
    {"cmodel1148_m1148_usb2", 1034, "SIM-M1148-USB2", &RowCModel1148()},
    {"cmodelc010_mc010", 1108, "SIM-MC010", &RowCModelC010()},
    {"cmodelc010_mc010_usb2", 1109, "SIM-MC010-USB2", &RowCModelC010()},
    {"cmodel3010_m3010", 1165, "SIM-M3010", &RowCModel3010()},
    {"cmodel3010_m3010_usb2", 1166, "SIM-M3010-USB2", &RowCModel3010()},
};

class Model1148GoldenTest : public ostrel::testing::DriverSimTest<CModel1148, Row1148>,
                            public ::testing::WithParamInterface<Golden1148> {};

TEST_P(Model1148GoldenTest, Scenarios) {
  const Golden1148& r = GetParam();
  CModel1148& d = Open(r.record, r.model, *r.row);
  GoldenSections g(*cam);
  GoldenScenario1187C510(d, g, [&g](CModel1148& c) {
    EXPECT_EQ(c.SetExpoTimeInternal(10000000), S_OK);
    g.Section("exposure 10000000 us (line length doubled)");
    EXPECT_EQ(c.SetExpoTimeInternal(10000), S_OK);
    g.Section("exposure 10000 us again");
  });
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1148GoldenTest, ::testing::ValuesIn(kRecords1148),
                         group2::GoldenFileName<Golden1148>);

}  // namespace
}  // namespace ostrel::models::cmos_b
