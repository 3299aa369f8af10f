// Golden traces of family A9, per class and record (USB 3 and USB 2): open; start at
// every readout in 8 bits and deep; conversion gains; exposures up to long frames; gains;
// speed levels; a region and the full frame; black level and realtime; the fourth
// revision's still switch; software trigger mode with a count of 3, a single frame of
// 5 s and one of 6 s; the cooler, heater and temperature; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a9.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const A9Row* row;
};

const Record kRecords[] = {
    {"a9_color_m1258", 207, "SIM-M1258", &kCTecA9Color},
    {"a9_color_m1258_usb2", 208, "SIM-M1258-USB2", &kCTecA9Color},
    {"a9_color_rev4_m1473", 209, "SIM-M1473", &kCTecA9ColorRev4},
    {"a9_color_rev4_m1473_usb2", 210, "SIM-M1473-USB2", &kCTecA9ColorRev4},
};

class FamilyA9GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA9, A9Row>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA9& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 5;
    plan.conversion_gains = {0, 1};
    plan.exposures_us = {0, 1000, 110778, 1000000};
    plan.gains = {100, 333, 2000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {5200, 100, 5280, 200};
    plan.heater_levels = r.row->board == A9Board::kRev4 ? std::vector<int32_t>{1, 4, 0} : std::vector<int32_t>{};
    const auto own = [&] {
      (void)d.SetBlackLevel(5);
      g.Section("black level 5");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      (void)d.SwitchStill(2, 1, 0);
      g.Section("still at resolution 2");
      (void)d.SwitchStill(0, 0, 0);
      g.Section("back to resolution 0");
      d.m_trigger_mode = 1;
      for (const uint32_t t : {5000000u, 6000000u}) {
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

TEST_P(FamilyA9GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA9GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
