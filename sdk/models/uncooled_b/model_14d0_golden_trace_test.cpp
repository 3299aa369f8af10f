// Golden traces of the frame-memory cameras on the 0x2210 sensor (14D0 and 14AB) per
// record (USB 3 and USB 2): open; starts at both indexes at 8 bits and deep, each with
// the sensor's start-up again; exposures from 0 us past the longest frame to 1000 s;
// gains (0 %, unity, 352 %, 2620 %, the top); speeds (one past the table); black level;
// the depth there and back (the start-up again each time); a trigger mode, software
// triggers of 3 and 1 (two frames each) and video again; the flush; realtime on and off;
// a region and the whole area; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_b/model_14d0.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  group2::GoldenRecord golden;
  const FrameMemory2210Row* row;
};
const Record kRecords[] = {{{"model14d0_m14d0", 446, "SIM-M14D0"}, &kCModel14D0},
                           {{"model14d0_m14d0_usb2", 447, "SIM-M14D0-USB2"}, &kCModel14D0},
                           {{"model14d0_m14ab", 448, "SIM-M14AB"}, &kCModel14AB},
                           {{"model14d0_m14ab_usb2", 449, "SIM-M14AB-USB2"}, &kCModel14AB}};

class FrameMemory2210GoldenTraceTest : public ostrel::testing::DriverSimTest<CFrameMemory2210, FrameMemory2210Row>,
                                       public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CFrameMemory2210& d = Open(r.golden.record, r.golden.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 2000000, 1000000000}, {0, 100, 352, 2620, 15000},
                                                 {0, 1, 2, 3});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    // No still switch in this family: its sections stay empty.
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3 frames");
    (void)d.SoftwareTrigger(1);
    g.Section("trigger 1 frame");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.DdrFlush();
    g.Section("flush");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    d.WriteRoiRegisters(d.AlignRoi({17, 13, 1017, 513}));
    g.Section("region {17, 13, 1017, 513}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(FrameMemory2210GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().golden.file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FrameMemory2210GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.golden.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
