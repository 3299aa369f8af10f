// Golden traces of Oc05 per record (USB 3 and USB 2) and on old firmware (0x0100) and
// firmware just past the current range: the scenarios of pair_sensor_golden_test.h, then
// a gain below 100 %, a region reaching the bottom row, and at index 1 an exposure and a
// region the camera cuts alone.
#include "models/onboard_isp/oc05.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<RowOc05>;

const Record kRecords[] = {{"oc05_m113a", 338, "SIM-M113A", &kOc05},
                           {"oc05_m113a_usb2", 339, "SIM-M113A-USB2", &kOc05},
                           {"oc05_m113a_v0100", 338, "SIM-M113A-V0100", &kOc05},
                           {"oc05_m113a_v1000", 338, "SIM-M113A-V1000", &kOc05}};

using Oc05GoldenTraceTest = testing::PairSensorGoldenTest<COc05, RowOc05>;

TEST_P(Oc05GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios([](COc05& d, group2::GoldenSections& g) {
                                  (void)d.SetExpoGainInternal(50);
                                  g.Section("gain 50 %");
                                  d.WriteRoiRegisters(d.AlignRoi({0, 1500, 100, 1536}));
                                  g.Section("region at the bottom row");
                                  d.StopCamera();
                                  (void)d.StartCamera(1);
                                  g.Section("start at index 1");
                                  (void)d.SetExpoTimeInternal(20000);
                                  g.Section("exposure 20000 us at index 1");
                                  d.WriteRoiRegisters(d.AlignRoi({43, 10, 500, 400}));
                                  g.Section("region at index 1");
                                }));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc05GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
