// Golden traces of the 0x264A cameras per model and record (USB 3 and USB 2): open;
// start in both resolutions at 8 bits and deep; exposures from 0 to past the frame;
// gains; the speed levels and one past them; a region at the bottom right and the full
// frame; the depth there and back and the still switch to the binned resolution and
// back; the temperature; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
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
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {100, 400, 5000}, {0, 1, 2, 5});
    cooled_a::testing::CornerRegionSections(d, g, int32_t(r.row->width), int32_t(r.row->height));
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
