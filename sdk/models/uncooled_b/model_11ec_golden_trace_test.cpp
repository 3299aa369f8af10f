// Golden traces of CModel11EC and CModel11E6 per record (USB 3 and USB 2): open; start at
// the four readouts in 8 bits and deep; exposures from 0 to 1000 s; gains; the speed
// levels and one past them; black level; a corner region and the whole frame; the depth
// there and back; the trigger-mode switch both ways with a count of 3; a single long
// frame at 6 s and the short one after it; the fan; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/golden_scenarios.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_11ec.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::CountRecord;

class Model11ECGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel11EC, Row11EC>,
                                 public ::testing::WithParamInterface<CountRecord<Row11EC>> {
 protected:
  std::string Scenarios(const CountRecord<Row11EC>& r) {
    CModel11EC& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 4);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 100, 10000, 1000000, 1000000000u}, {100, 400, 0},
                                                 {0, 1, 2, 3, 4});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    cooled_a::testing::CornerRegionSections(d, g, 5440, 3648);
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SetExpoTime(10000);
    g.Skip();
    d.m_trigger_mode.store(1);
    d.SetTriggerMode(0);
    g.Section("to software trigger");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3");
    (void)d.SetExpoTime(6000000);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("trigger 1 at 6 s: the long exposure");
    (void)d.SoftwareTrigger(5);
    g.Section("trigger 5 at 6 s: nothing");
    (void)d.SetExpoTime(1000000);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("trigger 1 at 1 s: the long exposure left");
    d.m_trigger_mode.store(0);
    d.SetTriggerMode(1);
    g.Section("back to video");
    (void)d.SetFanSpeed(2);
    g.Section("fan 2");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model11ECGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().name, Scenarios(GetParam()));
}

const CountRecord<Row11EC> kRecords[] = {
    {"model11ec_m11ec", 736, "SIM-M11EC", &kCModel11EC, true},
    {"model11ec_m11ec_usb2", 737, "SIM-M11EC-USB2", &kCModel11EC, false},
    {"model11ec_m11e6", 744, "SIM-M11E6", &kCModel11E6, true},
    {"model11ec_m11e6_usb2", 745, "SIM-M11E6-USB2", &kCModel11E6, false},
};
INSTANTIATE_TEST_SUITE_P(Records, Model11ECGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Row11EC>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
