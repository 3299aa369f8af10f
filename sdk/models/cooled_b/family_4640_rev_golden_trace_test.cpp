// Golden traces of the 4640 x 3506 cameras of the second and third board revisions, per
// record (USB 3 and USB 2): open; start in every readout mode in 8 bits and deep;
// exposures up to one longer than the frame; gains; speed levels; a region and the full
// frame; depth; TB37's still switch; the single-frame trigger, the long single frame
// above 5 s, the stop and continuous frames; cooler and temperature; stop; close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_4640_rev.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

template <class Row>
struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row* row;
};

template <class Driver, class Row>
class Rev4640GoldenTest : public ostrel::testing::DriverSimTest<Driver, Row> {
 protected:
  std::string Scenarios(size_t record, const char* model, const Row& row) {
  Driver& d = this->Open(record, model, row);
  cooled_a::testing::GoldenSections g(*this->cam);
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 3;
  plan.conversion_gains = {};
  plan.exposures_us = {0, 10000, 2000000, 10000000};
  plan.gains = {100, 400, 5000};
  plan.speeds = {0, 1, 2, 3};
  plan.region = {100, 101, 200, 301};
  const auto own = [&] {
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(1);
    g.Section("trigger of 1");
    (void)d.SetExpoTime(6000000);
    (void)d.SoftwareTrigger(1);
    g.Section("a single frame of 6 s");
    (void)d.SetExpoTime(10000);
    (void)d.SoftwareTrigger(1);
    g.Section("a short frame after the long one");
    (void)d.SoftwareTrigger(0);
    g.Section("stop");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous frames");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
  };
  cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
  this->driver.reset();
  g.Section("close");
  return g.Text();
  }
};

const Record<cooled_a::A7Rev3Row> kRev3Records[] = {
    {"tb37_m11f4", 987, "SIM-M11F4", &kTB37},
    {"tb37_m11f4_usb2", 988, "SIM-M11F4-USB2", &kTB37},
    {"tb40_m11f2", 993, "SIM-M11F2", &kTB40},
    {"tb40_m11f2_usb2", 994, "SIM-M11F2-USB2", &kTB40},
};

class Family4640Rev3GoldenTraceTest
    : public Rev4640GoldenTest<cooled_a::CTecA7Rev3, cooled_a::A7Rev3Row>,
      public ::testing::WithParamInterface<Record<cooled_a::A7Rev3Row>> {};

TEST_P(Family4640Rev3GoldenTraceTest, MatchesItsReviewedTrace) {
  const auto& r = GetParam();
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, Scenarios(r.record, r.model, *r.row));
}

INSTANTIATE_TEST_SUITE_P(Records, Family4640Rev3GoldenTraceTest, ::testing::ValuesIn(kRev3Records),
                         group2::GoldenFileName<Record<cooled_a::A7Rev3Row>>);

const Record<cooled_a::A7FirstRow> kSecondRecords[] = {
    {"tb39_m11f0", 991, "SIM-M11F0", &kTB39},
    {"tb39_m11f0_usb2", 992, "SIM-M11F0-USB2", &kTB39},
};

class Family4640SecondGoldenTraceTest
    : public Rev4640GoldenTest<cooled_a::CTecA7, cooled_a::A7FirstRow>,
      public ::testing::WithParamInterface<Record<cooled_a::A7FirstRow>> {};

TEST_P(Family4640SecondGoldenTraceTest, MatchesItsReviewedTrace) {
  const auto& r = GetParam();
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, Scenarios(r.record, r.model, *r.row));
}

INSTANTIATE_TEST_SUITE_P(Records, Family4640SecondGoldenTraceTest, ::testing::ValuesIn(kSecondRecords),
                         group2::GoldenFileName<Record<cooled_a::A7FirstRow>>);

}  // namespace
}  // namespace ostrel::models::cooled_b
