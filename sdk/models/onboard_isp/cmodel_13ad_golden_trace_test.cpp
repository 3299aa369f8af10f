// Golden traces of the colour 4928 x 4928 camera with on-camera processing (CModel13AD)
// per record (USB 3 and USB 2): open; starts at the three readouts at 8 bits and deep,
// each ending with the processor's set-up, the stream and 0xEE00; the processor switched
// off by "isp" -1; exposures from 0 us to past the frame; gains (0 %, 200 %, the top);
// speeds (one past the table); black level; the depth there and back; the still switch
// to the 2 x 2 readout and back; a region and the full frame; stop; close. Compared with
// the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/cmodel_13ad.h"

namespace ostrel::models::onboard_isp {
namespace {

const group2::GoldenRecord kRecords[] = {{"cmodel13ad_m13ad", 396, "SIM-M13AD"},
                                         {"cmodel13ad_m13ad_usb2", 397, "SIM-M13AD-USB2"}};

class CModel13ADGoldenTraceTest : public ostrel::testing::DriverSimTest<C13AD, Row13AD>,
                                  public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    C13AD& d = Open(r.record, r.model, kCModel13AD);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, kModes13AD);
    d.StopCamera();
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 82969, 10000000}, {0, 200, 2200}, {0, 1, 2, 3});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    d.WriteRoiRegisters(d.AlignRoi({17, 13, 1017, 513}));
    g.Section("region {17, 13, 1017, 513}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(CModel13ADGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel13ADGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
