// Golden traces of the colour 0x230B cameras with on-camera processing per record (USB 3
// and USB 2) and Oc09 on firmware below, inside and past its ranges: open; starts at
// both indices at 8 bits and deep with the processor set-up; exposures from 0 us to past
// the frame; gains (one below 100 %); speeds or bandwidths; the format change both ways;
// sharpening, denoise and black level; regions and the whole frame; the still switch into
// the binned index and back; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "base/plbase/pixel_formats.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/chip_230b_isp.h"

namespace ostrel::models::onboard_isp {
namespace {

struct Golden230bIsp {
  const char* file;
  size_t record;
  const char* model;
  const Row230bIsp* row;
};

const Golden230bIsp kRecords[] = {{"oc09_m111a", 346, "SIM-M111A", &kOc09},
                                  {"oc09_m111a_usb2", 347, "SIM-M111A-USB2", &kOc09},
                                  {"oc09_m111a_v01ff", 346, "SIM-M111A-V01FF", &kOc09},
                                  {"oc09_m111a_v0500", 346, "SIM-M111A-V0500", &kOc09},
                                  {"oc09_m111a_v1000", 346, "SIM-M111A-V1000", &kOc09},
                                  {"oc10_m1217", 348, "SIM-M1217", &kOc10},
                                  {"oc10_m1217_usb2", 349, "SIM-M1217-USB2", &kOc10},
                                  {"oc11_m134b", 350, "SIM-M134B", &kOc11},
                                  {"oc11_m134b_usb2", 351, "SIM-M134B-USB2", &kOc11}};

class Chip230bIspGoldenTraceTest : public ostrel::testing::DriverSimTest<C230bIsp, Row230bIsp>,
                                   public ::testing::WithParamInterface<Golden230bIsp> {
 protected:
  std::string Scenarios(const Golden230bIsp& r) {
    C230bIsp& d = Open(r.record, r.model, *r.row);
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
    (void)d.StartCamera(0);
    g.Section("start");
    for (const uint32_t t : {0u, 1000u, 100000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    if (r.row->board == Board230b::kOc11) {
      for (const uint8_t percent : {uint8_t(100), uint8_t(33), uint8_t(1)}) {
        (void)d.SetBandwidth(percent, true);
        g.Section("bandwidth " + std::to_string(percent) + " %");
      }
      (void)d.SetDenoise(50);
      g.Section("denoise 50");
    } else {
      for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
        (void)d.SetSpeed(level, true);
        g.Section("speed " + std::to_string(level));
      }
    }
    (void)d.SetSharpen(100);
    g.Section("sharpen threshold 100");
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    d.m_pixel_format = RAW12;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = RAW8;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.WriteRoiRegisters(d.AlignRoi({3, 3, 100, 101}));
    g.Section("region at index 0");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch to index 1");
    d.WriteRoiRegisters(d.AlignRoi({16, 10, 416, 210}));
    g.Section("region at index 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("back to index 0");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip230bIspGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip230bIspGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
