// Golden traces of the 3040 x 2048 cameras 115A, 11CA, 115C and 11CC per record (USB 3
// and USB 2): the two-mode scenarios of frame_count_test_support.h (open; starts at both
// indexes in 8 bits and deep; exposures from 0 us to past the frame in both modes; gains;
// the speeds and one past them; black level; a corner region and the whole frame; the
// depth switch both ways; the trigger-mode switch both ways and a trigger of 3; stop),
// then a 6 s exposure with a single frame, the thermometer, and close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/golden_trace.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_115a.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::CountRecord;

class Model115AGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel115A, Row115A>,
                                 public ::testing::WithParamInterface<CountRecord<Row115A>> {};

TEST_P(Model115AGoldenTraceTest, MatchesItsReviewedTrace) {
  const CountRecord<Row115A>& r = GetParam();
  CModel115A& d = Open(r.record, r.model, *r.row);
  group2::GoldenSections g(*cam);
  testing::FrameCountGoldenScenarios(d, g, 3040, 2048);
  (void)d.StartCamera(0);
  g.Skip();
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  g.Section("to software trigger");
  (void)d.SetExpoTimeInternal(6000000);
  g.Section("exposure 6000000 us");
  (void)d.SoftwareTrigger(1);
  g.Section("trigger 1");
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  g.Section("temperature");
  d.StopCamera();
  g.Section("stop");
  driver.reset();
  g.Section("close");
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.name, g.Text());
}

const CountRecord<Row115A> kRecords[] = {
    {"model115a_m115a", 748, "SIM-M115A", &kCModel115A, true},
    {"model115a_m115a_usb2", 749, "SIM-M115A-USB2", &kCModel115A, false},
    {"model115a_m11ca", 750, "SIM-M11CA", &kCModel11CA, true},
    {"model115a_m11ca_usb2", 751, "SIM-M11CA-USB2", &kCModel11CA, false},
    {"model115a_m115c", 752, "SIM-M115C", &kCModel115C, true},
    {"model115a_m115c_usb2", 753, "SIM-M115C-USB2", &kCModel115C, false},
    {"model115a_m11cc", 754, "SIM-M11CC", &kCModel11CC, true},
    {"model115a_m11cc_usb2", 755, "SIM-M11CC-USB2", &kCModel11CC, false},
};
INSTANTIATE_TEST_SUITE_P(Records, Model115AGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Row115A>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
