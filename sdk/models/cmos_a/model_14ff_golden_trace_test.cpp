// Golden traces of cameras 14FF and 1500, one per record: open (identity, version), start
// in video mode, exposure (in the frame, past it), gain, the speed levels, a region and the
// whole frame again, black level in both depths, depth both ways, conversion gain,
// realtime, trigger mode with counts 1 and 3, the cancel, video again, guide pulses, LED,
// the still (nothing), stop, close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_14ff.h"
#include "models/cmos_a/golden_setting_sweeps.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row14FF* row;
};

class Model14FFGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel14FF, Row14FF>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel14FF& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    (void)d.StartCamera(0);
    g.Section("start, video mode");
    SweepExposureGainSpeed(d, g, {100, 200, 1000});
    d.WriteRoiRegisters(d.AlignRoi({100, 101, 300, 201}));
    g.Section("region 368 x 304 at 96, 96");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      d.m_pixel_format = format;
      (void)d.SetBlackLevel(5);
      g.Section(std::string("black level 5, format ") + std::to_string(format));
      d.SetHighBitDepth(d.PlbIsHighDepth());
      g.Section(std::string("depth of format ") + std::to_string(format));
    }
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Skip();
    (void)d.SetConversionGain(0);
    g.Section("conversion gain");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    for (uint16_t count : {uint16_t(1), uint16_t(3)}) {
      (void)d.SoftwareTrigger(count);
      g.Section("trigger " + std::to_string(count));
    }
    (void)d.SoftwareTrigger(0);
    g.Section("trigger cancel");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.St4PlusGuide(2, 1000);
    (void)d.St4PlusGuide(4, 0);
    g.Section("guide 1000 ms direction 2, stop");
    (void)d.SetLedState(0, 1, 0);
    (void)d.SetLedState(0, 0, 0);
    g.Section("LED on, off");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still");
    (void)d.StopCamera();
    g.Section("stop");
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model14FFGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14FFGoldenTraceTest,
                         ::testing::Values(Record{"cmodel14ff_m14ff", 460, "SIM-M14FF", &RowCModel14FF()},
                                           Record{"cmodel1500_m1500", 461, "SIM-M1500", &RowCModel1500()}),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cmos_a
