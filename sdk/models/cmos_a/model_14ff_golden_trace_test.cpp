// Golden traces of cameras 14FF and 1500, one per record: open (identity, version), start
// in video mode, exposure (in the frame, past it), gain, the speed levels, a region and the
// whole frame again, black level in both depths, depth both ways, conversion gain,
// realtime, trigger mode with counts 1 and 3, the cancel, video again, guide pulses, LED,
// the still (nothing), stop, close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_14ff.h"
#include "models/common/golden_setting_sweeps.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row14FF* row;
};

class Model14FFGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel14FF, Row14FF>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel14FF& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    CountedTriggerScenario(d, g,
                           {.gains = {100, 200, 1000},
                            .region = {100, 101, 300, 201},
                            .region_label = "region 368 x 304 at 96, 96",
                            .black_level = 5,
                            .conversion_gain_label = "conversion gain",
                            .video_extras = [&] {
                              (void)d.St4PlusGuide(2, 1000);
                              (void)d.St4PlusGuide(4, 0);
                              g.Section("guide 1000 ms direction 2, stop");
                              (void)d.SetLedState(0, 1, 0);
                              (void)d.SetLedState(0, 0, 0);
                              g.Section("LED on, off");
                            }});
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model14FFGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14FFGoldenTraceTest,
                         ::testing::Values(Record{"cmodel14ff_m14ff", 460, "SIM-M14FF", &RowCModel14FF()},
                                           Record{"cmodel1500_m1500", 461, "SIM-M1500", &RowCModel1500()}),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cmos_a
