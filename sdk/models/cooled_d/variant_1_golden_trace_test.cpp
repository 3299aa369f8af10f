// Golden traces of sensor variant 1 per model and record: the cooled scenarios at both
// resolutions and depths (each start with its link training), conversion gains,
// exposures from 3 us to past the frame and 10 s, gains, the four speed levels, a region
// at the right edge and the full frame, depth and real time, the still switch (the later
// model), the sequencer, the trigger engine's modes and counts, cooling with the heater,
// stop, close. Compared with the reviewed copies under golden/.
#include "models/common/group_c_golden.h"
#include "models/cooled_d/family_2048_golden_test.h"
#include "models/cooled_d/variant_1.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() { return testing::GoldenPlan2048({3, 10, 21872, 75300, 10000000}, {100, 800, 2100}, 64); }

const GoldenRecord kLaterRecords[] = {
    {"d01_m13c4", 634, "SIM-M13C4"},
    {"d01_m13c4_usb2", 635, "SIM-M13C4-USB2"},
};
const GoldenRecord kEarlierRecords[] = {
    {"d08_m12ee", 825, "SIM-M12EE"},
    {"d08_m12ee_usb2", 826, "SIM-M12EE-USB2"},
};

using Variant1LaterGoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD01, Variant1Row>;
using Variant1EarlierGoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD08, Variant1Row>;

TEST_P(Variant1LaterGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kD01, Plan(), true, true));
}

TEST_P(Variant1EarlierGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kD08, Plan(), false, true));
}

INSTANTIATE_TEST_SUITE_P(Records, Variant1LaterGoldenTraceTest, ::testing::ValuesIn(kLaterRecords),
                         cooled_c::testing::GoldenFileName);
INSTANTIATE_TEST_SUITE_P(Records, Variant1EarlierGoldenTraceTest, ::testing::ValuesIn(kEarlierRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
