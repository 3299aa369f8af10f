// Golden traces of cameras 13E2 and 149D per record (USB 3 and USB 2): open; start in
// both modes at 8 bits and deep; exposures at and below the offset, 10 ms and past the
// frame; gains; the bandwidth and the precise frame rate; a region and the full frame;
// realtime; the depth there and back; the still switch to mode 1 and back, skipping and
// binning; strobe delay and duration; software trigger with a count of 3, continuous
// and cancel; the sequencer's steps; external trigger; video mode again; the
// thermometer; stop. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_e/model_13e2.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record13E2 {
  const char* file;
  const Row13E2* row;
  size_t record;
  const char* model;
};

const Record13E2 kRecords13E2[] = {
    {"cpid13e2_m13e2", &kRow13E2, 608, "SIM-M13E2"}, {"cpid13e2_m13e2_usb2", &kRow13E2, 609, "SIM-M13E2-USB2"},
    {"cpid149d_m149d", &kRow149D, 610, "SIM-M149D"}, {"cpid149d_m149d_usb2", &kRow149D, 611, "SIM-M149D-USB2"},
};

class Model13E2GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13E2, Row13E2>,
                                 public ::testing::WithParamInterface<Record13E2> {
 protected:
  std::string Scenarios(const Record13E2& r) {
    CPid13E2& d = Open(r.record, r.model, *r.row);
    d.m_skip = 0;
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {3, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(50, false);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, false);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(100);
    g.Section("precise 100");
    d.WriteRoiRegisters(d.AlignRoi({32, 16, 544, 528}));
    g.Section("region {32, 16, 544, 528}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SwitchStill(1, 1, 0);
    d.m_skip = 1;
    (void)d.SetBinSkipMode(1);
    g.Section("still switch to mode 1, then skipping");
    d.m_skip = 0;
    (void)d.SetBinSkipMode(0);
    (void)d.SwitchStill(0, 0, 0);
    g.Section("binning, back to mode 0");
    (void)d.SetStrobeDelayTime(100);
    (void)d.SetStrobeDuration(1000);
    g.Section("strobe delay 100 us, duration 1000 us");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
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
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model13E2GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13E2GoldenTraceTest, ::testing::ValuesIn(kRecords13E2),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
