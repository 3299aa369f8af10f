// Golden traces of Oc16 and Oc23 per record (USB 3 and USB 2): open; starts at both
// indexes at 8 bits and deep, each ending with the processor's set-up; the processor
// switched off by "isp" -1; exposures from 0 us to past the sensor's 20 bits (HMAX
// doubled); gains; speeds (one past the table); the depth switch both ways; the still
// switch to the half-size readout and back; conversion gain, black level and
// temperature; a region at the left edge and the whole frame; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"
#include "models/onboard_isp/oc16_oc23.h"

namespace ostrel::models::onboard_isp {
namespace {

struct GoldenRecord {
  const char* file;
  size_t record;
  const char* model;
  const RowOc16* row;
};

const GoldenRecord kRecords[] = {{"oc16_m1388", 360, "SIM-M1388", &kOc16},
                                 {"oc16_m1388_usb2", 361, "SIM-M1388-USB2", &kOc16},
                                 {"oc23_m14ca", 376, "SIM-M14CA", &kOc23},
                                 {"oc23_m14ca_usb2", 377, "SIM-M14CA-USB2", &kOc23}};

class Oc16Oc23GoldenTraceTest : public ostrel::testing::DriverSimTest<COc16, RowOc16>,
                                public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    COc16& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(index);
        g.Section("start at index " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", deep"));
        d.StopCamera();
        g.Section("stop");
      }
    }
    config->isp = -1;
    d.m_pixel_format = 0;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    for (const uint32_t t : {0u, 1000u, 100000u, 20000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(5)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SetConversionGain(0);
    g.Section("low conversion gain");
    (void)d.SetBlackLevel(64);
    g.Section("black level 64");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 100, 100}));
    g.Section("region at the left edge");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Oc16Oc23GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc16Oc23GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
