// Golden traces of family A3, per class and record (USB 3 and USB 2): open; start at
// both resolutions in 8 bits and deep; conversion gains; exposures from below 5 us to
// long frames; gains; speed levels; a region and the full frame; black level, real
// time and the flush; software trigger mode with a count of 3; the cooler, heater and
// temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a3.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const A3Row* row;
};

const Record kRecords[] = {
    {"a3_mono_m1245", 163, "SIM-M1245", &kCTecA3Mono},
    {"a3_mono_m1245_usb2", 164, "SIM-M1245-USB2", &kCTecA3Mono},
    {"a3_color_m1241", 165, "SIM-M1241", &kCTecA3Color},
    {"a3_color_m1241_usb2", 166, "SIM-M1241-USB2", &kCTecA3Color},
    {"a3_color_rev4_m1441", 167, "SIM-M1441", &kCTecA3ColorRev4},
    {"a3_color_rev4_m1441_usb2", 168, "SIM-M1441-USB2", &kCTecA3ColorRev4},
};

class FamilyA3GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA3, A3Row>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA3& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.exposures_us = {3, 1000, 19300, 300000000};
    plan.gains = {100, 200, 25000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {3190, 0, 3195, 100};
    if (r.row->colour) plan.heater_levels = {1, 4, 5, 0};
    const auto own = [&] {
      (void)d.SetBlackLevel(10);
      g.Section("black level 10");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      (void)d.DdrFlush();
      g.Section("flush");
    };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA3GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA3GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
