// Golden traces of the later short-wave infrared board per record (M14E9 and M14E7 on
// USB 3 and USB 2): the group's scenarios without a heater, exposures from the camera's
// 8 us to one longer than the frame, gains, a region through the sensor window; then the
// overclock, a two-region list and the list emptied, denoise off, the mechanical shutter.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/swir_burst.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c19_m14e9", 674, "SIM-M14E9"},
    {"c19_m14e9_usb2", 675, "SIM-M14E9-USB2"},
    {"c22_m14e7", 680, "SIM-M14E7"},
    {"c22_m14e7_usb2", 681, "SIM-M14E7-USB2"},
};

const SwirRow& RowOf(size_t record) { return record >= 680 ? kC22 : kC19; }

using SwirBurstGoldenTraceTest = testing::GroupCGoldenTest<CCooledC19, SwirRow>;

TEST_P(SwirBurstGoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.exposures_us = {8, 10000, 2000000};
  plan.gains = {100, 200, 2000};
  plan.region = {64, 32, 320, 160};
  const auto after = [](CCooledC19& d, cooled_a::testing::GoldenSections& g) {
    d.m_overclock = 1;
    (void)d.SetOverclock(1);
    g.Section("overclock on");
    const RoiRect rects[] = {{0, 0, 256, 64}, {0, 128, 256, 192}};
    RoiRect bounding{};
    (void)d.CheckRoiList(&bounding, rects, 2);
    (void)d.bWriteRoiList(rects, 2, bounding);
    g.Section("two regions");
    (void)d.bWriteRoiList(nullptr, 0, {});
    g.Section("region list emptied");
    (void)d.SetDenoise(0);
    g.Section("denoise off");
    (void)d.SetMechanicalShutter(1);
    g.Section("mechanical shutter");
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(RowOf(GetParam().record), plan, false, false, false, {}, after));
}

INSTANTIATE_TEST_SUITE_P(Records, SwirBurstGoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
