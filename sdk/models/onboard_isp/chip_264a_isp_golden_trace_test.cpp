// Golden traces of the colour 0x264A cameras with on-camera processing per record (Oc04
// and Oc07, USB 3 and USB 2) and Oc04 on firmware below the processor's range and inside
// it without the readout-mode register: open; starts at both indexes at 8 bits and deep
// with the processor set-up; a start with the processor off; exposures from 0 us to past
// the frame; gains (one below 100 %); speeds (one past the table); the format change both
// ways; the still switch to the binned readout and back; a region at the bottom right and
// the whole frame; a region in the binned readout; temperature; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/chip_264a_isp.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using cooled_a::testing::GoldenSections;
using Record = testing::PairGoldenRecord<Row264aIsp>;

const Record kRecords[] = {{"oc04_m1138", 336, "SIM-M1138", &kOc04},
                           {"oc04_m1138_usb2", 337, "SIM-M1138-USB2", &kOc04},
                           {"oc04_m1138_v01ff", 336, "SIM-M1138-V01FF", &kOc04},
                           {"oc04_m1138_v0300", 336, "SIM-M1138-V0300", &kOc04},
                           {"oc07_m114c", 342, "SIM-M114C", &kOc07},
                           {"oc07_m114c_usb2", 343, "SIM-M114C-USB2", &kOc07}};

class Oc264aGoldenTraceTest : public ostrel::testing::DriverSimTest<COc264a, Row264aIsp>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    COc264a& d = Open(r.record, r.model, *r.row);
    GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    d.StopCamera();
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 2000000}, {50, 100, 5000}, {0, 1, 2, 3});
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    const int32_t w = int32_t(r.row->sensor->width), h = int32_t(r.row->sensor->height);
    cooled_a::testing::CornerRegionSections(d, g, w, h);
    (void)d.SwitchStill(1, 0, 0);
    g.Section("to the binned readout");
    d.WriteRoiRegisters(d.AlignRoi({10, 10, 100, 20}));
    g.Section("region in the binned readout");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Oc264aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc264aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
