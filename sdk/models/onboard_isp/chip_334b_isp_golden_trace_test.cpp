// Golden traces of the 0x334B / 0x334C cameras per record (USB 3 and USB 2), and of
// Oc14 below, on the older clock and past its range: the shared scenarios of the
// 16-bit-address sensors (open, starts at both indexes and depths with the processor,
// exposures into the halving, gains, speeds, depth and still switches, conversion gain
// and black level, temperature, regions, stop, close) and the members' own regions.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include "models/onboard_isp/chip_334b_isp.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<Row334b>;

const Record kRecords[] = {{"oc03_m1304", 334, "SIM-M1304", &kOc03},
                           {"oc03_m1304_usb2", 335, "SIM-M1304-USB2", &kOc03},
                           {"oc03_m1304_v0400", 334, "SIM-M1304-V0400", &kOc03},
                           {"oc14_m11fa", 356, "SIM-M11FA", &kOc14},
                           {"oc14_m11fa_usb2", 357, "SIM-M11FA-USB2", &kOc14},
                           {"oc14_m11fa_v0200", 356, "SIM-M11FA-V0200", &kOc14},
                           {"oc14_m11fa_v0400", 356, "SIM-M11FA-V0400", &kOc14},
                           {"oc14_m11fa_v1000", 356, "SIM-M11FA-V1000", &kOc14},
                           {"oc15_m12cb", 358, "SIM-M12CB", &kOc15},
                           {"oc15_m12cb_usb2", 359, "SIM-M12CB-USB2", &kOc15},
                           {"oc15_m12cb_v0400", 358, "SIM-M12CB-V0400", &kOc15}};

using Chip334bGoldenTraceTest = testing::PairSensorGoldenTest<COc03, Row334b>;

TEST_P(Chip334bGoldenTraceTest, MatchesItsReviewedTrace) {
  const std::string text = Scenarios([](COc03& d, group2::GoldenSections& g) {
    d.WriteRoiRegisters(d.AlignRoi({5, 5, 30, 30}));
    g.Section("region {5, 5, 30, 30}");
    d.WriteRoiRegisters(d.AlignRoi({3800, 2100, 3840, 2160}));
    g.Section("region at the bottom right");
  });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, text);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip334bGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
