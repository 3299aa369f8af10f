// Golden traces of CM2913, CM2920 and CM2921, per record (USB 3 and USB 2): open; start
// at each resolution with the whole window and a frame rate, deep at full resolution;
// exposure and gain; bandwidth 100 and 50 %; a region and three regions; black level,
// conversion gain, sharpening and denoise; the sequencer; software trigger mode with a
// count of 3 and a re-arm, external mode, back to video mode; real-time mode; cooler,
// target, thermometer and fan; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2913_driver.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Cm2913Row* row;
};

const Record kRecords[] = {
    {"cm2913_m155e", 128, "SIM-M155E", &kCM2913}, {"cm2913_m155e_usb2", 129, "SIM-M155E-USB2", &kCM2913},
    {"cm2920_m1531", 142, "SIM-M1531", &kCM2920}, {"cm2920_m1531_usb2", 143, "SIM-M1531-USB2", &kCM2920},
    {"cm2921_m1533", 144, "SIM-M1533", &kCM2921}, {"cm2921_m1533_usb2", 145, "SIM-M1533-USB2", &kCM2921},
};

class Cm2913GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2913Driver, Cm2913Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2913Driver& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    const auto start = [&](uint8_t index) {
      (void)d.StartCamera(index);
      d.WriteRoiRegisters({0, 0, 0, 0});
      (void)d.SetPrecise(d.PlbGetMaxPrecise());
      (void)d.StartSensor();
    };
    g.Section("open");
    for (uint8_t index : {uint8_t(0), uint8_t(1)}) {
      start(index);
      g.Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      g.Section("stop");
    }
    d.m_pixel_format = 2;
    start(0);
    g.Section("start, resolution 0, deep");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit");
    (void)d.SetExpoTimeInternal(10000);
    g.Section("exposure 10000 us");
    for (uint16_t gain : {uint16_t(100), uint16_t(150), uint16_t(1000)}) {
      (void)d.SetExpoGain(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint8_t percent : {uint8_t(100), uint8_t(50)}) {
      (void)d.SetBandwidth(percent, true);
      g.Section("bandwidth " + std::to_string(percent));
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 400, 300}));
    g.Section("region");
    const RoiRect three[] = {{0, 0, 256, 40}, {0, 40, 256, 80}, {0, 80, 256, 120}};
    d.WriteRoiListRegisters(three, 3, {0, 0, 256, 120});
    g.Section("three regions");
    (void)d.SetBlackLevel(10);
    (void)d.SetConversionGain(1);
    (void)d.SetSharpen(30);
    (void)d.SetDenoise(50);
    g.Section("black level 10, conversion gain, sharpening 30, denoise 50");
    (void)d.SetSequencerExpoTime(2, 70000);
    (void)d.SetSequencerGain(2, 300);
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerMode(0);
    g.Section("sequencer");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3");
    (void)d.SoftwareTrigger(0);
    g.Section("re-arm");
    d.m_trigger_mode = 2;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.SetRealtime(1);
    (void)d.SetRealtime(0);
    g.Section("real-time on and off");
    (void)d.SetTecEnable(1);
    (void)d.SetTECTarget(-100);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.SetFanSpeed(0);
    g.Section("cooler, target, temperature, fan off");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2913GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2913GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group3
