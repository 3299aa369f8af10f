// Golden traces of CM2904, per record (USB 3 and USB 2): open; start at each
// resolution with the whole window and a frame rate, deep at 3 x 3; exposure and gain;
// bandwidth 100, 50 and 10 %; a region; low noise; black level and conversion gain; the
// sequencer; start in software trigger mode with a count of 3, the long-exposure set-up
// and back; the still switch; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/bridged_golden_scenarios.h"
#include "models/group3/cm2904_driver.h"

namespace ostrel::models::group3 {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords[] = {{"cm2904_m1529", 108, "SIM-M1529"}, {"cm2904_m1529_usb2", 109, "SIM-M1529-USB2"}};

class Cm2904GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2904Driver, Cm2904Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2904Driver& d = Open(r.record, r.model, kCM2904);
    group2::GoldenSections g(*cam);
    testing::BridgedScenario<Cm2904Driver> s;
    s.after_window = [](Cm2904Driver& drv) { (void)drv.SetPrecise(drv.PlbGetMaxPrecise()); };
    s.timing = [](Cm2904Driver& drv, group2::GoldenSections& sections) {
      for (uint8_t percent : {uint8_t(100), uint8_t(50), uint8_t(10)}) {
        (void)drv.SetBandwidth(percent, true);
        sections.Section("bandwidth " + std::to_string(percent));
      }
    };
    s.long_exposure = "long exposure on";
    s.last = [](Cm2904Driver& drv, group2::GoldenSections& sections) {
      (void)drv.SwitchStill(1, 1, 0);
      sections.Section("still, resolution 1");
    };
    testing::RunBridgedScenarios(d, g, s);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2904GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2904GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group3
