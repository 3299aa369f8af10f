// Golden traces of the 0x3054 cameras per model and record (USB 3 and USB 2): open;
// start at both indexes at 8 bits and deep with the identification; exposures from 0 to
// past the frame; gains; the speed levels and one past them; a region and the full
// frame; the depth there and back; the still switch (no change of its own); Ua04's
// bin/skip switch at index 1; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_3054.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row3054* row;
};

const Record kRecords[] = {
    {"ua04_m110d", 281, "SIM-M110D", &kUa04},
    {"ua04_m110d_usb2", 282, "SIM-M110D-USB2", &kUa04},
    {"ua05_m11f8", 283, "SIM-M11F8", &kUa05},
    {"ua05_m11f8_usb2", 284, "SIM-M11F8-USB2", &kUa05},
};

class Chip3054GoldenTraceTest : public ostrel::testing::DriverSimTest<CUa3054, Row3054>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa3054& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 40830, 40870, 10000000}, {100, 200, 1500},
                                                 {0, 1, 2, 5});
    d.WriteRoiRegisters(d.AlignRoi({1180, 0, 1280, 50}));
    g.Section("region at the right edge");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.StartCamera(1);
    g.Section("start at index 1");
    d.m_skip = 0;
    (void)d.SetBinSkipMode(0);
    g.Section("binning at index 1");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Chip3054GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip3054GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
