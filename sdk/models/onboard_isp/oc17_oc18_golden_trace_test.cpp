// Golden traces of Oc17 and Oc18 per record, the scenarios of pair_sensor_golden_test.h
// with the sensor reset (Oc18's stop and start; Oc17 the base's answer, nothing sent).
#include "models/onboard_isp/oc17_oc18.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<RowOc17>;

const Record kRecords[] = {{"oc17_m13a9", 362, "SIM-M13A9", &kOc17},
                           {"oc17_m13a9_usb2", 363, "SIM-M13A9-USB2", &kOc17},
                           {"oc18_m14a9", 364, "SIM-M14A9", &kOc18},
                           {"oc18_m14a9_usb2", 365, "SIM-M14A9-USB2", &kOc18}};

using Oc17Oc18GoldenTraceTest = testing::PairSensorGoldenTest<COc17, RowOc17>;

TEST_P(Oc17Oc18GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios([](COc17& d, group2::GoldenSections& g) {
                                  (void)d.ResetSensor();
                                  g.Section("sensor reset");
                                }));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc17Oc18GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
