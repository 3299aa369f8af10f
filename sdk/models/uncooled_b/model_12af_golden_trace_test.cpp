// Golden traces of CModel12AF and CModel12D6 per record (USB 3 and USB 2): the series'
// scenarios with exposures at 0 us, 1 ms, 1 s and 10 s, and gains at the coarse steps'
// bounds and past them.
#include "models/uncooled_b/io_series_golden_test.h"
#include "models/uncooled_b/model_12af.h"

namespace ostrel::models::uncooled_b {
namespace {

const std::vector<uint32_t> kExposures = {0, 1000, 1000000, 10000000};
const std::vector<uint16_t> kGains = {100, 200, 1700, 2100, 2500};

const group2::GoldenRecord k12AFRecords[] = {{"model12af_m12af", 231, "SIM-M12AF"},
                                             {"model12af_m12af_usb2", 232, "SIM-M12AF-USB2"}};
const group2::GoldenRecord k12D6Records[] = {{"model12d6_m12d6", 233, "SIM-M12D6"},
                                             {"model12d6_m12d6_usb2", 234, "SIM-M12D6-USB2"}};

using CModel12AFGoldenTraceTest = testing::SeriesGoldenTest<CModel12AF, SeriesRow>;
using CModel12D6GoldenTraceTest = testing::SeriesGoldenTest<CModel12D6, SeriesRow>;

TEST_P(CModel12AFGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kCModel12AF, kExposures, kGains));
}
TEST_P(CModel12D6GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kCModel12D6, kExposures, kGains));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12AFGoldenTraceTest, ::testing::ValuesIn(k12AFRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);
INSTANTIATE_TEST_SUITE_P(Records, CModel12D6GoldenTraceTest, ::testing::ValuesIn(k12D6Records),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
