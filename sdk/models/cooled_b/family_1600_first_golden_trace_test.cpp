// Golden traces of the first-board 1600 x 1100 class, per row and record (USB 3 and
// USB 2): open; start in 8 bits and deep; conversion gains; exposures up to a frame
// longer than the frame rate's; gains; bandwidths; a region and the full frame; depth;
// realtime; the colour row's still switch; software trigger mode with a count of 3 and
// the continuous run; external trigger; the cooler and temperature; stop; close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_1600_first.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor1600Row* row;
};

const Record kRecords[] = {
    {"tb03_m147b", 261, "SIM-M147B", &kTB03},
    {"tb03_m147b_usb2", 262, "SIM-M147B-USB2", &kTB03},
    {"tb04_m147d", 263, "SIM-M147D", &kTB04},
    {"tb04_m147d_usb2", 264, "SIM-M147D-USB2", &kTB04},
};

class Family1600FirstGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb1600First, Sensor1600Row>,
                                       public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb1600First& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {};  // the readout rate goes by bandwidth
    plan.region = {10, 3, 100, 20};
    const auto own = [&] {
      testing::BandwidthSections(d, g, {100, 50, 1});
      testing::DepthAndRealtimeSections(d, g);
      testing::StillSections(d, g, 0);
      testing::TriggerModeSections(d, g);
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family1600FirstGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family1600FirstGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
