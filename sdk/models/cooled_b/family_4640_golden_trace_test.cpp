// Golden traces of the 4640 x 3506 first-revision class, per row and record (USB 3 and
// USB 2): open; start at every readout in 8 bits and deep; exposures up to one longer
// than the frame; gains; speeds; a region and the full frame; depth; the frame-count
// trigger; the cooler, target and temperature; stop; close. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_4640.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor4640Row* row;
};

const Record kRecords[] = {
    {"tb36_m1064", 985, "SIM-M1064", &kTB36},
    {"tb36_m1064_usb2", 986, "SIM-M1064-USB2", &kTB36},
    {"tb38_m1063", 989, "SIM-M1063", &kTB38},
    {"tb38_m1063_usb2", 990, "SIM-M1063-USB2", &kTB38},
};

class Family4640GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb4640, Sensor4640Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb4640& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.exposures_us = {0, 1000, 2000000};
    plan.gains = {100, 400, 2000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {100, 101, 200, 301};
    plan.conversion_gains = {};
    plan.heater_levels = {};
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

TEST_P(Family4640GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family4640GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
