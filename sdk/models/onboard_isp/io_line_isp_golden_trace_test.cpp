// Golden traces of the colour I/O-line cameras with on-camera processing (Oc08, Oc25,
// Oc31) per record (USB 3 and USB 2): open; start at every resolution at 8 bits and deep
// with the processor set-up; exposures; gains; the bandwidth and the precise frame rate;
// a region and the full frame; the depth there and back; still switches raw and not;
// software trigger with a count, the sequencer's steps, external trigger, video again;
// the thermometer; stop. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/onboard_isp/io_line_isp.h"

namespace ostrel::models::onboard_isp {
namespace {

struct Record {
  const char* file;
  const RowIoLineIsp* row;
  size_t record;
  const char* model;
};

const Record kRecords[] = {
    {"oc08_m14b0", &kOc08, 344, "SIM-M14B0"}, {"oc08_m14b0_usb2", &kOc08, 345, "SIM-M14B0-USB2"},
    {"oc25_m14b4", &kOc25, 380, "SIM-M14B4"}, {"oc25_m14b4_usb2", &kOc25, 381, "SIM-M14B4-USB2"},
    {"oc31_m14b8", &kOc31, 392, "SIM-M14B8"}, {"oc31_m14b8_usb2", &kOc31, 393, "SIM-M14B8-USB2"},
};

class IoLineIspGoldenTraceTest : public ostrel::testing::DriverSimTest<COcIoLine, RowIoLineIsp>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    COcIoLine& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, r.row->resolutions);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 3, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(50, false);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, false);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(100);
    g.Section("precise 100");
    d.m_precise = d.GetMaxFrameRate() + 100;
    (void)d.SetExpoTimeInternal(10000);
    g.Section("precise above the bound, 10000 us");
    d.WriteRoiRegisters(d.AlignRoi({64, 0, 1088, 1024}));
    g.Section("region {64, 0, 1088, 1024}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SwitchStill(1, 1, 1);
    g.Section("raw still at resolution 1");
    (void)d.SwitchStill(r.row->resolutions - 1, 1, 0);
    d.WriteRoiRegisters({32, 16, 544, 516});
    g.Section("still at the last resolution, region {32, 16, 544, 516}");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("back to resolution 0");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames");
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

TEST_P(IoLineIspGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, IoLineIspGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
