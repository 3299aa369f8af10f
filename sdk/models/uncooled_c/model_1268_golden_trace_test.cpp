// Golden traces of the 3072 x 2048 cameras 1268 and 126A per record (USB 3 and USB 2):
// open; start at both readouts at 8 bits and deep; the bandwidth and the precise frame
// rate; exposures from the shortest to past the frame; gains; black level; a region, a
// binned region and the full frame; the depth there and back; software trigger mode with 3
// frames, continuous and a cancelled count; the sequencer's steps and off; external trigger
// with a count; video mode again; the strobe; stop. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_1268.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row1268* row;
};

const Record kRecords[] = {{"model1268_m1268", 884, "SIM-M1268", &kCModel1268},
                           {"model1268_m1268_usb2", 885, "SIM-M1268-USB2", &kCModel1268},
                           {"model1268_m126a", 912, "SIM-M126A", &kCModel126A},
                           {"model1268_m126a_usb2", 913, "SIM-M126A-USB2", &kCModel126A}};

class Model1268GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1268, Row1268>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1268& d = Open(r.record, r.model, *r.row);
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
    cooled_a::testing::ExposureGainSpeedSections(d, g, {17, 10000, 2000000}, {100, 1000, 5000}, {});
    (void)d.SetBlackLevel(16);
    g.Section("black level 16");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 1024}));
    g.Section("region {0, 0, 1024, 1024}");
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
    (void)d.SetSequencerGain(1, 1000);
    g.Section("sequencer 2 steps, step 1 20000 us at 1000 %");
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
    (void)d.StartCamera(1);
    g.Section("start binned");
    d.WriteRoiRegisters({100, 40, 612, 296});
    g.Section("binned region at x 100");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1268GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1268GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
