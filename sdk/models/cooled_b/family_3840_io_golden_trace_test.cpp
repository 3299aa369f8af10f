// Golden traces of the 3840 x 2160 colour class of the later board with the I/O block,
// per record (USB 3 and USB 2): open; start at both readouts in 8 bits and deep;
// conversion gains; exposures up to one longer than the frame; gains; bandwidths and the
// frame rate; a region and the full frame; depth; black level; realtime; the still
// switch; software trigger mode with a count of 3, the re-arm and the continuous run;
// the cooler, heater and temperature; stop; close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_3840_io.h"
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
    {"tb21_m1449", 839, "SIM-M1449"},
    {"tb21_m1449_usb2", 840, "SIM-M1449-USB2"},
};

class Family3840IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb3840Io, Sensor3840IoRow>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb3840Io& d = Open(r.record, r.model, kTB21);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 1000};
    plan.speeds = {};
    plan.region = {3600, 0, 3840, 100};
    plan.heater_levels = {1, 2, 3, 4, 0};
    const auto own = [&] {
      for (const uint8_t percent : {uint8_t(100), uint8_t(50), uint8_t(1)}) {
        (void)d.SetBandwidth(percent, true);
        g.Section("bandwidth " + std::to_string(percent) + " %");
      }
      (void)d.SetPrecise(100);
      g.Section("10 frames a second");
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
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
      (void)d.SoftwareTrigger(3);
      g.Section("trigger of 3");
      (void)d.SoftwareTrigger(0);
      g.Section("trigger re-arm");
      d.m_trigger_mode = 0;
      d.SetTriggerMode(1);
      g.Section("video mode");
      (void)d.SoftwareTrigger(0xFFFF);
      g.Section("continuous run");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family3840IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family3840IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
