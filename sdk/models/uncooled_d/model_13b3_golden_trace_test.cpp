// Golden traces of the 1440 x 1080 family per record (13B3, 14C0, 13B1, 14BE on USB 3 and
// 2): open; start at both resolutions at 8 bits and deep; bandwidth and the precise frame
// rate; exposures from below the offset to past the frame; gains; the depth there and
// back; a region and the full frame; realtime; software trigger with a count, continuous
// and cancel; the sequencer's steps; external trigger; strobe delay and duration; video
// mode again; the thermometer; stop; then a start in trigger mode and the binned readout
// with its cropped region. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_13b3.h"

namespace ostrel::models::uncooled_d {
namespace {

struct GoldenRecord {
  const char* file;
  size_t record;
  const char* model;
  const Row13B3* row;
};

const GoldenRecord kGoldenRecords[] = {
    {"cpid13b3_m13b3", 536, "SIM-M13B3", &kCUd07}, {"cpid13b3_m13b3_usb2", 537, "SIM-M13B3-USB2", &kCUd07},
    {"cpid13b3_m14c0", 538, "SIM-M14C0", &kCUd08}, {"cpid13b3_m14c0_usb2", 539, "SIM-M14C0-USB2", &kCUd08},
    {"cpid13b3_m13b1", 540, "SIM-M13B1", &kCUd09}, {"cpid13b3_m13b1_usb2", 541, "SIM-M13B1-USB2", &kCUd09},
    {"cpid13b3_m14be", 542, "SIM-M14BE", &kCUd10}, {"cpid13b3_m14be_usb2", 543, "SIM-M14BE-USB2", &kCUd10},
};

class Model13B3GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13B3, Row13B3>,
                                 public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CPid13B3& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(1550);
    g.Section("precise 1550");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {5, 14, 1000, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 % again");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 1024}));
    g.Section("region {0, 0, 1024, 1024}");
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
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames from the line");
    (void)d.SetStrobeDelayTime(20);
    (void)d.SetStrobeDuration(100);
    g.Section("strobe delay 20 us, duration 100 us");
    (void)d.StopCamera();
    g.Skip();
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start in external trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    (void)d.StartCamera(1);
    g.Skip();
    d.WriteRoiRegisters(d.AlignRoi({64, 0, 576, 256}));
    g.Section("binned region {64, 0, 576, 256}");
    return g.Text();
  }
};

TEST_P(Model13B3GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13B3GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
