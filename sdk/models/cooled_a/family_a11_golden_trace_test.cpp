// Golden traces of family A11, on both records (USB 3 and USB 2): open; start at every
// readout in 8 bits and deep; conversion gains; exposures from below a line to long
// frames; gains across the high-gain switch; speed levels; a region and the full frame;
// black level and low noise (a full restart); software trigger mode with a count of 3
// and single frames on each of the three sequences; the cooler, heater and temperature;
// stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a11.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {
    {"a11_color_m12e4", 1009, "SIM-M12E4"},
    {"a11_color_m12e4_usb2", 1010, "SIM-M12E4-USB2"},
};

class FamilyA11GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA11, A11Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA11& d = Open(r.record, r.model, kCTecA11Color);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.conversion_gains = {0, 1, 2};
    plan.exposures_us = {1, 10000, 300000, 1000000};
    plan.gains = {100, 793, 794, 10000};
    plan.speeds = {0, 1, 9};
    plan.region = {6000, 0, 6064, 100};
    plan.heater_levels = {1, 4, 5, 0};
    const auto own = [&] {
      (void)d.SetBlackLevel(1);
      g.Section("black level 1");
      (void)d.SetLowNoise(true);
      g.Section("low noise on");
      (void)d.SetLowNoise(false);
      g.Section("low noise off");
      d.m_trigger_mode = 1;
      for (const uint32_t t : {100000u, 1000000u, 6000000u}) {
        (void)d.SetExpoTime(t);
        g.Skip();
        (void)d.SoftwareTrigger(1);
        g.Section("one frame of " + std::to_string(t) + " us");
      }
      d.m_trigger_mode = 0;
    };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA11GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA11GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
