// Golden traces of the fourth board revision of family A6, per class and record (USB 3
// and USB 2): open; start at every mode in 8 bits and deep; the conversion gains;
// exposures from 0 to 3600 s; gains; speed levels; a region and the full frame; black
// level, real-time mode and the flush; trigger mode with a count of 3; the cooler,
// heater and temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a6.h"
#include "models/cooled_a/frame_memory_golden_sections.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct GoldenRecordA6 {
  const char* file;
  size_t record;
  const char* model;
  const A6Rev4Row* row;
};

const GoldenRecordA6 kGoldenA6[] = {
    {"a6_mono_rev4_m143f", 181, "SIM-M143F", &kCTecA6MonoRev4},
    {"a6_mono_rev4_m143f_usb2", 182, "SIM-M143F-USB2", &kCTecA6MonoRev4},
    {"a6_color_rev4_m1433", 187, "SIM-M1433", &kCTecA6ColorRev4},
    {"a6_color_rev4_m1433_usb2", 188, "SIM-M1433-USB2", &kCTecA6ColorRev4},
};

class FamilyA6GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA6Rev4, A6Rev4Row>,
                                public ::testing::WithParamInterface<GoldenRecordA6> {
 protected:
  std::string Scenarios(const GoldenRecordA6& r) {
    CTecA6Rev4& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.conversion_gains = {1, 0};
    plan.exposures_us = {0, 10000, 5720000, 10000000, 3600000000u};
    plan.gains = {100, 300, 10000};
    plan.speeds = {0, 1, 2};
    plan.region = {4100, 2800, 4120, 2805};
    plan.heater_levels = {1, 4, 5, 0};
    const auto own = [&] { testing::RunFrameMemorySections(d, g); };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA6GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA6GoldenTraceTest, ::testing::ValuesIn(kGoldenA6),
                         group2::GoldenFileName<GoldenRecordA6>);

}  // namespace
}  // namespace ostrel::models::cooled_a
