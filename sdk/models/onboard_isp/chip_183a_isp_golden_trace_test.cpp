// Golden traces of the colour 0x183A cameras per record (USB 3 and USB 2) and Oc28 on
// firmware below, inside and past its ranges: open; starts at every index at 8 bits and
// deep with the processor set-up; exposures from 0 us to past the frame; gains (one
// below 100 %); speeds (Oc28, one outside the table) or bandwidths and frame rates
// (Oc30); the format change both ways; sharpening and denoise; the still switch through
// the three indexes; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "base/plbase/pixel_formats.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/chip_183a_isp.h"

namespace ostrel::models::onboard_isp {
namespace {

struct Chip183aIspGolden {
  const char* file;
  size_t record;
  const char* model;
  const Row183aIsp* row;
};

const Chip183aIspGolden kRecords[] = {{"oc28_m1122", 386, "SIM-M1122", &kOc28},
                                      {"oc28_m1122_usb2", 387, "SIM-M1122-USB2", &kOc28},
                                      {"oc28_m1122_v0200", 386, "SIM-M1122-V0200", &kOc28},
                                      {"oc28_m1122_v04ff", 386, "SIM-M1122-V04FF", &kOc28},
                                      {"oc28_m1122_v1000", 386, "SIM-M1122-V1000", &kOc28},
                                      {"oc30_m1328", 390, "SIM-M1328", &kOc30},
                                      {"oc30_m1328_usb2", 391, "SIM-M1328-USB2", &kOc30}};

class Chip183aIspGoldenTraceTest : public ostrel::testing::DriverSimTest<COc183a, Row183aIsp>,
                                   public ::testing::WithParamInterface<Chip183aIspGolden> {
 protected:
  std::string Scenarios(const Chip183aIspGolden& r) {
    COc183a& d = Open(r.record, r.model, *r.row);
    const bool oc30 = r.row->model == Model183aIsp::kOc30;
    group2::GoldenSections g(*cam);
    g.Section("open");
    // A bandwidth camera gets its exposure from the pipeline once a frame rate is set.
    if (oc30) d.m_precise = 100;
    for (const uint8_t resolution : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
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
    if (oc30) {
      for (const uint8_t percent : {uint8_t(100), uint8_t(33), uint8_t(1)}) {
        (void)d.SetBandwidth(percent, true);
        g.Section("bandwidth " + std::to_string(percent) + " %");
      }
      for (const uint32_t precise : {0u, 100u, 5000u}) {
        d.m_precise = precise;
        (void)d.SetExpoTimeInternal(1000);
        g.Section("exposure 1000 us at precise " + std::to_string(precise));
      }
    } else {
      for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
        (void)d.SetSpeed(level, true);
        g.Section("speed " + std::to_string(level));
      }
    }
    d.m_pixel_format = RAW12;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = RAW8;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SetSharpen(100);
    g.Section("sharpen 100");
    (void)d.SetDenoise(40);
    g.Section("denoise 40");
    for (const uint8_t index : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
      (void)d.SwitchStill(index, 1, 0);
      g.Section("still switch to index " + std::to_string(index));
    }
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip183aIspGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip183aIspGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
