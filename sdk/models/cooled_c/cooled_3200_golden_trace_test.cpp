// Golden traces of the cooled 3200 x 2200 pair per record (monochrome on a trigger-rate
// FPGA, colour on the one before, USB 3 and USB 2): the group's scenarios, exposures from
// the sensor's 5 us past the long line, gains, a region through the sensor ports, the
// still switch, the trigger engine. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include "models/cooled_c/cooled_3200.h"
#include "models/common/group_c_golden.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c06_m1308", 502, "SIM-M1308"},
    {"c06_m1308_usb2", 503, "SIM-M1308-USB2"},
    {"c07_m130c", 504, "SIM-M130C"},
    {"c07_m130c_usb2", 505, "SIM-M130C-USB2"},
};

using Cooled3200GoldenTraceTest = testing::GroupCGoldenTest<CCooledC06, Cooled3200Row>;

TEST_P(Cooled3200GoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 2;
  plan.conversion_gains = {};
  plan.exposures_us = {5, 10000, 6000000, 100000001};
  plan.gains = {100, 200, 2000};
  plan.region = {272, 300, 500, 320};
  const Cooled3200Row& row = GetParam().record >= 504 ? kC07 : kC06;
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(row, plan, true));
}

INSTANTIATE_TEST_SUITE_P(Records, Cooled3200GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
