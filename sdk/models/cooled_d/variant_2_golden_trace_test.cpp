// Golden traces of sensor variant 2 per model and record: the cooled scenarios at both
// resolutions and depths (each start with its acknowledged link training), conversion
// gains, exposures from 1 us to past the frame and 10 s, gains across the word ranges,
// the four speed levels with the extension written, a region at the right edge and the
// full frame, depth and real time, the sequencer, the trigger engine's modes and counts,
// cooling with the heater, stop, close. Compared with the reviewed copies under golden/.
#include "models/common/group_c_golden.h"
#include "models/cooled_d/family_2048_golden_test.h"
#include "models/cooled_d/variant_2.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() { return testing::GoldenPlan2048({1, 1000, 100000, 10000000}, {100, 250, 1700, 2100}); }

const GoldenRecord kLaterRecords[] = {
    {"d02_m13d6", 636, "SIM-M13D6"},
    {"d02_m13d6_usb2", 637, "SIM-M13D6-USB2"},
};
const GoldenRecord kEarlierRecords[] = {
    {"d09_m12f0", 827, "SIM-M12F0"},
    {"d09_m12f0_usb2", 828, "SIM-M12F0-USB2"},
};

using Variant2LaterGoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD02, Variant2Row>;
using Variant2EarlierGoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD09, Variant2Row>;

TEST_P(Variant2LaterGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kD02, Plan(), false, true));
}

TEST_P(Variant2EarlierGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kD09, Plan(), false, true));
}

INSTANTIATE_TEST_SUITE_P(Records, Variant2LaterGoldenTraceTest, ::testing::ValuesIn(kLaterRecords),
                         cooled_c::testing::GoldenFileName);
INSTANTIATE_TEST_SUITE_P(Records, Variant2EarlierGoldenTraceTest, ::testing::ValuesIn(kEarlierRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
