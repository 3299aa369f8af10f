// Golden traces of the 5440 x 3648 class on the later board without the I/O block, per
// row and record (USB 3 and USB 2): open; start at the four readout modes in 8 bits and
// deep; exposures from 1 us to beyond the long-exposure limit; gains; speed levels; a
// region and the full frame; depth; realtime; the still switch; the continuous run, a
// count of 3 and the single long frame; trigger and video modes; the cooler and
// temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_5440.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor5440LaterRow* row;
};

const Record kRecords[] = {
    {"tb41_m11ee", 995, "SIM-M11EE", &kTB41},
    {"tb41_m11ee_usb2", 996, "SIM-M11EE-USB2", &kTB41},
    {"tb43_m1116", 999, "SIM-M1116", &kTB43},
    {"tb43_m1116_usb2", 1000, "SIM-M1116-USB2", &kTB43},
};

class Family5440LaterGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb5440Later, Sensor5440LaterRow>,
                                       public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb5440Later& d = Open(r.record, r.model, *r.row);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.conversion_gains = {};
    plan.exposures_us = {1, 10000, 1000000, 6000000, 300000000};
    plan.gains = {100, 200, 1000};
    plan.speeds = {0, 1, 2, 3, 4};
    plan.region = {10, 10, 20, 20};
    const auto own = [&] {
      testing::DepthAndRealtimeSections(d, g);
      testing::StillSections(d, g, 1);
      testing::ContinuousRunSection(d, g);
      d.m_trigger_mode = 1;
      d.SetTriggerMode(1);
      g.Section("software trigger");
      (void)d.SoftwareTrigger(3);
      g.Section("three frames");
      (void)d.SetExpoTime(6000000);
      (void)d.SoftwareTrigger(1);
      g.Section("one long frame");
      (void)d.SetExpoTime(10000);
      (void)d.SoftwareTrigger(1);
      g.Section("one short frame after it");
      d.m_trigger_mode = 0;
      d.SetTriggerMode(0);
      g.Section("video again");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family5440LaterGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family5440LaterGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
