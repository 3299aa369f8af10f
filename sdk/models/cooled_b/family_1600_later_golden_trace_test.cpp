// Golden traces of the 1600 x 1100 class on the later board without the I/O block, per
// row and record (USB 3 and USB 2): open; start in 8 bits and deep; conversion gains;
// exposures up to one longer than the frame; gains; speed levels; a region and the full
// frame; depth; realtime; software trigger mode with a count of 3 and the continuous
// run; the cooler and temperature; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_1600_later.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor1600LaterRow* row;
};

const Record kRecords[] = {
    {"tb28_m124f", 967, "SIM-M124F", &kTB28},
    {"tb28_m124f_usb2", 969, "SIM-M124F-USB2", &kTB28},
    {"tb30_m124b", 973, "SIM-M124B", &kTB30},
    {"tb30_m124b_usb2", 974, "SIM-M124B-USB2", &kTB30},
};

class Family1600LaterNoIoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb1600Later, Sensor1600LaterRow>,
                                       public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb1600Later& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {0, 1, 2, 3};
    plan.region = {10, 3, 100, 20};
    const auto own = [&] {
      testing::DepthAndRealtimeSections(d, g);
      testing::ContinuousRunSection(d, g);
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family1600LaterNoIoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family1600LaterNoIoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
