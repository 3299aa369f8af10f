// Golden traces of cameras 13CA and 13CC per record (USB 3 and USB 2): open; start at both
// resolutions at 8 bits and deep; the bandwidth and the precise frame rate; exposures from
// the offset to past the frame; gains; the depth there and back; a region and the full
// frame; realtime; software trigger with a count, continuous and re-arm; the sequencer's
// steps; external trigger; strobe delay and duration, then an exposure that repeats them;
// video mode again; the still switch; the thermometer; stop; then the binned readout with
// its region and an exposure past the frame. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_e/model_13ca.h"

namespace ostrel::models::uncooled_e {
namespace {

struct GoldenRecord13ca {
  const char* file;
  size_t record;
  const char* model;
  const Row13ca& (*row)();
};

const GoldenRecord13ca kGoldenRecords13ca[] = {{"model13ca_m13ca", 572, "SIM-M13CA", &RowCPid13CA},
                                               {"model13ca_m13ca_usb2", 573, "SIM-M13CA-USB2", &RowCPid13CA},
                                               {"model13ca_m13cc", 574, "SIM-M13CC", &RowCPid13CC},
                                               {"model13ca_m13cc_usb2", 575, "SIM-M13CC-USB2", &RowCPid13CC}};

class Model13caGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13CA, Row13ca>,
                                 public ::testing::WithParamInterface<GoldenRecord13ca> {
 protected:
  std::string Scenarios(const GoldenRecord13ca& r) {
    CPid13CA& d = Open(r.record, r.model, r.row());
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
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 100}));
    g.Section("region {0, 0, 256, 100}");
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
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 100);
    g.Section("sequencer on, step 1 20000 us at 100 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames from the line");
    (void)d.SetStrobeDelayTime(100);
    (void)d.SetStrobeDuration(2000);
    g.Section("strobe delay 100 us, duration 2000 us");
    (void)d.SetExpoTimeInternal(20000);
    g.Section("exposure 20000 us repeats the strobe");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still on");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still off");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    (void)d.StartCamera(1);
    (void)d.StartSensor();
    g.Skip();
    d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
    g.Section("binned region {16, 8, 272, 40}");
    (void)d.SetExpoTimeInternal(1000000);
    g.Section("binned exposure 1 s");
    return g.Text();
  }
};

TEST_P(Model13caGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13caGoldenTraceTest, ::testing::ValuesIn(kGoldenRecords13ca),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
