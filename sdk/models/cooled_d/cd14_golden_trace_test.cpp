// Golden traces of the Cd14 camera per record (M138C on USB 3 and USB 2): open with the
// 10 ms identification poll, starts in the six readouts at both depths (start list,
// sensor check, readout table, window, packing and frame ring, line length, the stream),
// exposures from 1 us to past the frame and 10 s, gains across the digital factors, the
// three speeds, a small region and the full frame, low noise, conversion gain and black
// level, depth and real time, the still switch, the sequencer, the trigger modes, a count
// of 3, the stop, the continuous run, the long single frame past 5 s, the four delays,
// the global reset, digital gain, the voltage limit, the humidity sensors, the cooler
// target and cooling with the heater, stop, close. Compared with the reviewed copies
// under golden/.
#include "models/common/group_c_golden.h"
#include "models/cooled_d/cd14.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 6;
  plan.conversion_gains = {0, 1};
  plan.exposures_us = {1, 1000, 100000, 10000000};
  plan.gains = {100, 6400, 12700};
  plan.speeds = {0, 1, 2};
  plan.region = {10, 5, 50, 20};
  return plan;
}

const GoldenRecord kRecords[] = {
    {"cd14_m138c", 853, "SIM-M138C"},
    {"cd14_m138c_usb2", 854, "SIM-M138C-USB2"},
};

using Cd14GoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCd14, RowCd14>;

TEST_P(Cd14GoldenTraceTest, MatchesItsReviewedTrace) {
  const auto before = [](CCd14& d, cooled_a::testing::GoldenSections& g) {
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise");
    (void)d.SetBlackLevel(5);
    g.Section("black level 5");
  };
  const auto after = [](CCd14& d, cooled_a::testing::GoldenSections& g) {
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    (void)d.SetExpoTime(5000001);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("long single frame");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SetGlobalReset(1);
    g.Section("global reset");
    (void)d.SetExposurePreDelay(10);
    (void)d.SetExposurePostDelay(20);
    (void)d.SetLinePreDelay(30);
    (void)d.SetLinePostDelay(40);
    (void)d.SetLinePostDelay(60000000);
    g.Section("delays, the last refused");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.SetDigitalGain(8);
    (void)d.SetDigitalGain(3);
    g.Section("digital gain 8, 3 refused");
    (void)d.SetTecVoltage(40);
    g.Section("voltage limit 40");
    int32_t ht = 0;
    int16_t target = 0;
    (void)d.GetChamberHT(&ht);
    (void)d.GetEnvHT(&ht);
    (void)d.GetTECTarget(&target);
    (void)d.GetTecVoltage();
    g.Section("humidity sensors, cooler target and drive");
    (void)d.SetHwPercent(50);
    (void)d.SetSharpen(30);
    (void)d.SetDenoise(5);
    g.Section("hardware percent, sharpening, denoise");
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(kCd14, Plan(), true, true, true, before, after));
}

INSTANTIATE_TEST_SUITE_P(Records, Cd14GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
