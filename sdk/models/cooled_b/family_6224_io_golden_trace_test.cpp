// Golden traces of the 6224 x 4168 later-board (I/O block) class, per row and record
// (USB 3 and USB 2): open; start in every readout mode in 8 bits and deep; conversion
// gains; exposures up to one longer than the frame; gains; speeds; a region and the
// full frame; depth; low noise; realtime; the still switch; software trigger mode with
// a count of 3, the long-exposure state entered and left, the re-arm and the continuous
// run; the cooler, heater and temperature; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_6224_io.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor6224IoRow* row;
};

const Record kRecords[] = {
    {"tb17_m13de", 660, "SIM-M13DE", &kTB17},
    {"tb17_m13de_usb2", 661, "SIM-M13DE-USB2", &kTB17},
    {"tb18_m13dc", 662, "SIM-M13DC", &kTB18},
    {"tb18_m13dc_usb2", 663, "SIM-M13DC-USB2", &kTB18},
};

class Family6224IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb6224Io, Sensor6224IoRow>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb6224Io& d = Open(r.record, r.model, *r.row);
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
      (void)d.SetBlackLevel(20);
      g.Section("black level 20");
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
      (void)d.SoftwareTrigger(2);
      g.Section("trigger of 2");
      (void)d.SetExpoTimeInternal(6000000);
      g.Section("6 s: the long-exposure state");
      (void)d.SoftwareTrigger(2);
      g.Section("trigger of 2 exposing long");
      (void)d.SetExpoTimeInternal(10000);
      g.Section("10 ms: the state left");
      (void)d.SoftwareTrigger(0);
      g.Section("trigger re-arm");
      (void)d.SetExpoTimeInternal(6000000);
      d.m_trigger_mode = 0;
      d.SetTriggerMode(1);
      g.Section("video mode from the long-exposure state");
      (void)d.SoftwareTrigger(0xFFFF);
      g.Section("continuous run");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family6224IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family6224IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
