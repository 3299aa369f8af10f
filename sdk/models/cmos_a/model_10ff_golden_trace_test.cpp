// Golden traces of cameras 10FF, 10FE and 1219, one per record and FPGA generation (the first
// product id runs the legacy FPGA, the second reads version 0x0300): open (version,
// identity), start in video mode, exposure (in the frame, past it), gain, the speed
// levels, a region and the whole frame again, black level and depth in both depths,
// conversion gain, realtime, trigger mode with counts 1 and 3, the cancel, video again,
// a guide pulse, the still (nothing), stop, close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_10ff.h"
#include "models/common/golden_setting_sweeps.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

struct Record10FFGolden {
  const char* file;
  size_t record;
  const char* model;
  const Row10FF* row;
};

class Model10FFGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel10FF, Row10FF>,
                                 public ::testing::WithParamInterface<Record10FFGolden> {
 protected:
  std::string Scenarios(const Record10FFGolden& r) {
    CModel10FF& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    CountedTriggerScenario(d, g,
                           {.gains = {100, 200, 5000},
                            .region = {1900, 1000, 1910, 1010},
                            .region_label = "region at the far corner",
                            .black_level = 10,
                            .conversion_gain_label = "conversion gain low",
                            .video_extras = [&] {
                              (void)d.St4PlusGuide(0, 100);
                              g.Section("guide 100 ms direction 0");
                            }});
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model10FFGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Records, Model10FFGoldenTraceTest,
    ::testing::Values(Record10FFGolden{"cmodel10ff_m10ff_legacy", 774, "SIM-M10FF", &RowCModel10FF()},
                      Record10FFGolden{"cmodel10ff_m1368_new", 774, "SIM-M10FF-USB2", &RowCModel10FF()},
                      Record10FFGolden{"cmodel10fe_m10fe_legacy", 775, "SIM-M10FE", &RowCModel10FE()},
                      Record10FFGolden{"cmodel10fe_m1367_new", 775, "SIM-M10FE-USB2", &RowCModel10FE()},
                      Record10FFGolden{"cmodel1219_m1219", 776, "SIM-M1219", &RowCModel1219()},
                      Record10FFGolden{"cmodel1219_m1369", 777, "SIM-M1219-USB2", &RowCModel1219()}),
    group2::GoldenFileName<Record10FFGolden>);

}  // namespace
}  // namespace ostrel::models::cmos_a
