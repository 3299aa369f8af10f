// Golden traces of the 3200 x 2200 class on the boards with the I/O block, per row and
// record (USB 3 and USB 2): open; start at both resolutions in 8 bits and deep;
// conversion gains; exposures up to the later board's long line; gains; bandwidths; a
// region and the full frame; depth; realtime; the still switch; software trigger mode
// with a count of 3, the re-arm and the continuous run; external trigger; the cooler,
// heater and temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_3200_io.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor3200Row* row;
};

const Record kRecords[] = {
    {"tb05_m13ec", 265, "SIM-M13EC", &kTB05},       {"tb05_m13ec_usb2", 266, "SIM-M13EC-USB2", &kTB05},
    {"tb06_m13ee", 267, "SIM-M13EE", &kTB06},       {"tb06_m13ee_usb2", 268, "SIM-M13EE-USB2", &kTB06},
    {"tb13_m13e4", 652, "SIM-M13E4", &kTB13},       {"tb13_m13e4_usb2", 653, "SIM-M13E4-USB2", &kTB13},
    {"tb32_m13e6", 977, "SIM-M13E6", &kTB32},       {"tb32_m13e6_usb2", 978, "SIM-M13E6-USB2", &kTB32},
};

class Family3200IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb3200Io, Sensor3200Row>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb3200Io& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 2;
    plan.exposures_us = {0, 1000, 10000, 2000000, 100000001};
    plan.gains = {100, 1000, 5000};
    plan.speeds = {};  // the readout rate goes by bandwidth
    plan.region = {10, 10, 20, 20};
    if (r.row->later) plan.heater_levels = {1, 4, 0};
    const auto own = [&] {
      testing::BandwidthSections(d, g, {100, 33, 1});
      testing::DepthAndRealtimeSections(d, g);
      testing::StillSections(d, g, 1);
      (void)d.SoftwareTrigger(0);
      g.Section("re-arm");
      testing::TriggerModeSections(d, g);
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family3200IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family3200IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
