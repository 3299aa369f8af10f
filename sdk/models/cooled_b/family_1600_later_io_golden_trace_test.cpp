// Golden traces of the later-board (I/O block) 1600 x 1100 class, per row and record
// (USB 3 and USB 2): open; start in 8 bits and deep; conversion gains; exposures up to a
// frame longer than the frame rate's; gains; bandwidths; a region and the full frame;
// depth; realtime; software trigger mode with a count of 3 and the continuous run;
// external trigger; the cooler, heater and temperature; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_1600_later_io.h"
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
    {"tb10_m14f1", 646, "SIM-M14F1", &kTB10},
    {"tb10_m14f1_usb2", 647, "SIM-M14F1-USB2", &kTB10},
    {"tb29_m14f3", 971, "SIM-M14F3", &kTB29},
    {"tb29_m14f3_usb2", 972, "SIM-M14F3-USB2", &kTB29},
};

class Family1600LaterGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb1600LaterIo, Sensor1600Row>,
                                       public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb1600LaterIo& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {};  // the readout rate goes by bandwidth
    plan.region = {10, 3, 100, 20};
    plan.heater_levels = {1, 4, 0};
    const auto own = [&] {
      testing::BandwidthSections(d, g, {100, 50, 1});
      testing::DepthAndRealtimeSections(d, g);
      testing::TriggerModeSections(d, g);
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family1600LaterGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family1600LaterGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
