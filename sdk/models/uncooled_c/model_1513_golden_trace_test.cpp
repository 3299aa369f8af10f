// Golden traces of the 3200 x 2200 and 1600 x 1100 family (CModel1513, CModel1483,
// CModel150D, CModel1481) per record (USB 3 and USB 2): open; start at every resolution
// at 8 bits and RAW12; exposures from below the offset to past the frame; gains;
// bandwidth and the precise frame rate; a region and the full frame; realtime; the pixel
// formats; software trigger with 3 frames, continuous and re-arm; strobe delay and
// duration in both modes; the sequencer; external trigger; video mode; the thermometer;
// stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_1513.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  const Row1513* row;
  size_t record;
  const char* model;
};

const Record kRecords[] = {
    {"model1513_m1513", &kCUc07, 474, "SIM-M1513"}, {"model1513_m1513_usb2", &kCUc07, 475, "SIM-M1513-USB2"},
    {"model1513_m1483", &kCUc09, 478, "SIM-M1483"}, {"model1513_m1483_usb2", &kCUc09, 479, "SIM-M1483-USB2"},
    {"model1513_m150d", &kCUc10, 480, "SIM-M150D"}, {"model1513_m150d_usb2", &kCUc10, 481, "SIM-M150D-USB2"},
    {"model1513_m1481", &kCUc15, 490, "SIM-M1481"}, {"model1513_m1481_usb2", &kCUc15, 491, "SIM-M1481-USB2"},
};

class Model1513GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1513, Row1513>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  void Format(CModel1513& d, uint8_t format) {
    d.m_pixel_format = format;
    if (d.row().depth == DepthRule1513::kPixelFormat) {
      d.SetPixelFormat(format);
    } else {
      d.SetHighBitDepth(format == kFormatRaw12);
    }
  }
  std::string Scenarios(const Record& r) {
    CModel1513& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, r.row->resolutions);
    (void)d.SetBandwidth(100, false);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(300);
    g.Section("precise 300");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 3, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(33, true);
    g.Section("bandwidth 33 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %, re-applied");
    d.WriteRoiRegisters(d.AlignRoi({32, 16, 544, 528}));
    g.Section("region {32, 16, 544, 528}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    for (const uint8_t format : {kFormatRaw12, kFormatRgb888, uint8_t(0)}) {
      if (format == kFormatRgb888 && d.row().depth != DepthRule1513::kPixelFormat) continue;
      Format(d, format);
      g.Section("pixel format " + std::to_string(format));
    }
    (void)d.SetStrobeDelayTime(1000);
    (void)d.SetStrobeDuration(100000000);
    g.Section("video strobe delay 1000 us, duration past the frame");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("re-arm");
    (void)d.SetStrobeDelayTime(20);
    (void)d.SetStrobeDuration(300);
    g.Section("trigger strobe delay 20 us, duration 300 us");
    (void)d.SetSequencerNumber(2);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer 2 steps, step 1 20000 us at 200 %");
    (void)d.SetSequencerNumber(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames from the line");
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

TEST_P(Model1513GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1513GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
