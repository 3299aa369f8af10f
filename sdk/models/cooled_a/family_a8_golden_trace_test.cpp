// Golden traces of family A8, per class and record (USB 3 and USB 2): open; start at
// each resolution in 8 bits and deep; exposures from 0 us to 10 s; gains; speed levels;
// a region and the full frame; a depth change; black level, realtime and flush; the
// long single frame's entry and exit and a continuous run at 6 s; software trigger
// mode with a count of 3; the cooler, heater and temperature; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a8.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const A8Row* row;
};

const Record kRecords[] = {
    {"a8_mono_m11d2", 199, "SIM-M11D2", &kCTecA8Mono},
    {"a8_mono_m11d2_usb2", 200, "SIM-M11D2-USB2", &kCTecA8Mono},
    {"a8_mono_rev4_m1445", 201, "SIM-M1445", &kCTecA8MonoRev4},
    {"a8_mono_rev4_m1445_usb2", 202, "SIM-M1445-USB2", &kCTecA8MonoRev4},
    {"a8_color_m1114", 203, "SIM-M1114", &kCTecA8Color},
    {"a8_color_m1114_usb2", 204, "SIM-M1114-USB2", &kCTecA8Color},
    {"a8_color_rev4_m1443", 205, "SIM-M1443", &kCTecA8ColorRev4},
    {"a8_color_rev4_m1443_usb2", 206, "SIM-M1443-USB2", &kCTecA8ColorRev4},
};

class FamilyA8GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA8, A8Row>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA8& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.conversion_gains = {};
    plan.exposures_us = {0, 50, 1000, 100000, 10000000};
    plan.gains = {100, 150, 300};
    plan.speeds = {0, 1, 2, 3, 4};
    plan.region = {10, 10, 100, 100};
    if (r.row->board == A8Board::kRev4) plan.heater_levels = {1, 2, 3, 4, 9, 0};
    const auto own = [&] {
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
      (void)d.SetBlackLevel(40);
      g.Section("black level 40");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      (void)d.DdrFlush();
      g.Section("flush");
      (void)d.SetExpoTime(6000000);
      g.Skip();
      (void)d.SoftwareTrigger(1);
      g.Section("one frame of 6 s");
      (void)d.SetExpoTime(1000000);
      g.Skip();
      (void)d.SoftwareTrigger(1);
      g.Section("one frame of 1 s after the long one");
      (void)d.SetExpoTime(6000000);
      g.Skip();
      (void)d.SoftwareTrigger(0xFFFF);
      g.Section("continuous at 6 s");
      (void)d.SetExpoTime(1000000);
      g.Skip();
    };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA8GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA8GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
