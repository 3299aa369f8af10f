// Golden traces of the CCmos cameras with directly addressed sensor registers, one per
// record: open; start at each resolution (sensor-ready wait, tables, window, mode,
// frames running); exposure short and long; gain; each speed level; a region; the still
// form; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says
// how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_1381.h"
#include "models/cmos_a/model_1381_records_test_support.h"
#include "models/cmos_a/ccmos_golden_settings.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

using Record = DirectRecord;

class DirectGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1381, DirectRow>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1381& d = Open(r.record, r.profile, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index = 0; index < r.row->resolutions; ++index) {
      (void)d.StartCamera(index);
      g.Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      g.Section("stop");
    }
    (void)d.StartCamera(0);
    g.Skip();
    CmosSettingsSections(d, g);
    (void)d.SwitchStill(uint8_t(r.row->resolutions - 1), 1, 0);
    g.Section("still, entering");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still, leaving");
    (void)d.StopCamera();
    g.Section("stop");
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(DirectGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().golden, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, DirectGoldenTraceTest, ::testing::ValuesIn(kDirectRecords),
                         [](const auto& info) { return std::string(info.param.golden); });

}  // namespace
}  // namespace ostrel::models::cmos_a
