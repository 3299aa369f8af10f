// Golden traces of the 9568 x 6380 cameras on the second FPGA register map, per camera and
// record (M12E8, M12EA on USB 3 and USB 2): starts in the four readouts at both depths
// (start-up, readout table, window, frame memory, line period, the stream), exposures
// from 1 us to past the frame and 10 s, gains, the three speeds, a small region and the
// full frame, low noise, conversion gain and black level, depth and real time, the still
// switch, the sequencer, the trigger engine's modes, a count of 3, the stop, the
// continuous run and the long single frame past 5 s, re-arm, gamma, the chamber sensor
// and the uptime counter, fan levels, cooling with the heater, stop, close. Compared with
// the reviewed copies under golden/.
#include <vector>

#include "models/common/group_c_golden.h"
#include "models/cooled_d/large_9568.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 4;
  plan.conversion_gains = {0, 1};
  plan.exposures_us = {1, 1000, 100000, 10000000};
  plan.gains = {100, 400, 10000};
  plan.speeds = {0, 1, 2};
  plan.region = {10, 5, 50, 20};
  return plan;
}

const GoldenRecord kRecords[] = {
    {"d12_m12e8", 833, "SIM-M12E8"},
    {"d12_m12e8_usb2", 834, "SIM-M12E8-USB2"},
    {"d13_m12ea", 835, "SIM-M12EA"},
    {"d13_m12ea_usb2", 836, "SIM-M12EA-USB2"},
};

using Large9568GoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD12, Sensor9568Row>;

TEST_P(Large9568GoldenTraceTest, MatchesItsReviewedTrace) {
  const Sensor9568Row& row = GetParam().record >= 835 ? kD13 : kD12;
  const auto before = [](CCooledD12& d, cooled_a::testing::GoldenSections& g) {
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise");
    (void)d.SetBlackLevel(5);
    g.Section("black level 5");
  };
  const auto after = [](CCooledD12& d, cooled_a::testing::GoldenSections& g) {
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
    const std::vector<uint16_t> curve(1024, 9);
    (void)d.IspSetGamma(curve.data(), 10);
    g.Section("gamma of 10 bits");
    int32_t ht = 0;
    uint32_t seconds = 0;
    (void)d.GetChamberHT(&ht);
    g.Section("chamber humidity and temperature");
    (void)d.GetUptime(&seconds);
    g.Section("uptime");
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(row, Plan(), true, true, true, before, after));
}

INSTANTIATE_TEST_SUITE_P(Records, Large9568GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
