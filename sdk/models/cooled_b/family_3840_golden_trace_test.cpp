// Golden traces of the 3840 x 2160 (chip id 0x485A) class of the later board without the
// I/O block, per record (USB 3 and USB 2): open; start at both readouts in 8 bits and
// deep; conversion gains; exposures up to one longer than the frame; gains; speeds (one
// outside the table); a region and the full frame; depth; realtime; the still switch;
// the frame-count trigger with a count of 3 and video mode again; the cooler and
// temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_3840.h"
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
    {"tb20_m12f6", 837, "SIM-M12F6"},
    {"tb20_m12f6_usb2", 838, "SIM-M12F6-USB2"},
};

class Family3840GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb3840, Sensor3840Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb3840& d = Open(r.record, r.model, kTB20);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 1000};
    plan.speeds = {0, 1, 2, 3, 4, 5};
    plan.region = {3600, 0, 3840, 100};
    plan.heater_levels = {};
    const auto own = [&] {
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      (void)d.SwitchStill(1, 1, 0);
      g.Section("still switch to resolution 1");
      (void)d.SwitchStill(0, 0, 0);
      g.Section("back to resolution 0");
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(3);
      g.Section("trigger of 3");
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

TEST_P(Family3840GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family3840GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
