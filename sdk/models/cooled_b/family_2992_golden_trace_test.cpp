// Golden traces of the 2992 x 3000 class of the later board without the I/O block, per
// record (USB 3 and USB 2): open; start at every readout in 8 bits and deep; conversion
// gains; exposures up to one longer than the frame; gains; speeds; a region and the full
// frame; depth; low noise; realtime; the still switch; the frame-counter trigger with a
// count of 3, the long single frame and the ordinary count again; the cooler, heater and
// temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_2992.h"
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
    {"tb22_m12bd", 841, "SIM-M12BD"},
    {"tb22_m12bd_usb2", 842, "SIM-M12BD-USB2"},
};

class Family2992GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb2992, Sensor2992Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb2992& d = Open(r.record, r.model, kTB22);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 10000};
    plan.speeds = {0, 1, 2};
    plan.region = {2900, 10, 2990, 20};
    plan.heater_levels = {1, 2, 3, 4, 0};
    const auto own = [&] {
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
      (void)d.SetLowNoise(true);
      g.Section("low noise");
      (void)d.SetLowNoise(false);
      g.Section("normal readout");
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
      (void)d.SetExpoTime(6000000);
      (void)d.SoftwareTrigger(1);
      g.Section("long single frame of 6 s");
      (void)d.SoftwareTrigger(2);
      g.Section("trigger of 2 exposing long");
      (void)d.SetExpoTime(10000);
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

TEST_P(Family2992GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family2992GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
