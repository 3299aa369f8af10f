// Golden traces of the 5280 x 3956 class of the later board without the I/O block, per
// record (USB 3 and USB 2): open; start in every readout mode in 8 bits and deep;
// conversion gains; exposures up to one longer than the frame; gains; speeds; a region
// and the full frame; depth; the frame-counter trigger with counts, the long single
// frame, its release and the free run; the cooler and temperature; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_5280.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor5280Row* row;
};

const Record kRecords[] = {
    {"tb45_m125a", 1003, "SIM-M125A", &kTB45},
    {"tb45_m125a_usb2", 1004, "SIM-M125A-USB2", &kTB45},
};

class Family5280GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb5280, Sensor5280Row>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb5280& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 5;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 2000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {100, 10, 110, 20};
    const auto own = [&] {
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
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
      g.Section("stop and release");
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

TEST_P(Family5280GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family5280GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
