// Golden traces of the 3072 x 2048 colour camera 1457 per record (USB 3 and USB 2): open;
// start at both readouts at 8 bits and deep; the bandwidth and the precise frame rate;
// exposures from the shortest to past the frame; gains; black level; a region and the full
// frame; the depth there and back; software trigger mode with 3 frames, continuous and a
// cancelled count; external trigger with a count; the sequencer's steps and off; video mode
// again; the strobe; stop. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_1457.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"model1457_m1457", 488, "SIM-M1457"}, {"model1457_m1457_usb2", 489, "SIM-M1457-USB2"}};

class Model1457GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1457, Row1457>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1457& d = Open(r.record, r.model, kCModel1457);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    (void)d.SetBandwidth(100, false);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(300);
    g.Section("precise 300");
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %, re-applied");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %, re-applied");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {17, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBlackLevel(0x10);
    g.Section("black level 16");
    d.WriteRoiRegisters(d.AlignRoi({17, 9, 527, 263}));
    g.Section("region {16, 8, 528, 264}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    (void)d.SetSequencerNumber(2);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer 2 steps, step 1 20000 us at 200 %");
    (void)d.SetSequencerNumber(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames from the line");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.SetStrobeDelayTime(100);
    (void)d.SetStrobeDuration(40);
    g.Section("strobe delay 100 us, duration 40 us");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1457GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1457GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
