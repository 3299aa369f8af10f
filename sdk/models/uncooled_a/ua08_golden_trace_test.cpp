// Golden traces of the I/O-line camera on the 0x174A sensor (Ua08) per record (USB 3 and
// USB 2): open; start in 8 bits and deep; exposures from below the 14 us offset to past
// 32 bits of ticks; gains; the speed levels and one past them; a region and the full
// frame; realtime on and off; the depth there and back; the (empty) still switch; the
// trigger start, counts of 3, 5, 0xFFFF and 0 in software and external trigger; the
// sequencer's steps; the trigger modes and back to video; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/ua08.h"

namespace ostrel::models::uncooled_a {
namespace {

using group2::GoldenRecord;

const GoldenRecord kRecords[] = {{"ua08_m14d2", 289, "SIM-M14D2"}, {"ua08_m14d2_usb2", 290, "SIM-M14D2-USB2"}};

class Ua08GoldenTraceTest : public ostrel::testing::DriverSimTest<CUa08, RowUa08>,
                            public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CUa08& d = Open(r.record, r.model, kUa08);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 14, 10000, 12052, 100000000}, {100, 200, 4800},
                                                 {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({16, 4, 1040, 504}));
    g.Section("region {16, 4, 1040, 504}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    cooled_a::testing::DepthAndStillSections(d, g, 0);
    group2::RunTriggerTail(d, g, 0, "start in software trigger mode", "trigger 3");
    (void)d.SetSequencerMode(1);
    g.Section("sequencer on");
    (void)d.SetSequencerExpoTime(1, 1014);
    g.Section("sequencer step 1 exposure 1014 us");
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer step 1 gain 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    (void)d.SoftwareTrigger(0);
    g.Section("trigger 0");
    d.m_trigger_mode = 2;
    (void)d.CIoUsb::SetTriggerSource(1);
    d.SetTriggerMode(1);
    g.Section("external trigger mode on line 1");
    (void)d.SoftwareTrigger(5);
    g.Section("trigger 5 without the mixed flag");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("trigger 0xFFFF");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Ua08GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Ua08GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_a
