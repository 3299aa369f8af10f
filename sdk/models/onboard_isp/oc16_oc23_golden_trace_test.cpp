// Golden traces of Oc16 and Oc23 per record, the scenarios of pair_sensor_golden_test.h.
#include "models/onboard_isp/oc16_oc23.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<RowOc16>;

const Record kRecords[] = {{"oc16_m1388", 360, "SIM-M1388", &kOc16},
                           {"oc16_m1388_usb2", 361, "SIM-M1388-USB2", &kOc16},
                           {"oc23_m14ca", 376, "SIM-M14CA", &kOc23},
                           {"oc23_m14ca_usb2", 377, "SIM-M14CA-USB2", &kOc23}};

using Oc16Oc23GoldenTraceTest = testing::PairSensorGoldenTest<COc16, RowOc16>;

TEST_P(Oc16Oc23GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios());
}

INSTANTIATE_TEST_SUITE_P(Records, Oc16Oc23GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
