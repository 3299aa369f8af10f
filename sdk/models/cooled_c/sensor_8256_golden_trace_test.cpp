// Golden traces of the 8256 x 5616 cameras, per generation and record (USB 3 and USB 2):
// open; start in every readout mode; conversion gains; exposures up to one longer than
// the frame; gains; speeds; a region and the full frame; depth and real time; the still
// switch; global reset on with a count and off; the trigger engine with a count, the
// stop and re-arm, the continuous run, external mixed and video; cooler and
// temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_c/sensor_8256.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/trace_sim_test.h"

namespace ostrel::models::cooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor8256Row* row;
};

const Record kRecords[] = {
    {"c26_m1306", 791, "SIM-M1306", &kCCooledC26},
    {"c26_m1306_usb2", 792, "SIM-M1306-USB2", &kCCooledC26},
    {"c27_m140c", 793, "SIM-M140C", &kCCooledC27},
    {"c27_m140c_usb2", 794, "SIM-M140C-USB2", &kCCooledC27},
};

class Sensor8256GoldenTraceTest : public ostrel::testing::DriverSimTest<CCooled8256, Sensor8256Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CCooled8256& d = Open(r.record, r.model, *r.row);
    const bool fourth = r.row->gen == Gen8256::kFourth;
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = fourth ? 8 : 4;
    plan.conversion_gains = fourth ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{};
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {100, 10, 110, 20};
    if (fourth) plan.heater_levels = {1, 2, 3, 4, 0};
    const auto own = [&] {
      cooled_b::testing::DepthAndRealtimeSections(d, g);
      if (fourth) cooled_b::testing::StillSections(d, g, 1);
      (void)d.SetGlobalReset(1);
      g.Section("global reset on");
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(3);
      g.Section("trigger of 3 under global reset");
      (void)d.SoftwareTrigger(0);
      g.Section("stop and re-arm");
      (void)d.SetGlobalReset(0);
      g.Section("global reset off");
      cooled_b::testing::TriggerModeSections(d, g);
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Sensor8256GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor8256GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_c
