// Golden traces of the 5440 x 3648 class on the boards with the I/O block, per row and
// record (USB 3 and USB 2): open; start at the three readout modes in 8 bits and deep;
// conversion gains; exposures up to an hour; gains; bandwidths; a
// region and the full frame; depth; realtime; the still switch; software trigger mode
// with a count of 3, the re-arm and the continuous run; external trigger; the cooler,
// heater and temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_5440_io.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor5440Row* row;
};

const Record kRecords[] = {
    {"tb07_m13f0", 269, "SIM-M13F0", &kTB07},  {"tb07_m13f0_usb2", 270, "SIM-M13F0-USB2", &kTB07},
    {"tb08_m13f2", 271, "SIM-M13F2", &kTB08},  {"tb08_m13f2_usb2", 272, "SIM-M13F2-USB2", &kTB08},
    {"tb42_m1422", 997, "SIM-M1422", &kTB42},  {"tb42_m1422_usb2", 998, "SIM-M1422-USB2", &kTB42},
    {"tb44_m1420", 1001, "SIM-M1420", &kTB44}, {"tb44_m1420_usb2", 1002, "SIM-M1420-USB2", &kTB44},
};

class Family5440IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb5440Io, Sensor5440Row>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb5440Io& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.resolutions = 3;
    plan.exposures_us = {0, 4, 10000, 1000000, 3600000000u};
    plan.gains = {100, 200, 1600};
    plan.speeds = {};  // the readout rate goes by bandwidth
    plan.region = {10, 10, 20, 20};
    if (r.row->later) plan.heater_levels = {1, 4, 0};
    const auto own = [&] {
      testing::BandwidthSections(d, g, {100, 50, 1});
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

TEST_P(Family5440IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family5440IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
