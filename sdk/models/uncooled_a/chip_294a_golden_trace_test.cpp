// Golden traces of the 0x294A camera (Ua28) per record (USB 3 and USB 2): open; start at
// every readout mode at 8 bits and deep; exposures from 0 to past 0xFFFF lines; gains;
// the speed levels and one past them; a region and the full frame; conversion gain,
// black level, unsharp mask, denoise, realtime and low noise; the depth there and back;
// the still switch to a half and a small mode and back; the board thermometer; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_294a.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"ua28_m1343", 328, "SIM-M1343"}, {"ua28_m1343_usb2", 329, "SIM-M1343-USB2"}};

class Chip294aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa28, Row294a>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa28& d = Open(r.record, r.model, kUa28);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, kModes294a);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {100, 200, 1500}, {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({16, 0, 1016, 500}));
    g.Section("region {16, 0, 1016, 500}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain 1 in a full mode");
    (void)d.SetBlackLevel(100);
    g.Section("black level 100");
    (void)d.SetSharpen(10);
    g.Section("unsharp-mask threshold 10");
    (void)d.SetDenoise(40);
    g.Section("denoise 40");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    (void)d.SetLowNoiseInternal(0);
    g.Section("low noise as the pipeline holds it");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SwitchStill(6, 1, 0);
    g.Section("still switch to resolution 6");
    (void)d.SetConversionGain(0);
    g.Section("conversion gain 0 in a small mode");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("back to resolution 0");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Chip294aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip294aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
