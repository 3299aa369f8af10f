// Golden traces of CM2905, per record (USB 3 and USB 2): open; start at each
// resolution with the whole window, deep at 3 x 3; exposure and gain; speed levels 0, 1
// and 2; a region; low noise; black level and conversion gain; the sequencer; software
// trigger mode with a count of 3, the re-arm and back; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/bridged_golden_scenarios.h"
#include "models/group3/cm2905_driver.h"

namespace ostrel::models::group3 {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords[] = {{"cm2905_m152d", 110, "SIM-M152D"}, {"cm2905_m152d_usb2", 111, "SIM-M152D-USB2"}};

class Cm2905GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2905Driver, Cm2905Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2905Driver& d = Open(r.record, r.model, kCM2905);
    group2::GoldenSections g(*cam);
    testing::BridgedScenario<Cm2905Driver> s;
    s.timing = [](Cm2905Driver& drv, group2::GoldenSections& sections) {
      for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
        (void)drv.SetSpeed(level, true);
        sections.Section("speed " + std::to_string(level));
      }
    };
    s.long_exposure = "exposure 5 s";
    s.last = [](Cm2905Driver& drv, group2::GoldenSections& sections) {
      (void)drv.SetLowNoise(!drv.PlbIsLowNoise());
      sections.Section("low noise switched");
    };
    testing::RunBridgedScenarios(d, g, s);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2905GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2905GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group3
