// Golden traces of the 6064 x 4040 colour camera on the second FPGA register map, per
// record (M12EC on USB 3 and USB 2): starts in the three readouts at both depths (start-up,
// readout list, window, frame memory, line period, the stream), exposures from 1 us to
// past the frame and 10 s, gains, conversion gains, the three speeds, a small region and
// the full frame, low noise re-initialising the sensor, depth and real time, the still
// switch, the sequencer, the trigger engine's modes, a count of 3, the stop, the
// continuous run and the long single frame past 5 s, re-arm, gamma, sharpening and
// denoise, fan levels, cooling with the heater, stop, close. Compared with the reviewed
// copies under golden/.
#include <vector>

#include "models/common/group_c_golden.h"
#include "models/cooled_d/colour_6064.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 3;
  plan.conversion_gains = {1, 0};
  plan.exposures_us = {1, 1000, 100000, 10000000};
  plan.gains = {100, 400, 10000};
  plan.speeds = {0, 1, 2};
  plan.region = {10, 5, 50, 20};
  return plan;
}

const GoldenRecord kRecords[] = {{"d11_m12ec", 831, "SIM-M12EC"}, {"d11_m12ec_usb2", 832, "SIM-M12EC-USB2"}};

using Colour6064GoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD11, Colour6064Row>;

TEST_P(Colour6064GoldenTraceTest, MatchesItsReviewedTrace) {
  const auto before = [](CCooledD11& d, cooled_a::testing::GoldenSections& g) {
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise");
  };
  const auto after = [](CCooledD11& d, cooled_a::testing::GoldenSections& g) {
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
                                Scenarios(kD11, Plan(), true, true, true, before, after));
}

INSTANTIATE_TEST_SUITE_P(Records, Colour6064GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
