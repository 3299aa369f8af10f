// Golden traces of the 8256 x 5616 class of the later board without the I/O block, per
// record (USB 3 and USB 2): open; start in every readout mode in 8 bits and deep;
// conversion gains; exposures up to one longer than the frame; gains; speeds; a region
// and the full frame; depth; the frame-count trigger and the free run; cooler, heater
// and temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_8256.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor8256Row* row;
};

const Record kRecords[] = {
    {"tb47_m12ab", 1007, "SIM-M12AB", &kTB47},
    {"tb47_m12ab_usb2", 1008, "SIM-M12AB-USB2", &kTB47},
};

class Family8256GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb8256, Sensor8256Row>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb8256& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 4000};
    plan.heater_levels = {1, 2, 3, 4, 0};
    plan.speeds = {0, 1, 2};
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

TEST_P(Family8256GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family8256GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
