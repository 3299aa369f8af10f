// Golden traces of the colour 0x273A camera per record (USB 3 and USB 2) and on the
// firmware just below and just past the current range: open; starts in both modes at 8
// bits and deep with the processor set-up; exposures from 0 us to past the frame; gains
// (one below 100 %); speeds (one outside the table); the format change both ways;
// regions in both modes and the whole frame; the still switch into the full mode and
// back; temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "base/plbase/pixel_formats.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/oc01.h"

namespace ostrel::models::onboard_isp {
namespace {

const group2::GoldenRecord kRecords[] = {{"oc01_m11d0", 330, "SIM-M11D0"},
                                         {"oc01_m11d0_usb2", 331, "SIM-M11D0-USB2"},
                                         {"oc01_m11d0_v0201", 330, "SIM-M11D0-V0201"},
                                         {"oc01_m11d0_v1000", 330, "SIM-M11D0-V1000"}};

class Oc01GoldenTraceTest : public ostrel::testing::DriverSimTest<COc01, RowOc01>,
                            public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    COc01& d = Open(r.record, r.model, kOc01);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(resolution);
        g.Section("start at index " + std::to_string(resolution) + (format == RAW8 ? ", 8 bits" : ", deep"));
        d.StopCamera();
        g.Section("stop");
      }
    }
    d.m_pixel_format = RAW8;
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    for (const uint32_t t : {0u, 1000u, 100000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.m_pixel_format = RAW12;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = RAW8;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.WriteRoiRegisters(d.AlignRoi({8, 8, 100, 40}));
    g.Section("region in the full mode");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    (void)d.SwitchStill(1, 0, 0);
    g.Section("to the 2 x 2 mode");
    d.WriteRoiRegisters(d.AlignRoi({3, 3, 101, 101}));
    g.Section("region in the 2 x 2 mode");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still switch into the full mode");
    (void)d.SwitchStill(1, 0, 0);
    g.Section("back to the 2 x 2 mode");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Oc01GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc01GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
