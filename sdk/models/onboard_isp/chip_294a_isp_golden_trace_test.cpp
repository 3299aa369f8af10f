// Golden traces of the colour 0x294A camera with on-camera processing (Oc12) per record
// (USB 3 and USB 2): open; starts at the three readouts at 8 bits and deep, each ending
// with the processor's set-up and 0xEE00; the processor switched off by "isp" -1;
// exposures from 0 us to past 0xFFFF lines; gains (one below 100 %, one in each step);
// speeds (one past the table); the depth at index 0 there and back; the still switch to
// index 2 and back; a region and the full frame; conversion gain; the gamma upload of 12
// and 14 bits; realtime; the board thermometer; stop; close. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/chip_294a_isp.h"

namespace ostrel::models::onboard_isp {
namespace {

const group2::GoldenRecord kRecords[] = {{"oc12_m1314", 352, "SIM-M1314"}, {"oc12_m1314_usb2", 353, "SIM-M1314-USB2"}};

class Oc12GoldenTraceTest : public ostrel::testing::DriverSimTest<COc12, RowOc12>,
                            public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    COc12& d = Open(r.record, r.model, kOc12);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, kModesOc12);
    d.StopCamera();
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {50, 2500, 4000, 8000},
                                                 {0, 1, 2, 3});
    cooled_a::testing::DepthAndStillSections(d, g, 2);
    d.WriteRoiRegisters(d.AlignRoi({17, 13, 1017, 513}));
    g.Section("region {17, 13, 1017, 513}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain 1");
    const std::vector<uint16_t> curve(1 << 14, 0x0100);
    (void)d.IspSetGamma(curve.data(), 12);
    g.Section("gamma of 12 bits");
    (void)d.IspSetGamma(curve.data(), 14);
    g.Section("gamma of 14 bits");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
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

TEST_P(Oc12GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc12GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
