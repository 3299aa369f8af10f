// Golden traces of cameras 1479 and 1477 per record (USB 3 and USB 2): open; start at each
// resolution in 8-bit and deep samples; exposures from 0 us to past the frame; gains;
// bandwidth and the precise frame rate; a region and the full frame; realtime; depth and
// back; the still switch to 2 x 2 and back; strobe pre-delay and delay in video and trigger
// mode; software trigger entered twice, a count, continuous and cancel; external trigger;
// the sequencer's steps; video mode again; stop. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_1479.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record1479 {
  const char* file;
  size_t record;
  const char* model;
  const Row1479* row;
};

const Record1479 kRecords1479[] = {{"cpid1479_m1479", 568, "SIM-M1479", &kRow1479},
                                   {"cpid1479_m1479_usb2", 569, "SIM-M1479-USB2", &kRow1479},
                                   {"cpid1479_m1477", 570, "SIM-M1477", &kRow1477},
                                   {"cpid1479_m1477_usb2", 571, "SIM-M1477-USB2", &kRow1477}};

class Model1479GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1479, Row1479>,
                                 public ::testing::WithParamInterface<Record1479> {
 protected:
  std::string Scenarios(const Record1479& r) {
    CPid1479& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 3);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(50);
    g.Section("bandwidth 100 %, precise 50");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 2000000}, {100, 250, 5000}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    d.WriteRoiRegisters(d.AlignRoi({16, 8, 1040, 520}));
    g.Section("region {16, 8, 1040, 520}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SetStrobeDelayTime(10);
    g.Section("strobe pre-delay 10 us, video");
    (void)d.SetStrobeDuration(1000);
    g.Section("strobe delay 1000 us, video");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    d.SetTriggerMode(1);
    g.Section("software trigger mode again");
    (void)d.SetStrobeDelayTime(100);
    g.Section("strobe pre-delay 100 us, trigger");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer on, step 1 20000 us at 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1479GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1479GoldenTraceTest, ::testing::ValuesIn(kRecords1479),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
