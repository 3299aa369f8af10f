// Golden traces of the 1600 x 1100 family per record (148F, 1402, 148D, 1404 on USB 3 and 2):
// open; start in 8 bits and deep; bandwidth and the precise frame rate; exposures from
// below the offset to past the frame; gains; a region and the full frame; realtime; the
// depth there and back; strobe delay and duration; software trigger with a count,
// continuous and cancel; external trigger; the sequencer's steps; video mode again; the
// still switch; sharpening and denoise; a start in trigger mode; the thermometer; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_148f.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row148F* row;
};

const Record kRecords[] = {{"model148f_m148f", 546, "SIM-M148F", &kCUd12},
                           {"model148f_m148f_usb2", 547, "SIM-M148F-USB2", &kCUd12},
                           {"model148f_m1402", 548, "SIM-M1402", &kCUd13},
                           {"model148f_m1402_usb2", 549, "SIM-M1402-USB2", &kCUd13},
                           {"model148f_m148d", 550, "SIM-M148D", &kCUd14},
                           {"model148f_m148d_usb2", 551, "SIM-M148D-USB2", &kCUd14},
                           {"model148f_m1404", 544, "SIM-M1404", &kCUd11},
                           {"model148f_m1404_usb2", 545, "SIM-M1404-USB2", &kCUd11}};

class Model148FGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid148F, Row148F>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid148F& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(300);
    g.Section("bandwidth 100 %, precise 300");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {3, 6, 10000, 2000000}, {100, 200, 5000}, {});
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
    (void)d.SetStrobeDuration(1000000);
    g.Section("strobe duration longer than the frame");
    (void)d.SetExpoTimeInternal(1000);
    g.Section("exposure 1000 us keeps the strobe");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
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
    (void)d.SwitchStill(0, 1, 0);
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still and back");
    (void)d.SetSharpen(100);
    (void)d.SetDenoise(50);
    g.Section("sharpening 100, denoise 50");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    d.m_trigger_mode = 1;
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start in software trigger mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model148FGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model148FGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
