// Golden traces of the class of the two small sensors on the first board with the I/O
// block, per row and record (TB01 720 x 540, TB02 800 x 620; USB 3 and USB 2): open;
// start in 8 bits and deep; exposures up to one past the frame and a long one; gains;
// bandwidths; a region and the whole frame; depth; realtime; the sequencer; software
// trigger mode with its start pulse and a count of 3, the continuous run; external
// trigger; the cooler and temperature; stop; close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_b/family_720_io.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor720IoRow* row;
};

const Record kRecords[] = {
    {"tb01_m139d", 257, "SIM-M139D", &kTB01},
    {"tb01_m139d_usb2", 258, "SIM-M139D-USB2", &kTB01},
    {"tb02_m139f", 259, "SIM-M139F", &kTB02},
    {"tb02_m139f_usb2", 260, "SIM-M139F-USB2", &kTB02},
};

class Family720IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb720Io, Sensor720IoRow>,
                                   public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb720Io& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_a::testing::CooledGoldenPlan plan;
    plan.conversion_gains = {};
    plan.exposures_us = {0, 1000, 40000, 60000000};
    plan.gains = {100, 200, 5000};
    plan.speeds = {};  // the readout rate goes by bandwidth
    plan.region = {5, 5, 100, 20};
    const auto own = [&] {
      testing::BandwidthSections(d, g, {100, 50, 1});
      testing::DepthAndRealtimeSections(d, g);
      (void)d.SetSequencerMode(1);
      (void)d.SetSequencerExpoTime(1, 1000);
      (void)d.SetSequencerGain(1, 200);
      g.Section("sequencer on, step 1 at 1000 us and 200 %");
      (void)d.SetSequencerMode(0);
      g.Section("sequencer off");
      testing::TriggerModeSections(d, g);
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family720IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family720IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
