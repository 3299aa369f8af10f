// Golden traces of the small short-wave infrared five, one per model (and one USB 2
// record): open; start with the whole window; exposure with a frame rate; bandwidth;
// a region; the three pixel formats; real-time mode; denoise, CDS, fixed-pattern
// correction, anti-shutter, defect correction, conversion gain; sequencer; software
// trigger mode with a count of 3, the loop and the cancel; back to video; cooler, fan
// levels and fan off; temperature; stop; close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"
#include "models/group3/cm2909_driver.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  const Cm2909Row* row;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2909_m15c8", &kCM2909, 120, "SIM-M15C8"},
                           {"cm2909_m15c8_usb2", &kCM2909, 121, "SIM-M15C8-USB2"},
                           {"cm2911_m15aa", &kCM2911, 124, "SIM-M15AA"},
                           {"cm2912_m15a6", &kCM2912, 126, "SIM-M15A6"},
                           {"cm2915_m155a", &kCM2915, 132, "SIM-M155A"},
                           {"cm2916_m15cc", &kCM2916, 134, "SIM-M15CC"}};

class Cm2909GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2909Driver, Cm2909Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2909Driver& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start");
    (void)d.SetPrecise(300);
    (void)d.SetExpoTime(10000);
    g.Section("frame rate 30.0, exposure 10000 us");
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50");
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 110, 110}));
    g.Section("region 10 x 10 at (100, 100)");
    d.PutPixelFormat(RAW8, true);
    g.Section("RAW8");
    d.PutPixelFormat(RAW12PACK, true);
    g.Section("RAW12PACK");
    d.PutPixelFormat(RAW14, true);
    g.Section("RAW14");
    (void)d.SetRealtime(1);
    d.WriteRoiRegisters({0, 0, 0, 0});
    (void)d.SetRealtime(0);
    g.Section("real-time on, whole window, real-time off");
    (void)d.SetDenoise(50);
    g.Section("denoise 50");
    (void)d.SetCDS(100);
    (void)d.SetFpncHw(-1);
    (void)d.SetFpncHw(120);
    (void)d.SetAntiShutter(1);
    (void)d.SetDefectHW(1);
    (void)d.SetConversionGain(1);
    g.Section("CDS 100, fixed pattern capture and 120, anti-shutter, defects, conversion gain");
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(2, 70000);
    (void)d.SetSequencerGain(2, 150);
    (void)d.SetSequencerMode(0);
    g.Section("sequencer");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("loop trigger");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.SetTECTarget(-100);
    (void)d.SetTecEnable(1);
    g.Section("cooler on, target -10.0");
    (void)d.SetFanSpeed(1);
    g.Section("fan 1");
    (void)d.SetFanSpeed(0);
    g.Section("fan off");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2909GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2909GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group3
