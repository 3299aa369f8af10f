// Golden trace of camera 1236: open; start at each resolution (format request, legacy
// step, the chip's programme, the identity, start table, window, timing, clock and
// exposure) and stop; then camera 120F's settings (exposures, gains, three speeds, a
// bin/skip change, a region and the whole output), the still switch and back, stop,
// close. Compared with the reviewed copy under golden/ (golden_trace.h says how to
// update it).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/older_bridge_golden.h"
#include "models/cmos_b/model_1236.h"

namespace ostrel::models::cmos_b {
namespace {

using Record1236 = group2::GoldenRecord;

const Record1236 kRecords1236[] = {{"cmodel1236_m1236", 0, "SIM-M1236"}};

using Golden1236Test = cmos_a::testing::OlderBridgeGoldenTest<CModel1236>;

TEST_P(Golden1236Test, MatchesItsReviewedTrace) {
  ExpectItsReviewedTrace(SettingsStillStopAndClose(OpenAndStart(RowCModel1236())));
}

INSTANTIATE_TEST_SUITE_P(Records, Golden1236Test, ::testing::ValuesIn(kRecords1236),
                         group2::GoldenFileName<Record1236>);

}  // namespace
}  // namespace ostrel::models::cmos_b
