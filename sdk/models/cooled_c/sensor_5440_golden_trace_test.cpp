// Golden traces of the 5440 x 3648 pair per record (monochrome and colour, USB 3 and
// USB 2): the group's scenarios in the three readouts at both depths, exposures from 0
// to one longer than the frame, gains, a region and the full frame, bandwidths, depth
// and real time, the still switch, the sequencer, the trigger engine, cooling with the
// heater, stop, close.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/sensor_5440.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c12_m141a", 514, "SIM-M141A"},
    {"c12_m141a_usb2", 515, "SIM-M141A-USB2"},
    {"c13_m1418", 516, "SIM-M1418"},
    {"c13_m1418_usb2", 517, "SIM-M1418-USB2"},
};

using Sensor5440GoldenTraceTest = testing::GroupCGoldenTest<CCooledC12, Cooled5440Row>;

TEST_P(Sensor5440GoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 3;
  plan.conversion_gains = {};  // no conversion-gain switch on these cameras
  plan.exposures_us = {0, 1000, 10000000};
  plan.gains = {100, 300, 1600};
  plan.region = {1600, 800, 2100, 1100};
  const Cooled5440Row& row = GetParam().record >= 516 ? kC13 : kC12;
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(row, plan, true));
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor5440GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
