// Golden traces of family A5, per class and record (USB 3 and USB 2): open; start in
// every readout mode in 8 bits and deep; conversion gains; exposures from below a line
// to long frames; gains; speed levels; a region and the full frame; low noise and full
// well; software trigger mode with a count of 3 and a long single frame; the cooler,
// heater and temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a5.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const A5Row* row;
};

const Record kRecords[] = {
    {"a5_mono_m13af", 171, "SIM-M13AF", &kCTecA5Mono},
    {"a5_mono_m13af_usb2", 172, "SIM-M13AF-USB2", &kCTecA5Mono},
    {"a5_mono_rev4_m1424", 173, "SIM-M1424", &kCTecA5MonoRev4},
    {"a5_mono_rev4_m1424_usb2", 174, "SIM-M1424-USB2", &kCTecA5MonoRev4},
    {"a5_color_m12bb", 175, "SIM-M12BB", &kCTecA5Color},
    {"a5_color_m12bb_usb2", 176, "SIM-M12BB-USB2", &kCTecA5Color},
    {"a5_color_rev4_m1426", 177, "SIM-M1426", &kCTecA5ColorRev4},
    {"a5_color_rev4_m1426_usb2", 178, "SIM-M1426-USB2", &kCTecA5ColorRev4},
};

class FamilyA5GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA5, A5Row>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA5& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.conversion_gains = {0, 1, 2};
    plan.exposures_us = {1, 1000, 25014, 1000000};
    plan.gains = {100, 400, 15000};
    plan.speeds = {0, 1, 2};
    plan.region = {3000, 0, 3008, 100};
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
      // The trigger exposure of a single long frame.
      d.m_trigger_mode = 1;
      (void)d.SetExpoTime(5000001);
      g.Skip();
      (void)d.SoftwareTrigger(1);
      g.Section("one frame of 5000001 us");
      d.m_trigger_mode = 0;
    };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA5GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA5GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
