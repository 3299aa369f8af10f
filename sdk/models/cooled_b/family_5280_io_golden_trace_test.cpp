// Golden traces of the 5280 x 3956 class of the later board with the I/O block, per
// record (USB 3 and USB 2): open; start in every readout mode in 8 bits and deep;
// conversion gains; exposures up to one longer than the frame; gains; speeds; a region
// and the full frame; depth; the still switch; the trigger engine with counts, the long
// single frame, the stop and re-arm and video mode; cooler, heater and temperature;
// stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_5280_io.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor5280IoRow* row;
};

const Record kRecords[] = {
    {"tb46_m146d", 1005, "SIM-M146D", &kTB46},
    {"tb46_m146d_usb2", 1006, "SIM-M146D-USB2", &kTB46},
};

class Family5280IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb5280Io, Sensor5280IoRow>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb5280Io& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 5;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 2000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {100, 10, 110, 20};
    plan.heater_levels = {1, 2, 3, 4, 0};
    const auto own = [&] {
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
      (void)d.SwitchStill(3, 1, 0);
      g.Section("still switch to resolution 3");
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
      (void)d.SoftwareTrigger(3);
      g.Section("three frames of 5.000001 s");
      (void)d.SoftwareTrigger(0);
      g.Section("stop and re-arm");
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

TEST_P(Family5280IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family5280IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
