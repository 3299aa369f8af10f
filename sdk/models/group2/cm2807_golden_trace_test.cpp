// Golden traces of the 3840 x 2160 pair, per record (USB 3 and USB 2): open; start and
// stop at each resolution in 8 bits and deep; exposure and gain; bandwidth 1, 50 and
// 100 %; a region; start in trigger mode with a software trigger; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/cm2807_driver.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group2 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Cm2807Row* row;
};

const Record kRecords[] = {
    {"cm2807_m15ae", 74, "SIM-M15AE", &kCM2807},
    {"cm2807_m15ae_usb2", 75, "SIM-M15AE-USB2", &kCM2807},
    {"cm2808_m15b0", 76, "SIM-M15B0", &kCM2808},
    {"cm2808_m15b0_usb2", 77, "SIM-M15B0-USB2", &kCM2808},
};

class Cm2807GoldenTraceTest : public testing::DriverSimTest<Cm2807Driver, Cm2807Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2807Driver& d = Open(r.record, r.model, *r.row);
    GoldenSections g(*cam);
    RunPreciseTimingScenarios(d, g, {.precise = 300, .gain = 200, .region = {100, 200, 1380, 1000}}, nullptr);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2807GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2807GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group2
