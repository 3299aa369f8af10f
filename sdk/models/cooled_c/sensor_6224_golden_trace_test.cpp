// Golden traces of the 6224 x 4168 pair per record (monochrome and colour, USB 3 and
// USB 2): the group's scenarios in the three readouts at both depths, conversion gains,
// exposures, gains across the three gain ranges, a region, bandwidths, depth and real
// time, the still switch, the sequencer, the trigger engine, cooling with the heater, stop.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/sensor_6224.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c15_m1412", 520, "SIM-M1412"},
    {"c15_m1412_usb2", 521, "SIM-M1412-USB2"},
    {"c16_m1410", 522, "SIM-M1410"},
    {"c16_m1410_usb2", 523, "SIM-M1410-USB2"},
};

using Sensor6224GoldenTraceTest = testing::GroupCGoldenTest<CCooledC15, Sensor6224Row>;

TEST_P(Sensor6224GoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 3;
  plan.exposures_us = {10, 10000, 200000};
  plan.gains = {100, 200, 800};
  plan.region = {1600, 800, 3200, 1600};
  const Sensor6224Row& row = GetParam().record >= 522 ? kC16 : kC15;
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(row, plan, true));
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor6224GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
