// Golden traces of the 0x1200 and 0x1252 cameras per model and record (USB 3 and USB 2):
// open; start at every resolution at 8 bits and deep; exposures from 0 to past the
// frame; gains; the speed levels and one past them; a region (which writes nothing) and
// the full frame; the depth there and back; the still switch to every binned mode and
// back; stop. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_1200.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row1200* row;
};

const Record kRecords[] = {
    {"ua20_m4002", 312, "SIM-M4002", &kUa20},
    {"ua20_m4002_usb2", 313, "SIM-M4002-USB2", &kUa20},
    {"ua25_m1233", 322, "SIM-M1233", &kUa25},
    {"ua25_m1233_usb2", 323, "SIM-M1233-USB2", &kUa25},
};

class Chip1200GoldenTraceTest : public ostrel::testing::DriverSimTest<CUa1200, Row1200>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa1200& d = Open(r.record, r.model, *r.row);
    const uint8_t resolutions = uint8_t(Models().at(r.record)->info.preview);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, resolutions);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {100, 400, 1500}, {0, 1, 2, 5});
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 500, 400}));
    g.Section("region");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    for (uint8_t still = 1; still < resolutions; ++still) cooled_a::testing::DepthAndStillSections(d, g, still);
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("FPGA version");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Chip1200GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip1200GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
