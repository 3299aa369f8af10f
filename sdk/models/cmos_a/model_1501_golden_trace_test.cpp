// Golden traces of camera 1501 per record (USB 3 and USB 2): open; start at each
// resolution in 8-bit and deep samples (standby, PLL, base table, depth, mode and window,
// streaming table, streaming on, the processor); exposures from 0 us to past the longest
// shutter and back; gains; every speed level; black level; regions counted from the right
// edge and the full frame; depth and back at speed 0; the still switch to the binned
// readout and back; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_1501.h"
#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords1501[] = {{"cmodel1501_m1501", 690, "SIM-M1501"}, {"cmodel1501_m1501_usb2", 691, "SIM-M1501-USB2"}};

class Model1501GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1501, FrameRow>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1501& d = Open(r.record, r.model, RowCModel1501());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 1000000, 3000000, 3000000, 3480000, 10000},
                                                 {100, 200, 1000, 5000}, {0, 1, 2, 3});
    (void)d.SetBlackLevel(5);
    g.Section("black level 5");
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 101, 101}));
    g.Section("region {100, 100, 101, 101}");
    cooled_a::testing::CornerRegionSections(d, g, 5120, 3840);
    (void)d.SetSpeed(0, true);
    g.Skip();
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1501GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1501GoldenTraceTest, ::testing::ValuesIn(kRecords1501),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cmos_a
