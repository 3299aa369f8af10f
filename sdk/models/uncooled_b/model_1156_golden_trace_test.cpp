// Golden traces of CModel1156 per record (USB 3 and USB 2): open; start at both indexes
// in 8 bits and deep; exposures from 0 to 1000 s in the 2 x 2 mode and the full one;
// gains; the speed levels and one past them; the depth there and back; the still switch
// into the 2 x 2 readout and back, with and without the flag; the trigger-mode switch
// and a software trigger (nothing reaches the camera); the fan; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/golden_scenarios.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_1156.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::CountRecord;

class Model1156GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1156, Row1156>,
                                 public ::testing::WithParamInterface<CountRecord<Row1156>> {
 protected:
  std::string Scenarios(const CountRecord<Row1156>& r) {
    CModel1156& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    (void)d.StartCamera(1);
    g.Skip();
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 100000, 2000000}, {}, {0, 1, 2});
    (void)d.StartCamera(0);
    g.Skip();
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 100000, 1000000000u}, {100, 200, 0},
                                                 {0, 1, 2, 3});
    (void)d.SetSpeed(0, true);
    (void)d.SetExpoTime(20000);
    g.Skip();
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch to resolution 1");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still switch to resolution 0");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    (void)d.SoftwareTrigger(3);
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("trigger mode, software trigger 3, video mode");
    (void)d.SetFanSpeed(2);
    g.Section("fan 2");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1156GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().name, Scenarios(GetParam()));
}

const CountRecord<Row1156> kRecords[] = {
    {"model1156_m1156", 955, "SIM-M1156", &kCModel1156, true},
    {"model1156_m1156_usb2", 956, "SIM-M1156-USB2", &kCModel1156, false},
};
INSTANTIATE_TEST_SUITE_P(Records, Model1156GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Row1156>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
