// Golden traces of the 3200 x 2200 class on the later board without the I/O block, per
// row and record (USB 3 and USB 2): open; start at both resolutions in 8 bits and deep;
// conversion gains; exposures up to beyond the 32-bit ticks; gains; speed levels; a
// region and the full frame; depth; realtime; the still switch across modes; the
// continuous run; trigger and video modes; the cooler and temperature; stop; close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_3200.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor3200LaterRow* row;
};

const Record kRecords[] = {
    {"tb31_m1247", 975, "SIM-M1247", &kTB31},
    {"tb31_m1247_usb2", 976, "SIM-M1247-USB2", &kTB31},
    {"tb33_m1243", 979, "SIM-M1243", &kTB33},
    {"tb33_m1243_usb2", 980, "SIM-M1243-USB2", &kTB33},
};

class Family3200LaterGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb3200Later, Sensor3200LaterRow>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb3200Later& d = Open(r.record, r.model, *r.row);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.exposures_us = {0, 1000, 10000, 2000000, 300000000};
    plan.gains = {100, 1000, 5000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {10, 10, 20, 20};
    const auto own = [&] {
      testing::DepthAndRealtimeSections(d, g);
      testing::StillSections(d, g, 1);
      testing::ContinuousRunSection(d, g);
      d.m_trigger_mode = 1;
      d.SetTriggerMode(1);
      g.Section("software trigger");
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

TEST_P(Family3200LaterGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family3200LaterGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
