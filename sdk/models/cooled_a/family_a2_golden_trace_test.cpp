// Golden traces of family A2, per class and record (USB 3 and USB 2): open; start at
// both resolutions in 8 bits and deep; the three conversion gains; exposures from 0 to
// 300 s (the line stretch and the standby above 10 s); gains; speed levels; a region
// and the full frame; black level, real-time mode and the flush; trigger mode and a
// trigger; the cooler, heater and temperature; stop; close. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/frame_memory_golden_sections.h"
#include "models/cooled_a/family_a2.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct GoldenRecordA2 {
  const char* file;
  size_t record;
  const char* model;
  const A2Row* row;
};

const GoldenRecordA2 kGoldenA2[] = {
    {"a2_mono_m1509", 159, "SIM-M1509", &kCTecA2Mono},
    {"a2_mono_m1509_usb2", 160, "SIM-M1509-USB2", &kCTecA2Mono},
    {"a2_color_m1485", 161, "SIM-M1485", &kCTecA2Color},
    {"a2_color_m1485_usb2", 162, "SIM-M1485-USB2", &kCTecA2Color},
};

class FamilyA2GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA2, A2Row>,
                                public ::testing::WithParamInterface<GoldenRecordA2> {
 protected:
  std::string Scenarios(const GoldenRecordA2& r) {
    CTecA2& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.conversion_gains = {1, 2, 0};
    plan.exposures_us = {0, 100, 10000, 1000000, 10000001, 30000000, 300000000};
    plan.gains = {100, 2620, 60000};
    plan.speeds = {0, 1, 2};
    plan.region = {1800, 1190, 1900, 1199};
    plan.heater_levels = {1, 4, 5, 0};
    const auto own = [&] {
      testing::RunFrameMemorySections(d, g);
    };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA2GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA2GoldenTraceTest, ::testing::ValuesIn(kGoldenA2),
                         group2::GoldenFileName<GoldenRecordA2>);

}  // namespace
}  // namespace ostrel::models::cooled_a
