// Golden traces of CModel1205 and CModel1203 per record (USB 3 and USB 2): the series'
// scenarios with exposures at 0 us, one line, one line short of the frame's 2048 rows,
// at them, past them by one and at 10 s, and gains at the codes' and steps' bounds.
#include "models/uncooled_b/io_series_golden_test.h"
#include "models/uncooled_b/model_1205.h"

namespace ostrel::models::uncooled_b {
namespace {

const group2::GoldenRecord k1205Records[] = {{"model1205_m1205", 225, "SIM-M1205"},
                                             {"model1205_m1205_usb2", 226, "SIM-M1205-USB2"}};
const group2::GoldenRecord k1203Records[] = {{"model1203_m1203", 229, "SIM-M1203"},
                                             {"model1203_m1203_usb2", 230, "SIM-M1203-USB2"}};

using CModel1205GoldenTraceTest = testing::SeriesGoldenTest<CModel1205, OlderMapRow>;
using CModel1203GoldenTraceTest = testing::SeriesGoldenTest<CModel1203, OlderMapRow>;

TEST_P(CModel1205GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(kCModel1205, {0, 10, 21860, 21871, 21881, 10000000},
                                          {100, 136, 137, 2218, 2219}));
}

TEST_P(CModel1203GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(kCModel1203, {0, 1, 23, 1468006, 10000000}, {100, 166, 200, 900, 1000}));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel1205GoldenTraceTest, ::testing::ValuesIn(k1205Records),
                         group2::GoldenFileName<group2::GoldenRecord>);
INSTANTIATE_TEST_SUITE_P(Records, CModel1203GoldenTraceTest, ::testing::ValuesIn(k1203Records),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
