// Golden trace of CM2922 (one record): open; start at each resolution (format request,
// legacy step, bridge table, sensor id, sensor table, window, exposure, streaming);
// exposure with and without a stretched line; gain in each coarse range; the three
// speeds; the still switch; stop; close. Compared with the reviewed copy under golden/
// (golden_trace.h says how to update it).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2922_driver.h"

namespace ostrel::models::group3 {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords[] = {{"cm2922_m1564", 146, "SIM-M1564"}};

class Cm2922GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2922Driver, Cm2922Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2922Driver& d = Open(r.record, r.model, kCM2922);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index : {uint8_t(0), uint8_t(1)}) {
      (void)d.StartCamera(index);
      (void)d.StartSensor();
      g.Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      g.Section("stop");
    }
    (void)d.StartCamera(0);
    g.Skip();
    for (uint32_t time : {10000u, 5000000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(199), uint16_t(250), uint16_t(500), uint16_t(800)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still at resolution 1");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2922GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2922GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group3
