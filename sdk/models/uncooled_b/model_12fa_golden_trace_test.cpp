// Golden traces of CModel12FA and CModel12F4 per record (USB 3 and USB 2): the series'
// scenarios with exposures at 0 us, 1 ms, 1 s and 60 s, and gains at the steps' bounds.
#include "models/uncooled_b/io_series_golden_test.h"
#include "models/uncooled_b/model_12fa.h"

namespace ostrel::models::uncooled_b {
namespace {

const std::vector<uint32_t> kExposures = {0, 1000, 1000000, 60000000};
const std::vector<uint16_t> kGains = {100, 199, 200, 1700, 2100, 2500};

const group2::GoldenRecord kRecords12FA[] = {{"model12fa_m12fa", 235, "SIM-M12FA"},
                                             {"model12fa_m12fa_usb2", 236, "SIM-M12FA-USB2"}};
const group2::GoldenRecord kRecords12F4[] = {{"model12fa_m12f4", 237, "SIM-M12F4"},
                                             {"model12fa_m12f4_usb2", 238, "SIM-M12F4-USB2"}};

using CModel12FAGoldenTraceTest = testing::SeriesGoldenTest<CModel12FA, SeriesRow>;
using CModel12F4GoldenTraceTest = testing::SeriesGoldenTest<CModel12F4, SeriesRow>;

TEST_P(CModel12FAGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kCModel12FA, kExposures, kGains));
}

TEST_P(CModel12F4GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kCModel12F4, kExposures, kGains));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12FAGoldenTraceTest, ::testing::ValuesIn(kRecords12FA),
                         group2::GoldenFileName<group2::GoldenRecord>);
INSTANTIATE_TEST_SUITE_P(Records, CModel12F4GoldenTraceTest, ::testing::ValuesIn(kRecords12F4),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
