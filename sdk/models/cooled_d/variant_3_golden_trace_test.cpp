// Golden traces of sensor variant 3 per model and record: the cooled scenarios at both
// resolutions and depths (each start with its link training on the longer waits),
// conversion gains, exposures from 1 us to past the frame and 10 s, gains across the
// seven steps, the four speed levels with E + 518 written, a region at the right edge and
// the full frame, depth and real time, the sequencer, the trigger engine's modes (each
// switch primed with one frame and the camera's count restored) and counts, cooling with
// the heater, stop, close. Compared with the reviewed copies under golden/.
#include "models/common/group_c_golden.h"
#include "models/cooled_d/family_2048_golden_test.h"
#include "models/cooled_d/variant_3.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() { return testing::GoldenPlan2048({1, 100, 100000, 10000000}, {120, 369, 370, 725}); }

const GoldenRecord kLaterRecords[] = {
    {"d03_m13d8", 638, "SIM-M13D8"},
    {"d03_m13d8_usb2", 639, "SIM-M13D8-USB2"},
};
const GoldenRecord kEarlierRecords[] = {
    {"d10_m12f2", 829, "SIM-M12F2"},
    {"d10_m12f2_usb2", 830, "SIM-M12F2-USB2"},
};

using Variant3LaterGoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD03, Variant3Row>;
using Variant3EarlierGoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD10, Variant3Row>;

TEST_P(Variant3LaterGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kD03, Plan(), false, true));
}

TEST_P(Variant3EarlierGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kD10, Plan(), false, true));
}

INSTANTIATE_TEST_SUITE_P(Records, Variant3LaterGoldenTraceTest, ::testing::ValuesIn(kLaterRecords),
                         cooled_c::testing::GoldenFileName);
INSTANTIATE_TEST_SUITE_P(Records, Variant3EarlierGoldenTraceTest, ::testing::ValuesIn(kEarlierRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
