// Golden traces of the 0x230B cameras per model and record: the sensor-window members
// (Ua07, Ua10, Ua31, Ua33, USB 3 and USB 2): open; starts at 8 bits and deep; exposures
// from 0 us to past the frame; gains; the three speeds and one past them; a corner region
// and the whole frame; the depth switch both ways; the still switch (which sends
// nothing); on the trigger members the
// trigger-mode switch both ways and a trigger of 3; stop and close. The I2C member
// (Ua18): the same, starts in both read-outs, the still switch into the binned read-out
// and back, the thermometer, the light source and two focus moves. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_a/chip_230b.h"
#include "models/uncooled_a/chip_230b_i2c.h"

namespace ostrel::models::uncooled_a {
namespace {

// What both classes go through after their starts; `still` is the still switch's index.
template <class Driver>
void Settings(Driver& d, group2::GoldenSections& g, uint8_t still) {
  for (const uint32_t t : {0u, 10000u, 100000u, 2000000u}) {
    (void)d.SetExpoTimeInternal(t);
    g.Section("exposure " + std::to_string(t) + " us");
  }
  for (const uint16_t gain : {uint16_t(100), uint16_t(400), uint16_t(5000)}) {
    (void)d.SetExpoGainInternal(gain);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level));
  }
  d.WriteRoiRegisters(d.AlignRoi({3, 5, 100, 20}));
  g.Section("region at the top left");
  d.WriteRoiRegisters({0, 0, 0, 0});
  g.Section("whole frame");
  cooled_a::testing::DepthAndStillSections(d, g, still);
}

struct WindowRecord {
  const char* file;
  size_t record;
  const char* model;
  const Row230b* row;
};

const WindowRecord kWindowRecords[] = {
    {"ua07_m1144", 287, "SIM-M1144", &kUa07}, {"ua07_m1144_usb2", 288, "SIM-M1144-USB2", &kUa07},
    {"ua10_m4006", 293, "SIM-M4006", &kUa10}, {"ua10_m4006_usb2", 294, "SIM-M4006-USB2", &kUa10},
    {"ua31_m1152", 422, "SIM-M1152", &kUa31}, {"ua31_m1152_usb2", 423, "SIM-M1152-USB2", &kUa31},
    {"ua33_m1154", 426, "SIM-M1154", &kUa33}, {"ua33_m1154_usb2", 427, "SIM-M1154-USB2", &kUa33},
};

class Chip230bGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa230b, Row230b>,
                                public ::testing::WithParamInterface<WindowRecord> {
 protected:
  std::string Scenarios(const WindowRecord& r) {
    CUa230b& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      d.m_pixel_format = format;
      (void)d.StartCamera(0);
      g.Section(format == 0 ? "start, 8 bits" : "start, deep");
      d.StopCamera();
      g.Section("stop");
    }
    d.m_pixel_format = 0;
    (void)d.StartCamera(0);
    g.Skip();
    Settings(d, g, 0);  // no still readout of their own: the switch sends nothing
    if (r.row->start == Start230b::kTrigger) {
      d.m_trigger_mode.store(1);
      d.SetTriggerMode(0);
      g.Section("to software trigger");
      (void)d.SoftwareTrigger(3);
      g.Section("trigger 3");
      d.m_trigger_mode.store(0);
      d.SetTriggerMode(1);
      g.Section("back to video");
    }
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip230bGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip230bGoldenTraceTest, ::testing::ValuesIn(kWindowRecords),
                         group2::GoldenFileName<WindowRecord>);

const group2::GoldenRecord kI2cRecords[] = {{"ua18_m136e", 309, "SIM-M136E"}};

class Chip230bI2cGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa18, Row230bI2c>,
                                   public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    CUa18& d = Open(r.record, r.model, kUa18);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(resolution);
        g.Section("start at index " + std::to_string(resolution) + (format == 0 ? ", 8 bits" : ", deep"));
        d.StopCamera();
        g.Section("stop");
      }
    }
    d.m_pixel_format = 0;
    (void)d.StartCamera(0);
    g.Skip();
    Settings(d, g, 1);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.SetLightSource(40);
    g.Section("light source 40");
    (void)d.SetLightSource(0);
    g.Section("light source off");
    (void)d.SetFocusPos(100);
    g.Section("focus to 100");
    (void)d.SetFocusPos(0);
    g.Section("focus to 0");
    int32_t position = 0;
    (void)d.GetFocusPos(&position);
    g.Section("focus position");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip230bI2cGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip230bI2cGoldenTraceTest, ::testing::ValuesIn(kI2cRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_a
