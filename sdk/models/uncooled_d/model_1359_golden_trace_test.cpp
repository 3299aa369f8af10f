// Golden traces of cameras 1359 and 135B per record (USB 3 and USB 2): open; start at
// each resolution in 8-bit and deep samples; exposures below and at the offset, 10 ms and
// past the frame; gains; bandwidth 93 %, 100 % and the precise frame rate; a region and
// the full frame; realtime; the still switch to each binned resolution and back (a raw
// still on the colour model); skipping and binning (mono); strobe delay and duration;
// software trigger with 3 frames, continuous and cancel; the sequencer's steps; external
// trigger; video mode again; the thermometer; stop. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_1359.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  bool colour;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cpid1359_m1359", false, 526, "SIM-M1359"},
                           {"cpid1359_m1359_usb2", false, 527, "SIM-M1359-USB2"},
                           {"cpid1359_m135b", true, 530, "SIM-M135B"},
                           {"cpid1359_m135b_usb2", true, 531, "SIM-M135B-USB2"}};

class Model1359GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1359, Row1359>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid1359& d = Open(r.record, r.model, r.colour ? RowCPid135B() : RowCPid1359());
    d.m_skip = 0;
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 3);
    (void)d.SetPrecise(100);
    g.Section("precise 100");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {1, 3, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(93, true);
    g.Section("bandwidth 93 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    d.WriteRoiRegisters(d.AlignRoi({10, 5, 20, 6}));
    g.Section("region {10, 5, 20, 6}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    for (const uint8_t still : {uint8_t(2), uint8_t(0), uint8_t(1)}) {
      (void)d.SwitchStill(still, still == 0 ? 1 : 0, 1);
      g.Section("still switch to resolution " + std::to_string(still));
    }
    d.m_skip = 1;
    (void)d.SetBinSkipMode(1);
    g.Section("skipping");
    d.m_skip = 0;
    (void)d.SetBinSkipMode(0);
    (void)d.SwitchStill(0, 0, 0);
    g.Section("binning, back to resolution 0");
    (void)d.SetStrobeDelayTime(100);
    g.Section("strobe delay 100 us");
    (void)d.SetStrobeDuration(1000);
    g.Section("strobe duration 1000 us");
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
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1359GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1359GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
