// Golden traces of the 3840 x 2160 colour cameras per generation and record: the group's
// scenarios in both readout modes at both depths, conversion gains, exposures from 0 to one
// longer than the frame, gains, speed levels (earlier generation) or bandwidths (fourth), a
// mirrored region, depth and real time, the still switch, the sequencer, the trigger
// engine's modes and counts, cooling (with the heater on the fourth generation), stop.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/sensor_3840.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 2;
  plan.exposures_us = {0, 10000, 200000};
  plan.gains = {100, 200, 5000};
  plan.speeds = {0, 2, 4, 7};
  plan.region = {480, 240, 800, 640};
  return plan;
}

const GoldenRecord kEarlierRecords[] = {
    {"c23_m1310", 785, "SIM-M1310"},
    {"c23_m1310_usb2", 786, "SIM-M1310-USB2"},
};
const GoldenRecord kFourthRecords[] = {
    {"c24_m1447", 787, "SIM-M1447"},
    {"c24_m1447_usb2", 788, "SIM-M1447-USB2"},
};

using Earlier3840GoldenTraceTest = testing::GroupCGoldenTest<CCooledC23, Sensor3840Row>;
using Fourth3840GoldenTraceTest = testing::GroupCGoldenTest<CCooledC24, Sensor3840Row>;

TEST_P(Earlier3840GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kC23, Plan(), true, true, false));
}

TEST_P(Fourth3840GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kC24, Plan(), true));
}

INSTANTIATE_TEST_SUITE_P(Records, Earlier3840GoldenTraceTest, ::testing::ValuesIn(kEarlierRecords),
                         testing::GoldenFileName);
INSTANTIATE_TEST_SUITE_P(Records, Fourth3840GoldenTraceTest, ::testing::ValuesIn(kFourthRecords),
                         testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
