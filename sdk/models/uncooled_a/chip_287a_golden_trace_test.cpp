// Golden traces of the 0x287A cameras per record (USB 3 and USB 2): open; start in 8
// bits and deep; exposures from 0 us to past the frame; gains; speeds (one outside the
// table); a corner region and the whole frame; the depth switch both ways; temperature;
// on the trigger members black level, the trigger-mode switch, a trigger of 3 and a start
// in trigger mode; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_a/chip_287a.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row287a* row;
};

const Record kRecords[] = {
    {"ua02_m116e", 277, "SIM-M116E", &kUa02},      {"ua02_m116e_usb2", 278, "SIM-M116E-USB2", &kUa02},
    {"ua03_m1170", 279, "SIM-M1170", &kUa03},      {"ua03_m1170_usb2", 280, "SIM-M1170-USB2", &kUa03},
    {"ua29_m117e", 418, "SIM-M117E", &kUa29},      {"ua29_m117e_usb2", 419, "SIM-M117E-USB2", &kUa29},
    {"ua30_m1180", 420, "SIM-M1180", &kUa30},      {"ua30_m1180_usb2", 421, "SIM-M1180-USB2", &kUa30},
};

class Chip287aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa287a, Row287a>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa287a& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t format : {uint8_t(2), uint8_t(0)}) {
      d.m_pixel_format = format;
      (void)d.StartCamera(0);
      g.Section(format == 0 ? "start, 8 bits" : "start, deep");
      d.StopCamera();
      g.Section("stop");
    }
    (void)d.StartCamera(0);
    g.Skip();
    for (const uint32_t t : {0u, 1u, 1000u, 100000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(200), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({700, 520, 720, 540}));
    g.Section("region at the corner");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("version word");
    if (r.row->trigger) {
      (void)d.SetBlackLevel(40);
      g.Section("black level 40");
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(3);
      g.Section("trigger of 3");
      d.StopCamera();
      g.Section("stop in trigger mode");
      (void)d.StartCamera(0);
      g.Section("start in trigger mode");
      d.m_trigger_mode = 0;
      d.SetTriggerMode(1);
      g.Section("video mode");
    }
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip287aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip287aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::uncooled_a
