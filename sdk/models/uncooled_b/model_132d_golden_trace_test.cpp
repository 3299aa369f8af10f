// Golden traces of CModel132D per record (USB 3 and USB 2): the series' scenarios with
// exposures at 0 us, 1000 us, three and two lines short of the frame, 2 s and 60 s, and
// gains across the codes' bounds.
#include "models/uncooled_b/io_series_golden_test.h"
#include "models/uncooled_b/model_132d.h"

namespace ostrel::models::uncooled_b {
namespace {

const group2::GoldenRecord kRecords[] = {{"model132d_m132d", 223, "SIM-M132D"},
                                         {"model132d_m132d_usb2", 224, "SIM-M132D-USB2"}};

using CModel132DGoldenTraceTest = testing::SeriesGoldenTest<CModel132D, SeriesRow>;

TEST_P(CModel132DGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(kCModel132D, {0, 1000, 33664, 33696, 2000000, 60000000},
                                          {100, 137, 150, 1000, 1600}));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel132DGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
