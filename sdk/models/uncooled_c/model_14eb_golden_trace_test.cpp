// Golden traces of cameras 14EB and 13B9 per record (USB 3 and USB 2): open; start in
// 8 bits and deep with the image processor; exposures from below the offset to past the
// frame; gains; bandwidth and the precise frame rate; a region and the full frame;
// realtime; the depth there and back; strobe delay and duration; software trigger with a
// count, continuous and cancel; external trigger; the sequencer's steps; video mode
// again; stop. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_14eb.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row14EB* row;
};

const Record kRecords[] = {{"model14eb_m14eb", 482, "SIM-M14EB", &kCModel14EB},
                           {"model14eb_m14eb_usb2", 483, "SIM-M14EB-USB2", &kCModel14EB},
                           {"model14eb_m13b9", 484, "SIM-M13B9", &kCModel13B9},
                           {"model14eb_m13b9_usb2", 485, "SIM-M13B9-USB2", &kCModel13B9}};

class Model14EBGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel14EB, Row14EB>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel14EB& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    (void)d.SetPrecise(300);
    g.Section("precise 300 at the start's line length");
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(300);
    g.Section("bandwidth 100 %, precise 300");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {3, 14, 10000, 1000000}, {100, 200, 4800}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    d.WriteRoiRegisters(d.AlignRoi({10, 10, 20, 20}));
    g.Section("region {10, 10, 20, 20}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SetStrobeDelayTime(100);
    g.Section("strobe delay 100 us");
    (void)d.SetStrobeDuration(1000);
    g.Section("strobe duration 1000 us");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples in trigger mode");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples in trigger mode");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    (void)d.SetSequencerMode(2);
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

TEST_P(Model14EBGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14EBGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
