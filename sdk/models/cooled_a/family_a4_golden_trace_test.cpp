// Golden traces of family A4, per record (USB 3 and USB 2, with and without a position
// receiver): open; start at both resolutions in 8 bits and deep; the conversion gains
// (HDR included); exposures from 0 to 3600 s; gains; speed levels; a region and the
// full frame; black level, the HDR merge, real-time mode and the flush; trigger mode
// with a count of 3; the cooler, heater and temperature; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/frame_memory_golden_sections.h"
#include "models/cooled_a/family_a4.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct GoldenRecordA4 {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecordA4 kGoldenA4[] = {
    {"a4_color_m1435", 169, "SIM-M1435"},
    {"a4_color_m1435_usb2", 170, "SIM-M1435-USB2"},
    {"a4_color_m1435_gps", 169, "SIM-M1435-GPS"},
    {"a4_color_m1435_gps_usb2", 170, "SIM-M1435-GPS-USB2"},
};

class FamilyA4GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA4, A4Row>,
                                public ::testing::WithParamInterface<GoldenRecordA4> {
 protected:
  std::string Scenarios(const GoldenRecordA4& r) {
    CTecA4& d = Open(r.record, r.model, kCTecA4Color);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.conversion_gains = {1, 2, 0};
    plan.exposures_us = {0, 1000, 22740, 1000000, 3600000000u};
    plan.gains = {100, 1000, 15000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {3700, 2150, 3800, 2159};
    plan.heater_levels = {1, 4, 5, 0};
    const auto own = [&] {
      (void)d.SetHdrKb(100, 24);
      g.Section("HDR merge 100, 24");
      testing::RunFrameMemorySections(d, g);
    };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA4GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA4GoldenTraceTest, ::testing::ValuesIn(kGoldenA4),
                         group2::GoldenFileName<GoldenRecordA4>);

}  // namespace
}  // namespace ostrel::models::cooled_a
