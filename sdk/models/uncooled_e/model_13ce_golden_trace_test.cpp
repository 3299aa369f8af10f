// Golden traces of cameras 13CE and 1406 per record (USB 3 and USB 2): open; start in every
// readout mode at 8 bits and deep; exposures from 0 to past the frame; gains; speeds 0 to 3;
// the depth there and back; a region and the full frame; conversion gain, black level, low
// noise; realtime; software trigger with a count, continuous and re-arm; the sequencer's
// step; external trigger; strobe delay and duration; video mode again; the still switch
// from the binned mode to the full one and back; the thermometer; stop. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_e/model_13ce.h"

namespace ostrel::models::uncooled_e {
namespace {

struct GoldenRecord13ce {
  const char* file;
  size_t record;
  const char* model;
  const Row13ce* row;
};

const GoldenRecord13ce kGoldenRecords13ce[] = {{"model13ce_m13ce", 584, "SIM-M13CE", &kRow13ce},
                                               {"model13ce_m13ce_usb2", 585, "SIM-M13CE-USB2", &kRow13ce},
                                               {"model13ce_m1406", 586, "SIM-M1406", &kRow1406},
                                               {"model13ce_m1406_usb2", 587, "SIM-M1406-USB2", &kRow1406}};

class Model13ceGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13CE, Row13ce>,
                                 public ::testing::WithParamInterface<GoldenRecord13ce> {
 protected:
  std::string Scenarios(const GoldenRecord13ce& r) {
    CPid13CE& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 8);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 1000000}, {100, 200, 5000}, {0, 1, 2, 3});
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.WriteRoiRegisters(d.AlignRoi({16, 0, 1016, 500}));
    g.Section("region {16, 0, 1016, 500}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetConversionGain(0);
    (void)d.SetBlackLevel(100);
    g.Section("conversion gain low (full mode), black level 100");
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("re-arm");
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer on, step 1 20000 us at 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    d.SetTriggerMode(1);
    g.Section("external trigger mode, mixed");
    (void)d.SetStrobeDelayTime(100);
    (void)d.SetStrobeDuration(2000);
    g.Section("strobe delay 100 us, duration 2000 us");
    d.m_trigger_mode = 0;
    d.m_mixed_trigger = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.StopCamera();
    (void)d.StartCamera(1);
    (void)d.StartSensor();
    g.Skip();
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still switch from mode 1 to mode 0");
    (void)d.SwitchStill(1, 0, 0);
    g.Section("back to mode 1");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model13ceGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13ceGoldenTraceTest, ::testing::ValuesIn(kGoldenRecords13ce),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
