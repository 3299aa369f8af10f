// Golden traces of CModel12FC per record (USB 3 and USB 2): the series' scenarios with
// exposures at 0 us, 1 ms, 1 s and 10 s, and gains at the seven steps' bounds.
#include "models/uncooled_b/io_series_golden_test.h"
#include "models/uncooled_b/model_12fc.h"

namespace ostrel::models::uncooled_b {
namespace {

const group2::GoldenRecord kRecords[] = {{"model12fc_m12fc", 239, "SIM-M12FC"},
                                         {"model12fc_m12fc_usb2", 240, "SIM-M12FC-USB2"}};

using CModel12FCGoldenTraceTest = testing::SeriesGoldenTest<CModel12FC, SeriesRow>;

TEST_P(CModel12FCGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(kCModel12FC, {0, 1000, 1000000, 10000000}, {248, 249, 370, 725}));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12FCGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
