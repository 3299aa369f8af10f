// Golden traces of camera 14D9 per record (USB 3 and USB 2): open; start at both
// resolutions at 8 bits and deep; the bandwidth and the precise frame rate; exposures from
// the offset to past the frame; gains; the depth there and back; a region and the full
// frame; realtime; software trigger with a count, continuous and re-arm; the sequencer's
// steps; external trigger; strobe delay and duration; video mode again; the thermometer;
// stop; then the binned readout with its region and an exposure past the frame. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_14d9.h"

namespace ostrel::models::uncooled_c {
namespace {

struct GoldenRecord14D9 {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord14D9 kGoldenRecords14D9[] = {{"model14d9_m14d9", 470, "SIM-M14D9"},
                                               {"model14d9_m14d9_usb2", 471, "SIM-M14D9-USB2"}};

class Model14D9GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel14D9, Row150F>,
                                 public ::testing::WithParamInterface<GoldenRecord14D9> {
 protected:
  std::string Scenarios(const GoldenRecord14D9& r) {
    CModel14D9& d = Open(r.record, r.model, kCModel14D9);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(100);
    g.Section("precise 100");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {5, 10000, 2000000}, {100, 200, 5000}, {});
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 600}));
    g.Section("region {0, 0, 800, 600}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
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
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames from the line");
    (void)d.SetStrobeDelayTime(20);
    (void)d.SetStrobeDuration(100);
    g.Section("strobe delay 20 us, duration 100 us");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    (void)d.StartCamera(1);
    (void)d.StartSensor();
    g.Skip();
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 600}));
    g.Section("binned region {0, 0, 800, 600}");
    (void)d.SetExpoTimeInternal(1000000);
    g.Section("binned exposure 1 s");
    return g.Text();
  }
};

TEST_P(Model14D9GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14D9GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords14D9),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
