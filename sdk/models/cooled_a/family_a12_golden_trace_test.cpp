// Golden traces of family A12, per class and record (USB 3 and USB 2): open; start at
// each readout in 8 bits and deep; conversion gains; exposures across the normal,
// medium and long single-frame thresholds and up to 10 s; gains across the bands;
// speed levels; a region and the full frame; low noise; black level, realtime and
// flush; single frames on each trigger path; software trigger mode with a count of 3;
// the cooler, heater and temperature; stop; close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_a/family_a12.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const A12Row* row;
};

const Record kRecords[] = {
    {"a12_color_m12e0", 1011, "SIM-M12E0", &kCTecA12Color},
    {"a12_color_m12e0_usb2", 1012, "SIM-M12E0-USB2", &kCTecA12Color},
    {"a12_color_rev4_m146b", 1013, "SIM-M146B", &kCTecA12ColorRev4},
    {"a12_color_rev4_m146b_usb2", 1014, "SIM-M146B-USB2", &kCTecA12ColorRev4},
    {"a12_mono_m12e2", 1015, "SIM-M12E2", &kCTecA12Mono},
    {"a12_mono_m12e2_usb2", 1016, "SIM-M12E2-USB2", &kCTecA12Mono},
    {"a12_mono_rev4_m1469", 1017, "SIM-M1469", &kCTecA12MonoRev4},
    {"a12_mono_rev4_m1469_usb2", 1018, "SIM-M1469-USB2", &kCTecA12MonoRev4},
};

class FamilyA12GoldenTraceTest : public ostrel::testing::DriverSimTest<CTecA12, A12Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTecA12& d = Open(r.record, r.model, *r.row);
    testing::GoldenSections g(*cam);
    const bool rev4 = r.row->board == A5Board::kRev4;
    testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.conversion_gains = {0, 1, 2};
    plan.exposures_us = {0, 10000, 150001, 1000000, 10000000};
    plan.gains = {100, 199, 200, 794};
    plan.speeds = rev4 ? std::vector<uint16_t>{0, 4, 9} : std::vector<uint16_t>{0, 1, 2};
    plan.region = {9500, 100, 9568, 110};
    plan.heater_levels = {1, 4, 5, 0};
    const auto own = [&] {
      (void)d.SetLowNoise(false);
      g.Section("low noise off");
      (void)d.SetLowNoise(true);
      g.Section("low noise on");
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
      (void)d.SetBlackLevel(1);
      g.Section("black level 1");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      (void)d.DdrFlush();
      g.Section("flush");
      for (const uint32_t t : {150000u, 200001u, 6000000u}) {
        (void)d.SetExpoTime(t);
        g.Skip();
        (void)d.SoftwareTrigger(1);
        g.Section("one frame of " + std::to_string(t) + " us");
      }
      (void)d.SetExpoTime(1000);
      g.Skip();
    };
    testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FamilyA12GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA12GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_a
