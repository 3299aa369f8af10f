// Golden traces of the 1600 x 1100 pair per record (monochrome and colour, USB 3 and
// USB 2): the group's scenarios, exposures from the sensor's 5 us to one longer than
// the frame, gains, a region through the sensor ports.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/sensor_1600.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c02_m14ef", 494, "SIM-M14EF"},
    {"c02_m14ef_usb2", 495, "SIM-M14EF-USB2"},
    {"c03_m14ed", 496, "SIM-M14ED"},
    {"c03_m14ed_usb2", 497, "SIM-M14ED-USB2"},
};

using Sensor1600GoldenTraceTest = testing::GroupCGoldenTest<CCooledC02, Sensor1600Row>;

TEST_P(Sensor1600GoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.exposures_us = {5, 10000, 2000000};
  plan.gains = {100, 200, 2000};
  plan.region = {272, 300, 500, 320};
  const Sensor1600Row& row = GetParam().record >= 496 ? kC03 : kC02;
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(row, plan, false));
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor1600GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
