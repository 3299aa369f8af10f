// Golden traces of the 4640 x 3506 monochrome camera on both records (USB 3 and USB 2):
// open; start in every readout mode; exposures up to one longer than the frame; gains;
// speeds; a region and the full frame; depth and real time; software trigger mode with
// a single frame, the stop and video again; cooler and temperature; stop; close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_c/sensor_4640.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/trace_sim_test.h"

namespace ostrel::models::cooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {
    {"c25_m12d4", 789, "SIM-M12D4"},
    {"c25_m12d4_usb2", 790, "SIM-M12D4-USB2"},
};

class Sensor4640GoldenTraceTest : public ostrel::testing::DriverSimTest<CCooled4640, Sensor4640Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CCooled4640& d = Open(r.record, r.model, kCCooledC25);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 400, 5000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {100, 10, 110, 20};
    const auto own = [&] {
      cooled_b::testing::DepthAndRealtimeSections(d, g);
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(1);
      g.Section("trigger of 1");
      (void)d.SoftwareTrigger(0);
      g.Section("stop");
      d.m_trigger_mode = 0;
      d.SetTriggerMode(1);
      g.Section("video again");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Sensor4640GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor4640GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_c
