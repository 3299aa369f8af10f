// Golden traces of the 800 x 600 camera per record (USB 3 and USB 2): the group's
// scenarios at both readouts, exposures from below one line to one longer than the
// frame, a region, the still switch to the binned readout.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/sensor_800.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c01_m13ea", 492, "SIM-M13EA"},
    {"c01_m13ea_usb2", 493, "SIM-M13EA-USB2"},
};

using Sensor800GoldenTraceTest = testing::GroupCGoldenTest<CCooledC01, Sensor800Row>;

TEST_P(Sensor800GoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 2;
  plan.exposures_us = {0, 10000, 2000000};
  plan.gains = {100, 200, 1600};
  plan.region = {100, 50, 300, 120};
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kC01, plan, true));
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor800GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
