// Golden traces of CM2903 and CM2907, per record kind (USB 3, USB 2, receiver variant):
// open; start at each resolution with the whole window; exposure and gain; bandwidth;
// a region; pixel formats (12-bit, dual gain, back to 8-bit); HDR correction; start in
// software trigger mode with a count of 3, the loop and the cancel; sequencer; cooler and
// fan; close. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2903_driver.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  const Cm2903Row* row;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2903_m14fd", &kCM2903, 104, "SIM-M14FD"},
                           {"cm2903_m14fd_usb2", &kCM2903, 106, "SIM-M14FD-USB2"},
                           {"cm2903_m14fd_gps", &kCM2903, 105, "SIM-M14FD-GPS"},
                           {"cm2907_m159e", &kCM2907, 114, "SIM-M159E"},
                           {"cm2907_m159e_gps_usb2", &kCM2907, 117, "SIM-M159E-GPS-USB2"}};

class Cm2903GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2903Driver, Cm2903Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2903Driver& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index : {uint8_t(0), uint8_t(1)}) {
      (void)d.StartCamera(index);
      d.WriteRoiRegisters({0, 0, 0, 0});
      (void)d.StartSensor();
      g.Section("start, resolution " + std::to_string(index));
    }
    (void)d.SetExpoTime(10000);
    g.Section("exposure 10000 us");
    (void)d.SetExpoGain(300);
    g.Section("gain 300");
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50");
    d.WriteRoiRegisters(d.AlignRoi({100, 200, 200, 210}));
    g.Section("region");
    d.PutPixelFormat(RAW12, true);
    g.Section("RAW12");
    d.PutPixelFormat(HDR12HL, true);
    g.Section("HDR12HL");
    d.PutPixelFormat(RAW8, true);
    g.Section("RAW8");
    (void)d.SetHdrKb(100, 10);
    g.Section("HDR K 100, B 10");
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

TEST_P(Cm2903GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2903GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group3
