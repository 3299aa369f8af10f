// Golden traces of CM2917, per record (USB 3, USB 2 and the receiver variant): open;
// start with the sensors' part numbers, the mosaic window and the ready register;
// exposure and gain; the dual-gain pair; bandwidth 100 and 50 %; the dual-gain format
// and back; black level and conversion gain; the sequencer; the timed trigger;
// software trigger mode with a count of 3 and a re-arm, external mode, back to video
// mode; real-time mode; cooler, fan and heater; stop; close. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2917_driver.h"

namespace ostrel::models::group3 {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords[] = {{"cm2917_m15be", 136, "SIM-M15BE"},
                           {"cm2917_m15be_usb2", 137, "SIM-M15BE-USB2"},
                           {"cm2917_m15be_gps", 136, "SIM-M15BE-GPS"}};

class Cm2917GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2917Driver, Cm2917Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2917Driver& d = Open(r.record, r.model, kCM2917);
    group2::GoldenSections g(*cam);
    g.Section("open");
    (void)d.StartCamera(0);
    (void)d.SetPrecise(d.PlbGetMaxPrecise());
    (void)d.StartSensor();
    g.Section("start");
    (void)d.SetExpoTimeInternal(10000);
    g.Section("exposure 10000 us");
    (void)d.SetExpoGain(200);
    g.Section("gain 200");
    (void)d.SetHdrGain(100, 1800);
    g.Section("dual gains 100 and 1800");
    for (uint8_t percent : {uint8_t(100), uint8_t(50)}) {
      (void)d.SetBandwidth(percent, true);
      g.Section("bandwidth " + std::to_string(percent));
    }
    d.m_pixel_format = HDR12HL;
    d.SetPixelFormat(HDR12HL);
    g.Section("dual-gain format");
    d.m_pixel_format = RAW8;
    d.SetPixelFormat(RAW8);
    g.Section("8-bit");
    (void)d.SetBlackLevel(10);
    (void)d.SetConversionGain(1);
    g.Section("black level 10, conversion gain on");
    (void)d.SetSequencerExpoTime(2, 70000);
    (void)d.SetSequencerGain(2, 300);
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerMode(0);
    g.Section("sequencer");
    (void)d.SetTimedTriggerNum(2);
    (void)d.SetTimedTriggerHigh(1, 1767225600000000000ull);
    g.Section("timed trigger");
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
    (void)d.SetFanSpeed(5);
    (void)d.SetHeat(5);
    g.Section("cooler, target, fan 5, heater 5");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2917GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2917GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group3
