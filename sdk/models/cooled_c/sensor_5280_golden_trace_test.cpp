// Golden traces of the 5280 x 3954 colour camera per record (USB 3 and USB 2): the
// group's scenarios in the five readouts at both depths, conversion gains, exposures
// from 0 to one longer than the frame, gains, a region and the full frame, bandwidths,
// depth and real time, the still switch, the sequencer, the trigger engine, cooling with
// the heater, stop, close; and the single triggered frames on both sides of 5 s, the
// long drive and its way back.
#include "models/common/group_c_golden.h"
#include "models/cooled_c/sensor_5280.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c14_m1471", 518, "SIM-M1471"},
    {"c14_m1471_usb2", 519, "SIM-M1471-USB2"},
};

using Sensor5280GoldenTraceTest = testing::GroupCGoldenTest<CCooledC14, Sensor5280Row>;

TEST_P(Sensor5280GoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 5;
  plan.exposures_us = {0, 1000, 10000000};
  plan.gains = {100, 200, 800};
  plan.region = {1600, 800, 2100, 1100};
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(kC14, plan, true));
}

TEST_P(Sensor5280GoldenTraceTest, TheLongSingleFrameMatchesItsReviewedTrace) {
  const GoldenRecord& r = GetParam();
  CCooledC14& d = Open(r.record, r.model, kC14);
  cooled_a::testing::GoldenSections g(*cam);
  g.Skip();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  (void)d.SetBandwidth(100, true);
  (void)d.StartSensor();
  g.Section("start in software-trigger mode");
  for (const uint32_t time : {4000000u, 6000000u}) {
    ASSERT_EQ(d.SetExpoTime(time), S_OK);
    (void)d.SetExpoTimeInternal(time);
    g.Section("exposure " + std::to_string(time) + " us");
    (void)d.SoftwareTrigger(1);
    g.Section("one frame");
  }
  (void)d.SoftwareTrigger(0);
  g.Section("trigger stop");
  d.m_trigger_source = 1;
  (void)d.SoftwareTrigger(1);
  g.Section("one long frame on the external source");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("video mode");
  (void)d.StopCamera();
  g.Section("stop");
  driver.reset();
  g.Section("close");
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, std::string(r.file) + "_long", g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor5280GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
