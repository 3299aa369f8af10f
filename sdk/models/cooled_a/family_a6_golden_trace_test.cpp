// Golden traces of family A6, per class and record (USB 3 and USB 2), of both board
// generations: open; start at every mode in 8 bits and deep; the conversion gains;
// exposures from 0 to 3600 s (the first board's normal, frame-bound and long paths);
// gains; speed levels; a region and the full frame; black level, real-time mode and the
// flush; trigger mode with a count of 3 (on the first board: one restart); the cooler,
// heater and temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a6.h"
#include "models/cooled_a/frame_memory_golden_sections.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

template <class Row>
struct GoldenRecordA6 {
  const char* file;
  size_t record;
  const char* model;
  const Row* row;
};

// One record's scenarios on the class of its row; `plan_of` and `own` (the family's own
// sections) give what differs between the board generations.
template <class Driver, class Row>
class GoldenA6 : public ostrel::testing::DriverSimTest<Driver, Row>,
                 public ::testing::WithParamInterface<GoldenRecordA6<Row>> {
 protected:
  using Base = ostrel::testing::DriverSimTest<Driver, Row>;
  virtual void Own(Driver& d, testing::GoldenSections& g) = 0;
  virtual void Plan(testing::CooledGoldenPlan& plan) = 0;
  std::string Scenarios(const GoldenRecordA6<Row>& r) {
    Driver& d = this->Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*this->cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.conversion_gains = {1, 0};
    plan.speeds = {0, 1, 2};
    Plan(plan);
    testing::RunCooledGoldenScenarios(d, g, plan, [&] { Own(d, g); });
    this->driver.reset();
    g.Section("close");
    return g.Text();
  }
};

const GoldenRecordA6<A6Rev4Row> kGoldenA6[] = {
    {"a6_mono_rev4_m143f", 181, "SIM-M143F", &kCTecA6MonoRev4},
    {"a6_mono_rev4_m143f_usb2", 182, "SIM-M143F-USB2", &kCTecA6MonoRev4},
    {"a6_color_rev4_m1433", 187, "SIM-M1433", &kCTecA6ColorRev4},
    {"a6_color_rev4_m1433_usb2", 188, "SIM-M1433-USB2", &kCTecA6ColorRev4},
};

class FamilyA6GoldenTraceTest : public GoldenA6<CTecA6Rev4, A6Rev4Row> {
 protected:
  void Plan(testing::CooledGoldenPlan& plan) override {
    plan.exposures_us = {0, 10000, 5720000, 10000000, 3600000000u};
    plan.gains = {100, 300, 10000};
    plan.region = {4100, 2800, 4120, 2805};
    plan.heater_levels = {1, 4, 5, 0};
  }
  void Own(CTecA6Rev4& d, testing::GoldenSections& g) override { testing::RunFrameMemorySections(d, g); }
};

TEST_P(FamilyA6GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA6GoldenTraceTest, ::testing::ValuesIn(kGoldenA6),
                         group2::GoldenFileName<GoldenRecordA6<A6Rev4Row>>);

const GoldenRecordA6<A6FirstRow> kGoldenA6First[] = {
    {"a6_mono_m12cf", 179, "SIM-M12CF", &kCTecA6Mono},
    {"a6_mono_m12cf_usb2", 180, "SIM-M12CF-USB2", &kCTecA6Mono},
    {"a6_color_m11fd", 183, "SIM-M11FD", &kCTecA6Color},
    {"a6_color_m11fd_usb2", 184, "SIM-M11FD-USB2", &kCTecA6Color},
    {"a6_color_rev2_m121a", 185, "SIM-M121A", &kCTecA6ColorRev2},
    {"a6_color_rev2_m121a_usb2", 186, "SIM-M121A-USB2", &kCTecA6ColorRev2},
};

// The first board: the normal, frame-bound and long exposure paths, the coarse gain
// steps, a region below the smallest window; its own black level, real-time switch and
// flush.
class FamilyA6FirstGoldenTraceTest : public GoldenA6<CTecA6First, A6FirstRow> {
 protected:
  void Plan(testing::CooledGoldenPlan& plan) override {
    plan.exposures_us = {0, 10000, 100000, 10000000, 3600000000u};
    plan.gains = {100, 300, 2500, 20000};
    plan.region = {10, 10, 100, 100};
    plan.heater_levels = {1, 4, 5, 0};
  }
  void Own(CTecA6First& d, testing::GoldenSections& g) override {
    (void)d.SetBlackLevel(31);
    g.Section("black level 31");
    (void)d.SetRealtime(1);
    g.Section("real-time on");
    (void)d.DdrFlush();
    g.Section("flush");
  }
};

TEST_P(FamilyA6FirstGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA6FirstGoldenTraceTest, ::testing::ValuesIn(kGoldenA6First),
                         group2::GoldenFileName<GoldenRecordA6<A6FirstRow>>);

}  // namespace
}  // namespace ostrel::models::cooled_a
