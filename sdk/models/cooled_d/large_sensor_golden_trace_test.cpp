// Golden traces of the large-sensor cameras on the first FPGA register map, per model and
// record (M1507, M1594, M1515 on USB 3 and USB 2): starts in the four readouts at both
// depths (start-up, readout table, window, ring, line period, the stream), exposures from
// 1 us to past the frame and 10 s, gains, the three speeds, a small region and the full
// frame, low noise and black level, depth and real time, the still switch, the sequencer,
// the trigger engine's modes, a count of 3, the stop, the continuous run and the long
// single frame past 5 s, re-arm, gamma, sharpening and denoise, fan levels, cooling with
// the heater, stop, close. Compared with the reviewed copies under golden/.
#include <vector>

#include "models/common/group_c_golden.h"
#include "models/cooled_d/large_sensor.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 4;
  plan.conversion_gains = {};
  plan.exposures_us = {1, 1000, 100000, 10000000};
  plan.gains = {100, 400, 10000};
  plan.speeds = {0, 1, 2};
  plan.region = {10, 5, 50, 20};
  return plan;
}

const GoldenRecord kRecords[] = {
    {"d04_m1507", 640, "SIM-M1507"}, {"d04_m1507_usb2", 641, "SIM-M1507-USB2"},
    {"d05_m1594", 642, "SIM-M1594"}, {"d05_m1594_usb2", 643, "SIM-M1594-USB2"},
    {"d06_m1515", 644, "SIM-M1515"}, {"d06_m1515_usb2", 645, "SIM-M1515-USB2"},
};

using LargeSensorGoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD04, LargeSensorRow>;

TEST_P(LargeSensorGoldenTraceTest, MatchesItsReviewedTrace) {
  const size_t record = GetParam().record;
  const LargeSensorRow& row = record >= 644 ? kD06 : (record >= 642 ? kD05 : kD04);
  const auto before = [](CCooledD04& d, cooled_a::testing::GoldenSections& g) {
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise");
    (void)d.SetBlackLevel(5);
    g.Section("black level 5");
  };
  const auto after = [](CCooledD04& d, cooled_a::testing::GoldenSections& g) {
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    (void)d.SetExpoTime(5000001);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("long single frame");
    (void)d.ReloadSensor();
    g.Section("re-arm in trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    for (const int32_t level : {1, 2, 3, 4, 5}) (void)d.SetFanSpeed(level);
    g.Section("fan levels 1 to 5");
    (void)d.SetSharpen(30);
    g.Section("sharpening 30");
    (void)d.SetDenoise(5);
    g.Section("denoise 5");
    const std::vector<uint16_t> curve(1024, 9);
    (void)d.IspSetGamma(curve.data(), 10);
    g.Section("gamma of 10 bits");
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(row, Plan(), true, true, true, before, after));
}

INSTANTIATE_TEST_SUITE_P(Records, LargeSensorGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
