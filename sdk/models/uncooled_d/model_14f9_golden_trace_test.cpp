// Golden traces of camera 14F9 per record (USB 3 and USB 2): open; start at each
// resolution in 8-bit and deep samples; exposures from 0 us to past the frame; gains;
// bandwidth and the precise frame rate; a region counted from the right edge and the
// full frame; realtime; depth and back; the still switch to the binned resolution and
// back; strobe delay and duration; software trigger with a count, continuous and cancel;
// external trigger; the sequencer's steps; video mode again; conversion gain; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_14f9.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords14f9[] = {{"cpid14f9_m14f9", 524, "SIM-M14F9"}, {"cpid14f9_m14f9_usb2", 525, "SIM-M14F9-USB2"}};

class Model14f9GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid14F9, Row14f9>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid14F9& d = Open(r.record, r.model, RowCPid14F9());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(100);
    g.Section("bandwidth 100 %, precise 100");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 200000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    d.WriteRoiRegisters(d.AlignRoi({100, 0, 1000, 500}));
    g.Section("region {100, 0, 1000, 500}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    d.m_pixel_format = 2;
    d.SetPixelFormat(0);
    g.Section("deep");
    d.m_pixel_format = 0;
    d.SetPixelFormat(2);
    g.Section("8 bits");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch to resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still switch to resolution 0");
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
    (void)d.SetConversionGain(1);
    g.Section("conversion gain high");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model14f9GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14f9GoldenTraceTest, ::testing::ValuesIn(kRecords14f9),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
