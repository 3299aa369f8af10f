// Golden traces of CM2902, per record (USB 3 and USB 2): open; start and stop at each
// resolution, deep at 3 x 3; exposure and gain (with the extra stage and conversion
// gain); speed 0, 5 and 9; a region and the whole frame; a pixel-format change; the
// trigger arming forms (count 3, a stretched single frame, a long single exposure);
// low noise; real-time mode; the cooler; stop; close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2902_driver.h"

namespace ostrel::models::group3 {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords[] = {{"cm2902_m15d1", 102, "SIM-M15D1"}, {"cm2902_m15d1_usb2", 103, "SIM-M15D1-USB2"}};

class Cm2902GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2902Driver, Cm2902Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2902Driver& d = Open(r.record, r.model, kCM2902);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      (void)d.StartCamera(index);
      (void)d.StartSensor();
      g.Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      g.Section("stop");
    }
    d.m_pixel_format = 2;
    (void)d.StartCamera(2);
    (void)d.StartSensor();
    g.Section("start, resolution 2, deep");
    d.PutPixelFormat(0, true);
    g.Section("pixel format 8-bit");
    (void)d.SetExpoTime(10000);
    g.Section("exposure 10000 us");
    (void)d.SetExpoTime(2000000);
    g.Section("exposure 2 s");
    for (uint16_t gain : {uint16_t(100), uint16_t(794)}) {
      (void)d.SetExpoGain(gain);
      g.Section("gain " + std::to_string(gain));
    }
    (void)d.SetConversionGain(1);
    g.Section("conversion gain on");
    for (uint16_t level : {uint16_t(0), uint16_t(5), uint16_t(9)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 400, 300}));
    g.Section("region");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    (void)d.SetRealtime(1);
    g.Section("real-time on");
    (void)d.SetRealtime(0);
    g.Section("real-time off");
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3");
    (void)d.SetExpoTime(500000);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("single frame, 500 ms");
    (void)d.SetExpoTime(1000001);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("single frame, 1000001 us");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.SetLowNoise(true);
    g.Section("low noise");
    (void)d.SetTECTarget(-100);
    (void)d.SetTecEnable(1);
    g.Section("cooler on, target -10.0");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.SetFanSpeed(0);
    g.Section("fan off");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2902GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2902GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group3
