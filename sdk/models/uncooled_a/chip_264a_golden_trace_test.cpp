// Golden traces of the 0x264A cameras per model and record (USB 3 and USB 2): open;
// start in both resolutions at 8 bits and deep; exposures from 0 to past the frame;
// gains; the speed levels and one past them; a region at the bottom right and the full
// frame; the depth there and back and the still switch to the binned resolution and
// back; the temperature; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_264a.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row264a* row;
};

const Record kRecords[] = {
    {"ua11_m1174", 295, "SIM-M1174", &kUa11},
    {"ua11_m1174_usb2", 296, "SIM-M1174-USB2", &kUa11},
    {"ua14_m1172", 301, "SIM-M1172", &kUa14},
    {"ua14_m1172_usb2", 302, "SIM-M1172-USB2", &kUa14},
};

class Chip264aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa264a, Row264a>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa264a& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(index);
        (void)d.StartSensor();
        g.Section("start, resolution " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", deep"));
        (void)d.StopCamera();
        g.Section("stop");
      }
    }
    d.m_pixel_format = 0;
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Skip();
    for (const uint32_t t : {0u, 1000u, 100000u, 10000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(400), uint16_t(5000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(5)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    const int32_t w = int32_t(r.row->width), h = int32_t(r.row->height);
    d.WriteRoiRegisters(d.AlignRoi({w - 20, h - 10, w, h}));
    g.Section("region at the bottom right");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Chip264aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip264aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
