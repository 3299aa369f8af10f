// Golden traces of the 720 x 540 (chip id 0x287A) class of the first board without the
// I/O lines, per record (USB 3 and USB 2): open; start in 8 bits and deep; exposures up
// to one longer than the frame; gains; speeds (one outside the table); a region and the
// whole frame; depth; realtime; black level, sharpening and denoise off and on; the
// frame-count trigger with a count of 3 and video mode again; the cooler and
// temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_720.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {
    {"tb48_m1365", 1021, "SIM-M1365"},
    {"tb48_m1365_usb2", 1022, "SIM-M1365-USB2"},
};

class Family720GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb720, Sensor720Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb720& d = Open(r.record, r.model, kTB48);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.conversion_gains = {};
    plan.exposures_us = {0, 1000, 100000};
    plan.gains = {100, 200, 1000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {650, 100, 720, 110};
    plan.heater_levels = {};
    const auto own = [&] {
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      (void)d.SetBlackLevel(100);
      g.Section("black level 100, deep");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
      (void)d.SetBlackLevel(100);
      g.Section("black level 100, 8 bits");
      (void)d.SetSharpen(300);
      g.Section("sharpening 300");
      (void)d.SetDenoise(0);
      g.Section("denoise off");
      (void)d.SetDenoise(60);
      g.Section("denoise 60");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(3);
      g.Section("trigger of 3");
      (void)d.SoftwareTrigger(0);
      g.Section("trigger stop");
      d.m_trigger_mode = 0;
      d.SetTriggerMode(1);
      g.Section("video mode");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family720GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family720GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
