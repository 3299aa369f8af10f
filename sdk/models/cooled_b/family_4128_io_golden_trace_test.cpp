// Golden traces of the 4128 x 2808 later-board (I/O block) class, per row and record
// (USB 3 and USB 2): open; start in every readout mode in 8 bits and deep; conversion
// gains; exposures up to one longer than the frame; gains; speeds; a region and the
// full frame; depth; realtime; the still switch; software trigger mode with a count of
// 3, the re-arm and the continuous run; the cooler, heater and temperature; stop;
// close. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_4128_io.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor4128IoRow* row;
};

const Record kRecords[] = {
    {"tb16_m1439", 658, "SIM-M1439", &kTB16},
    {"tb16_m1439_usb2", 659, "SIM-M1439-USB2", &kTB16},
    {"tb24_m143b", 845, "SIM-M143B", &kTB24},
    {"tb24_m143b_usb2", 846, "SIM-M143B-USB2", &kTB24},
};

class Family4128IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb4128Io, Sensor4128IoRow>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb4128Io& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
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
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
      (void)d.SwitchStill(1, 1, 0);
      g.Section("still switch to resolution 1");
      (void)d.SwitchStill(0, 0, 0);
      g.Section("back to resolution 0");
      (void)d.SoftwareTrigger(0);
      g.Section("trigger re-arm");
      (void)d.SoftwareTrigger(0xFFFF);
      g.Section("continuous run");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family4128IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family4128IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
