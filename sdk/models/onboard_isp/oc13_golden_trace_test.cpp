// Golden traces of the colour 0x274A camera per record (USB 3 and USB 2) and on the
// firmware below the current range and inside it with the older window: open; starts
// at both indexes at 8 bits and deep with the processor set-up; a start with the
// processor off; exposures from 0 us to past the frame; gains (one below 100 %);
// speeds (one past the table); the format change both ways; the still switch to the
// binned readout and back with its codes; a region at the bottom right and the whole
// frame; top 100 / bottom 1000 centred; a region in the binned readout; stop; close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "base/plbase/pixel_formats.h"
#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/oc13.h"

namespace ostrel::models::onboard_isp {
namespace {

using cooled_a::testing::GoldenSections;

const group2::GoldenRecord kRecords[] = {{"oc13_m116c", 354, "SIM-M116C"},
                                         {"oc13_m116c_usb2", 355, "SIM-M116C-USB2"},
                                         {"oc13_m116c_v01ff", 354, "SIM-M116C-V01FF"},
                                         {"oc13_m116c_v0300", 354, "SIM-M116C-V0300"}};

class Oc13GoldenTraceTest : public ostrel::testing::DriverSimTest<COc13, RowOc13>,
                            public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    COc13& d = Open(r.record, r.model, kOc13);
    GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    (void)d.StopCamera();
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 2000000}, {50, 100, 200, 5000},
                                                 {0, 1, 2, 3});
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    cooled_a::testing::CornerRegionSections(d, g, 3840, 2160);
    d.WriteRoiRegisters(d.AlignRoi({0, 100, 240, 1000}));
    g.Section("top 100, bottom 1000");
    (void)d.SwitchStill(1, 0, 0);
    g.Section("to the binned readout");
    d.WriteRoiRegisters(d.AlignRoi({100, 50, 300, 90}));
    g.Section("region in the binned readout");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Oc13GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc13GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
