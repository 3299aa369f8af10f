// Golden traces of family A10, per class and record (USB 3 and USB 2): open; start at
// every readout in 8 bits and deep; conversion gains; exposures from below a line to long
// frames; gains across the bands; speed levels; a region and the full frame; black level,
// low noise, full well and realtime; software trigger mode with a count of 3 and single
// frames on each of the three sequences; the cooler, heater and temperature; stop; close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a10.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const A10Row* row;
};

const Record kRecords[] = {
    {"a10_mono_m12bf", 211, "SIM-M12BF", &kCTecA10Mono},
    {"a10_mono_m12bf_usb2", 212, "SIM-M12BF-USB2", &kCTecA10Mono},
    {"a10_mono_rev4_m1428", 213, "SIM-M1428", &kCTecA10MonoRev4},
    {"a10_mono_rev4_m1428_usb2", 214, "SIM-M1428-USB2", &kCTecA10MonoRev4},
    {"a10_color_m12b7", 215, "SIM-M12B7", &kCTecA10Color},
    {"a10_color_m12b7_usb2", 216, "SIM-M12B7-USB2", &kCTecA10Color},
    {"a10_color_rev4_m13da", 217, "SIM-M13DA", &kCTecA10ColorRev4},
    {"a10_color_rev4_m13da_usb2", 218, "SIM-M13DA-USB2", &kCTecA10ColorRev4},
};

class FamilyA10GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA10, A10Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA10& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.conversion_gains = {0, 1, 2};
    plan.exposures_us = {1, 1000, 300000, 1000000};
    plan.gains = {100, 200, 794, 10000};
    plan.speeds = {0, 5, 9};
    plan.region = {6200, 0, 6224, 100};
    plan.heater_levels = {1, 4, 5, 0};
    const auto own = [&] {
      (void)d.SetBlackLevel(1);
      g.Section("black level 1");
      (void)d.SetLowNoise(false);
      g.Section("low noise off");
      (void)d.SetLowNoise(true);
      g.Section("low noise on");
      d.m_high_fullwell = 1;
      (void)d.SetHighFullwell(1);
      g.Section("full well on");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      // Single frames on each sequence: counted, flushed, long.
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

TEST_P(FamilyA10GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA10GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
