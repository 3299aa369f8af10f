// Golden traces of the 0x492A camera (Ua27) per record (USB 3 and USB 2): open; start at
// every readout mode at 8 bits and deep; exposures from 0 to past the frame; gains; the
// speed levels and one past them; a region and the full frame; conversion gain, black
// level and realtime; the FPGA version query; the depth there and back; the still switch
// to the 2 x 2 and a small mode and back; the board thermometer; stop. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_492a.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"ua27_m12e6", 326, "SIM-M12E6"}, {"ua27_m12e6_usb2", 327, "SIM-M12E6-USB2"}};

class Chip492aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa27, Row492a>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa27& d = Open(r.record, r.model, kUa27);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, kModes492a);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {100, 200, 1500}, {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({8, 4, 1208, 1004}));
    g.Section("region {8, 4, 1208, 1004}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain 1 at index 0");
    (void)d.SetBlackLevel(100);
    g.Section("black level 100");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("FPGA version");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SwitchStill(2, 1, 0);
    g.Section("still switch to resolution 2");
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

TEST_P(Chip492aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip492aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
