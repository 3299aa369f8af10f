// Golden traces of the overclocked short-wave infrared three, one per model (and one USB
// 2 record): open; the sensor start at each readout; a region; bandwidth; exposure and
// gain; the depth (or format) switch and the overclock; black level and conversion gain;
// denoise; multi-region window; sequencer; software trigger mode with its priming, a
// count of 3, the loop and the cancel; back to video; thermometer; cooler and fan where
// fitted; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2919_driver.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  const Cm2919Row* row;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2914_m1562", &kCM2914, 130, "SIM-M1562"},
                           {"cm2918_m1548", &kCM2918, 138, "SIM-M1548"},
                           {"cm2919_m1535", &kCM2919, 140, "SIM-M1535"},
                           {"cm2919_m1535_usb2", &kCM2919, 141, "SIM-M1535-USB2"}};

class Cm2919GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2919Driver, Cm2919Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2919Driver& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index : {uint8_t(1), uint8_t(0)}) {
      (void)d.StartCamera(index);
      (void)d.StartSensor();
      g.Section("start, resolution " + std::to_string(index));
    }
    d.WriteRoiRegisters(d.AlignRoi({3, 5, 40, 9}));
    g.Section("region (3, 5, 40, 9)");
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50");
    (void)d.SetPrecise(300);
    (void)d.SetExpoTime(1008);
    g.Section("frame rate 30.0, exposure 1008 us");
    (void)d.SetExpoGain(200);
    g.Section("gain 200");
    d.PutPixelFormat(RAW8, true);
    g.Section("RAW8");
    (void)d.SetOverclock(1);
    g.Section("overclock on");
    (void)d.SetBlackLevel(12);
    (void)d.SetConversionGain(1);
    g.Section("black level 12, conversion gain");
    (void)d.SetDenoise(50);
    g.Section("denoise 50");
    const RoiRect two[] = {{0, 0, 256, 100}, {512, 200, 768, 300}};
    d.WriteRoiListRegisters(two, 2, {0, 0, 768, 300});
    g.Section("two regions");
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
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.SetTECTarget(-100);
    (void)d.SetTecEnable(1);
    (void)d.SetFanSpeed(0);
    g.Section("cooler on, target -10.0, fan off");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2919GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2919GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group3
