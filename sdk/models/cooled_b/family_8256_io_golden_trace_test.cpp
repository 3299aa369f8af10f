// Golden traces of the 8256 x 5616 classes of the boards with the I/O block, per row and
// record (USB 3 and USB 2): open; start in every readout mode in 8 bits and deep;
// conversion gains; exposures up to one longer than the frame; gains; speeds; a region
// and the full frame; depth; low noise; the still switch; the trigger engine with a
// count, the stop and re-arm and video mode; cooler and temperature; stop; close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_8256_io.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor8256IoRow* row;
};

const Record kRecords[] = {
    {"tb09_m13fc", 273, "SIM-M13FC", &kTB09},
    {"tb09_m13fc_usb2", 274, "SIM-M13FC-USB2", &kTB09},
    {"tb19_m143d", 664, "SIM-M143D", &kTB19},
    {"tb19_m143d_usb2", 665, "SIM-M143D-USB2", &kTB19},
};

class Family8256IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb8256Io, Sensor8256IoRow>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb8256Io& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 8;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {100, 10, 110, 20};
    if (!r.row->first_board) plan.heater_levels = {1, 2, 3, 4, 0};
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
      (void)d.SoftwareTrigger(0);
      g.Section("stop and re-arm");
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

TEST_P(Family8256IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family8256IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
