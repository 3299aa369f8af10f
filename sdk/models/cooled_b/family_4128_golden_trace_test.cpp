// Golden traces of the 4128 x 2808 class of the later board without the I/O block, per
// row and record (USB 3 and USB 2): open; start in every readout mode in 8 bits and
// deep; conversion gains; exposures up to one longer than the frame; gains; speeds; a
// region and the full frame; depth; realtime; software trigger mode with a count of 3
// (one restart); the cooler and temperature; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_4128.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor4128Row* row;
};

const Record kRecords[] = {
    {"tb23_m12d1", 843, "SIM-M12D1", &kTB23},
    {"tb23_m12d1_usb2", 844, "SIM-M12D1-USB2", &kTB23},
    {"tb34_m11ff", 981, "SIM-M11FF", &kTB34},
    {"tb34_m11ff_usb2", 982, "SIM-M11FF-USB2", &kTB34},
    {"tb35_m121c", 983, "SIM-M121C", &kTB35},
    {"tb35_m121c_usb2", 984, "SIM-M121C-USB2", &kTB35},
};

class Family4128GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb4128, Sensor4128Row>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb4128& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 4;
    plan.exposures_us = {0, 10000, 2000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {0, 1, 2};
    plan.region = {100, 10, 110, 20};
    plan.heater_levels = {};
    const auto own = [&] {
      d.m_pixel_format = 2;
      d.SetHighBitDepth(true);
      g.Section("deep samples");
      d.m_pixel_format = 0;
      d.SetHighBitDepth(false);
      g.Section("8-bit samples");
      (void)d.SetRealtime(1);
      g.Section("realtime on");
      (void)d.SetRealtime(0);
      g.Section("realtime off");
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family4128GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family4128GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
