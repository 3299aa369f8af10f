// Golden traces of the colour 0x250A cameras per record (USB 3 and USB 2) and, on the
// 4096-wide boards, on firmware below the processor range, between the two ranges and
// past them: open; starts at both indexes at 8 bits and deep with the processor set-up;
// exposures from 0 us to past the frame; gains (one below 100 %); speeds (one outside the
// table); the format change both ways; black level; regions at both indexes and the
// whole frame; the still switch into the full index and back; temperature; version
// query; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "base/plbase/pixel_formats.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/chip_250a_isp.h"

namespace ostrel::models::onboard_isp {
namespace {

struct Chip250aGoldenRecord {
  const char* file;
  size_t record;
  const char* model;
  const Row250aIsp* row;
};

const Chip250aGoldenRecord kRecords[] = {{"oc06_m111c", 340, "SIM-M111C", &kOc06},
                                         {"oc06_m111c_usb2", 341, "SIM-M111C-USB2", &kOc06},
                                         {"oc19_m116a", 366, "SIM-M116A", &kOc19},
                                         {"oc19_m116a_usb2", 367, "SIM-M116A-USB2", &kOc19},
                                         {"oc19_m116a_v0201", 366, "SIM-M116A-V0201", &kOc19},
                                         {"oc19_m116a_v1000", 366, "SIM-M116A-V1000", &kOc19},
                                         {"oc24_m118a", 378, "SIM-M118A", &kOc24},
                                         {"oc24_m118a_usb2", 379, "SIM-M118A-USB2", &kOc24},
                                         {"oc24_m118a_v0202", 378, "SIM-M118A-V0202", &kOc24}};

class Chip250aIspGoldenTraceTest : public ostrel::testing::DriverSimTest<COc250a, Row250aIsp>,
                                   public ::testing::WithParamInterface<Chip250aGoldenRecord> {
 protected:
  std::string Scenarios(const Chip250aGoldenRecord& r) {
    COc250a& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(resolution);
        g.Section("start at index " + std::to_string(resolution) +
                  (format == RAW8 ? ", 8 bits" : ", deep"));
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
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    d.WriteRoiRegisters(d.AlignRoi({0, 100, 2448, 300}));
    g.Section("region at index 0");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    (void)d.SwitchStill(1, 0, 0);
    g.Section("to index 1");
    d.WriteRoiRegisters(d.AlignRoi({3, 3, 401, 101}));
    g.Section("region at index 1");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still switch into index 0");
    (void)d.SwitchStill(1, 0, 0);
    g.Section("back to index 1");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("version query");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip250aIspGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip250aIspGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Chip250aGoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
