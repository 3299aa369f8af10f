// Golden traces of the short-wave infrared family per record (the four models on USB 3
// and USB 2): the group's scenarios without a heater, exposures from the camera's 8 us to
// one longer than the frame, gains, a region through the sensor window; then the
// overclock, a two-region list, denoise off and the low-noise switch.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/swir_family.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c17_m13f8", 670, "SIM-M13F8"},  {"c17_m13f8_usb2", 671, "SIM-M13F8-USB2"},
    {"c29_m138a", 1023, "SIM-M138A"}, {"c29_m138a_usb2", 1024, "SIM-M138A-USB2"},
    {"c21_m144b", 678, "SIM-M144B"},  {"c21_m144b_usb2", 679, "SIM-M144B-USB2"},
    {"c20_m13bf", 676, "SIM-M13BF"},  {"c20_m13bf_usb2", 677, "SIM-M13BF-USB2"},
};

const SwirRow& RowOf(size_t record) {
  switch (record) {
    case 670: case 671: return kC17;
    case 1023: case 1024: return kC29;
    case 678: case 679: return kC21;
    default: return kC20;
  }
}

using SwirGoldenTraceTest = testing::GroupCGoldenTest<CCooledC17, SwirRow>;

TEST_P(SwirGoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.exposures_us = {8, 10000, 2000000};
  plan.gains = {100, 200, 2000};
  plan.region = {64, 32, 320, 160};
  const auto after = [](CCooledC17& d, cooled_a::testing::GoldenSections& g) {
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
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise");
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(RowOf(GetParam().record), plan, false, false, false, {}, after));
}

INSTANTIATE_TEST_SUITE_P(Records, SwirGoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
