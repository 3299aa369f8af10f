// Golden traces of CM2901, per record (USB 3 and USB 2): open; start and stop at each
// resolution in 8 bits and deep; exposure and gain; bandwidth 1, 50 and 100 %; a region
// and the full frame; the still switch on and off; start in trigger mode with a
// software trigger; the cooler; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2901_driver.h"

namespace ostrel::models::group3 {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords[] = {{"cm2901_m15b8", 100, "SIM-M15B8"},
                           {"cm2901_m15b8_usb2", 101, "SIM-M15B8-USB2"}};

class Cm2901GoldenTraceTest : public testing::DriverSimTest<Cm2901Driver, Cm2901Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2901Driver& d = Open(r.record, r.model, kCM2901);
    group2::GoldenSections g(*cam);
    const auto own = [&] {
      (void)d.SwitchStill(1, 1, 0);
      g.Section("still, resolution 1");
      (void)d.SwitchStill(0, 0, 0);
      g.Section("still off");
      (void)d.SetTECTarget(-100);
      (void)d.SetTecEnable(1);
      g.Section("cooler on, target -10.0");
      int16_t tenths = 0;
      (void)d.GetTemperature(&tenths);
      g.Section("temperature");
    };
    group2::RunPreciseTimingScenarios(d, g, {.precise = 444, .gain = 1000, .region = {3830, 10, 3840, 20}}, own);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2901GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2901GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group3
