// Golden traces of the third revision of the 4128 x 2808 colour camera, per record
// (USB 3 and USB 2) with the newer firmware the simulated camera reports: open; start
// in every readout mode in 8 bits and deep; conversion gains; exposures up to one
// longer than the frame; gains; a region and the full frame; depth; realtime;
// bandwidths with a precise frame rate; the still switch; software trigger mode with a
// count of 3; the cooler and temperature; stop; close. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_4128_rev3.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor4128Row* row;
};

const Record kRecords[] = {
    {"tb25_m1318", 847, "SIM-M1318", &kTB25},
    {"tb25_m1318_usb2", 848, "SIM-M1318-USB2", &kTB25},
};

class Family4128Rev3GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb4128Rev3, Sensor4128Row>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb4128Rev3& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {};  // the readout rate goes by bandwidth
    plan.region = {100, 10, 110, 20};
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
      d.m_precise = 100;
      for (const uint8_t percent : {uint8_t(100), uint8_t(50), uint8_t(1)}) {
        (void)d.SetBandwidth(percent, true);
        g.Section("bandwidth " + std::to_string(percent) + " %");
      }
      (void)d.SwitchStill(1, 1, 0);
      g.Section("still switch to resolution 1");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family4128Rev3GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family4128Rev3GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
