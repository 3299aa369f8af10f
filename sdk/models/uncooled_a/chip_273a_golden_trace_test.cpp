// Golden traces of the 0x273A camera per record (USB 3 and USB 2): open; starts in both
// modes at 8 bits and deep; exposures from 0 us to past the frame; gains; speeds (one
// outside the table); regions in both modes and the whole frame; the depth switch both
// ways; the still switch into the full mode and back; temperature; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_a/chip_273a.h"

namespace ostrel::models::uncooled_a {
namespace {

const group2::GoldenRecord kRecords[] = {{"ua06_m11ce", 285, "SIM-M11CE"}, {"ua06_m11ce_usb2", 286, "SIM-M11CE-USB2"}};

class Chip273aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa06, Row273a>,
                                public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    CUa06& d = Open(r.record, r.model, kUa06);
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
    for (const uint32_t t : {0u, 1000u, 100000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({3, 3, 101, 101}));
    g.Section("region in the full mode");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.m_expo_min = 10000;
    (void)d.SwitchStill(1, 0, 0);
    g.Section("to the 2 x 2 mode");
    d.WriteRoiRegisters(d.AlignRoi({3, 3, 101, 101}));
    g.Section("region in the 2 x 2 mode");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still switch into the full mode at 10000 us");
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

TEST_P(Chip273aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip273aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_a
