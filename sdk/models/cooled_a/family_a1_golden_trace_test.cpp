// Golden traces of family A1, per class and record (USB 3 and USB 2): open; start in
// 8 bits and deep; conversion gains; exposures from 5 us to 300 s; gains; speed
// levels; a region and the full frame; software trigger mode with a count of 3; the
// cooler, heater and temperature; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a1.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const A1Row* row;
};

const Record kRecords[] = {
    {"a1_mono_m124d", 151, "SIM-M124D", &kCTecA1Mono},
    {"a1_mono_m124d_usb2", 152, "SIM-M124D-USB2", &kCTecA1Mono},
    {"a1_mono_rev4_m14df", 153, "SIM-M14DF", &kCTecA1MonoRev4},
    {"a1_mono_rev4_m14df_usb2", 154, "SIM-M14DF-USB2", &kCTecA1MonoRev4},
    {"a1_mono_rev4_m14df_gps", 153, "SIM-M14DF-GPS", &kCTecA1MonoRev4},
    {"a1_color_m1249", 155, "SIM-M1249", &kCTecA1Color},
    {"a1_color_m1249_usb2", 156, "SIM-M1249-USB2", &kCTecA1Color},
    {"a1_color_rev4_m1465", 157, "SIM-M1465", &kCTecA1ColorRev4},
    {"a1_color_rev4_m1465_usb2", 158, "SIM-M1465-USB2", &kCTecA1ColorRev4},
};

class FamilyA1GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA1, A1Row>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA1& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    const bool rev4 = r.row->board == A1Board::kRev4;
    testing::CooledGoldenPlan plan;
    plan.exposures_us = {0, 5, 1000, 116405, 300000000};
    plan.gains = {100, 1000, 25000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {1580, 0, 1590, 100};
    if (rev4) plan.heater_levels = {1, 4, 5, 0};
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

TEST_P(FamilyA1GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA1GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
