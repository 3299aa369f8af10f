// Golden traces of the 6224 x 4168 class of the later board without the I/O block, per
// row and record (USB 3 and USB 2): open; start in every readout mode in 8 bits and
// deep; conversion gains; exposures up to one longer than the frame; gains; speeds; a
// region and the full frame; depth; low noise; the still switch; the frame-counter
// trigger with counts, the long single frame and the free run; the cooler, heater and
// temperature; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_6224.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor6224Row* row;
};

const Record kRecords[] = {
    {"tb26_m12c1", 849, "SIM-M12C1", &kTB26},
    {"tb26_m12c1_usb2", 850, "SIM-M12C1-USB2", &kTB26},
    {"tb27_m12b9", 851, "SIM-M12B9", &kTB27},
    {"tb27_m12b9_usb2", 852, "SIM-M12B9-USB2", &kTB27},
};

class Family6224GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb6224, Sensor6224Row>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb6224& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 1000};
    plan.speeds = {0, 1, 2};
    plan.region = {100, 10, 110, 20};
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
      (void)d.SwitchStill(1, 1, 0);
      g.Section("still switch to resolution 1");
      (void)d.SwitchStill(0, 0, 0);
      g.Section("back to resolution 0");
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(2);
      g.Section("trigger of 2");
      (void)d.SetExpoTime(5000001);
      (void)d.SoftwareTrigger(1);
      g.Section("a single frame of 5.000001 s");
      (void)d.SoftwareTrigger(2);
      g.Section("two frames of 5.000001 s");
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

TEST_P(Family6224GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family6224GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
