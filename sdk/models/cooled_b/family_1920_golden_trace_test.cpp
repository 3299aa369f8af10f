// Golden traces of the 1920 x 1200 class, per row and record (USB 3 and USB 2): open;
// start in both readout modes in 8 bits and deep; conversion gains; exposures up to one
// that stretches the line; gains across the analogue sets; bandwidths by speed level; a
// region and the full frame; depth; the still switch; sequencer entries; the trigger
// engine with counts, an external source, the stop and re-arm, continuous frames and
// video mode; cooler, heater and temperature; stop; close. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/cooled_b/family_1920.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor1920Row* row;
};

const Record kRecords[] = {
    {"tb11_m1505", 648, "SIM-M1505", &kTB11},
    {"tb11_m1505_usb2", 649, "SIM-M1505-USB2", &kTB11},
    {"tb12_m1503", 650, "SIM-M1503", &kTB12},
    {"tb12_m1503_usb2", 651, "SIM-M1503-USB2", &kTB12},
};

class Family1920GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb1920, Sensor1920Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb1920& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.conversion_gains = {0, 1, 2};
    plan.exposures_us = {0, 10000, 2000000, 300000000};
    plan.gains = {100, 950, 1900, 5000};
    plan.speeds = {0, 4, 9};
    plan.region = {100, 10, 110, 20};
    plan.heater_levels = {1, 2, 3, 4, 0};
    const auto own = [&] {
      cooled_a::testing::DepthAndStillSections(d, g, 1);
      (void)d.SetSequencerExpoTime(2, 10000);
      g.Section("sequencer entry 2, 10000 us");
      (void)d.SetSequencerGain(2, 800);
      g.Section("sequencer entry 2, gain 800 %");
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(2);
      g.Section("trigger of 2");
      d.m_trigger_source = 1;
      (void)d.SoftwareTrigger(2);
      g.Section("trigger of 2 from an external source");
      d.m_trigger_source = 5;
      (void)d.SoftwareTrigger(0);
      g.Section("stop and re-arm");
      (void)d.SoftwareTrigger(0xFFFF);
      g.Section("continuous frames");
      d.m_trigger_mode = 2;
      d.SetTriggerMode(1);
      g.Section("external trigger mode");
      d.m_trigger_mode = 0;
      d.SetTriggerMode(2);
      g.Section("video mode");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family1920GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family1920GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
