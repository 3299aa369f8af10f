// Golden traces of CModel12FE per record (USB 3 and USB 2): the series' scenarios with
// exposures at 0 us, one line short of the frame's 2048 rows, at them, 12 and 16 rows
// past them and at 10 s, and gains at the table's bounds.
#include "models/uncooled_b/io_series_golden_test.h"
#include "models/uncooled_b/model_12fe.h"

namespace ostrel::models::uncooled_b {
namespace {

const group2::GoldenRecord kRecords[] = {{"model12fe_m12fe", 227, "SIM-M12FE"},
                                         {"model12fe_m12fe_usb2", 228, "SIM-M12FE-USB2"}};

using CModel12FEGoldenTraceTest = testing::SeriesGoldenTest<CModel12FE, SeriesRow>;

TEST_P(CModel12FEGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(kCModel12FE, {0, 24291, 24303, 24445, 24493, 10000000},
                                          {100, 136, 137, 2218, 2219}));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel12FEGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
