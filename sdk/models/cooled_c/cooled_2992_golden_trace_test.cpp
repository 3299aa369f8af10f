// Golden traces of the cooled 2992 x 3000 pair per record (monochrome and colour, USB 3
// and USB 2): the sensor's scenarios on the boards with the I/O block, then the pair's
// own: the cancel in the long-exposure state, external mixed mode with the earlier
// source given back, the sequencer, gamma, the refused cooler switch; stop, close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/cooled_c/cooled_2992.h"
#include "models/common/group_c_golden.h"
#include "models/common/sensor_2992_golden.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c08_m1416", 506, "SIM-M1416"},
    {"c08_m1416_usb2", 507, "SIM-M1416-USB2"},
    {"c09_m1414", 508, "SIM-M1414"},
    {"c09_m1414_usb2", 509, "SIM-M1414-USB2"},
};

class Cooled2992GoldenTraceTest : public ostrel::testing::DriverSimTest<CCooledC08, Cooled2992Row>,
                                  public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CCooledC08& d = Open(r.record, r.model, r.record >= 508 ? kC09 : kC08);
    cooled_a::testing::GoldenSections g(*cam);
    const auto more = [&] {
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      (void)d.SetExpoTime(6000000);
      g.Section("software trigger mode, 6 s");
      (void)d.SoftwareTrigger(0);
      g.Section("trigger re-arm in the long-exposure state");
      (void)d.SetExpoTime(10000);
      (void)d.SetTriggerSource(1);
      d.m_trigger_mode = 2;
      d.m_mixed_trigger = 1;
      d.SetTriggerMode(1);
      g.Section("external mixed mode from source 1");
      (void)d.SoftwareTrigger(2);
      g.Section("software trigger of 2 in mixed mode");
      d.m_trigger_mode = 0;
      d.m_mixed_trigger = 0;
      d.SetTriggerMode(2);
      g.Section("video mode");
      (void)d.SetSequencerExpoTime(2, 20000);
      (void)d.SetSequencerGain(2, 400);
      (void)d.SetSequencerMode(1);
      g.Section("sequencer step 2 and on");
      (void)d.SetSequencerMode(0);
      g.Section("sequencer off");
      const std::vector<uint16_t> curve(4096, 0x0800);
      (void)d.IspSetGamma(curve.data(), 12);
      g.Section("gamma of 12 bits");
      (void)d.SetTecEnable(1);
      g.Section("cooler switch refused");
    };
    testing::RunSensor2992Scenarios(d, g, more);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cooled2992GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cooled2992GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
