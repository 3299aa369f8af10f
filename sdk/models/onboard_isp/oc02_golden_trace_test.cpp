// Golden traces of Oc02 per record (USB 3 and USB 2) and on firmware below its
// processor range and past it: open; the power-up at 8 bits and deep with the processor
// set-up; one with the processor off; exposures from 0 us to past the frame; gains (0 %
// and one below 100 % on the floor); the speed levels and one past them; the format
// change both ways; a region grown to the smallest window, the whole frame written out
// and the empty region; the still switch (nothing); temperature; version query; stop;
// close. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "base/plbase/pixel_formats.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/oc02.h"

namespace ostrel::models::onboard_isp {
namespace {

struct Oc02GoldenRecord {
  const char* file;
  size_t record;
  const char* model;
};

const Oc02GoldenRecord kRecords[] = {{"oc02_m11c0", 332, "SIM-M11C0"},
                                     {"oc02_m11c0_usb2", 333, "SIM-M11C0-USB2"},
                                     {"oc02_m11c0_v0201", 332, "SIM-M11C0-V0201"},
                                     {"oc02_m11c0_v1000", 332, "SIM-M11C0-V1000"}};

class Oc02GoldenTraceTest : public ostrel::testing::DriverSimTest<COc02, RowOc02>,
                            public ::testing::WithParamInterface<Oc02GoldenRecord> {
 protected:
  std::string Scenarios(const Oc02GoldenRecord& r) {
    COc02& d = Open(r.record, r.model, kOc02);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW10)}) {
      d.m_pixel_format = format;
      (void)d.StartCamera(0);
      g.Section(format == RAW8 ? "start, 8 bits" : "start, deep");
      d.StopCamera();
      g.Section("stop");
    }
    d.m_pixel_format = RAW8;
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    for (const uint32_t t : {0u, 1000u, 30247u, 100000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(0), uint16_t(50), uint16_t(100), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.m_pixel_format = RAW10;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = RAW8;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.WriteRoiRegisters(d.AlignRoi({3, 5, 10, 20}));
    g.Section("region grown to 400 x 304");
    d.WriteRoiRegisters({0, 0, 1920, 1080});
    g.Section("the whole frame");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("empty region");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still switch");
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

TEST_P(Oc02GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc02GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Oc02GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
