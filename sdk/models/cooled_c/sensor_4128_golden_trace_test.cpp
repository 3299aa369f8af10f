// Golden traces of the cooled 4128 x 2808 pair per record (monochrome and colour, USB 3
// and USB 2): the group's scenarios on speed levels (open; start in every readout at
// both depths; conversion gains; exposures from 0 past a frame; gains; speeds; a region
// from the right edge and the whole frame; depth and real time; the still switch;
// sequencer steps; the trigger engine with a count, the stop and re-arm, the continuous
// run, external mixed and video; cooling with the heater; stop; close) with this pair's
// global reset: refused without a count first, then on with one, a trigger of 3 counted
// as 5, the stop and re-arm, the reload and global reset off. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include "models/common/group_c_golden.h"
#include "models/cooled_c/sensor_4128.h"

namespace ostrel::models::cooled_c {
namespace {

using cooled_a::testing::GoldenSections;
using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c10_m1437", 510, "SIM-M1437"},
    {"c10_m1437_usb2", 511, "SIM-M1437-USB2"},
    {"c11_m140e", 512, "SIM-M140E"},
    {"c11_m140e_usb2", 513, "SIM-M140E-USB2"},
};

using Sensor4128GoldenTraceTest = testing::GroupCGoldenTest<CCooledC10, Cooled4128Row>;

TEST_P(Sensor4128GoldenTraceTest, MatchesItsReviewedTrace) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 4;
  plan.exposures_us = {0, 10000, 2000000};
  plan.gains = {100, 400, 5000};
  plan.speeds = {0, 1, 2};
  plan.region = {100, 100, 110, 110};
  const auto before = [](CCooledC10& d, GoldenSections& g) {
    d.PlBase::m_global_reset = 1;
    (void)d.SetGlobalReset(1);
    g.Section("global reset without a count");
  };
  const auto after = [](CCooledC10& d, GoldenSections& g) {
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    d.PlBase::m_global_reset = 1;
    (void)d.SetGlobalReset(1);
    g.Section("global reset on with the count");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger of 3 under global reset");
    (void)d.SoftwareTrigger(0);
    g.Section("stop and re-arm");
    (void)d.ReloadSensor();
    g.Section("reload");
    d.PlBase::m_global_reset = 0;
    (void)d.SetGlobalReset(0);
    g.Section("global reset off");
  };
  const Cooled4128Row& row = GetParam().record >= 512 ? kC11 : kC10;
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(row, plan, true, true, true, before, after));
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor4128GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
