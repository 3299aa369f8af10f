// Golden traces of camera 10C7 per record (USB 3 and USB 2): open; start at both
// resolutions at 8 bits and deep (the identification reads included); exposures from 0
// to past the frame; gains; the speed levels and one past them; the depth there and
// back; the version word; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_10c7.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Golden10C7Record {
  const char* file;
  size_t record;
  const char* model;
};

class Golden10C7 : public ostrel::testing::DriverSimTest<CModel10C7, uncooled_a::RowUa12>,
                   public ::testing::WithParamInterface<Golden10C7Record> {};

TEST_P(Golden10C7, MatchesItsReviewedTrace) {
  const Golden10C7Record& r = GetParam();
  CModel10C7& d = Open(r.record, r.model, kCModel10C7);
  const uint8_t resolutions = uint8_t(Models().at(r.record)->info.preview);
  group2::GoldenSections g(*cam);
  cooled_a::testing::OpenAndStartSections(d, g, resolutions);
  cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 120794, 10000000},
                                               {100, 200, 400, 1500}, {0, 1, 2, 3, 5});
  cooled_a::testing::DepthAndStillSections(d, g, 1);
  uint16_t version = 0;
  (void)d.ReadFpgaVersion(&version);
  g.Section("FPGA version");
  (void)d.StopCamera();
  g.Section("stop");
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

const Golden10C7Record kGolden10C7[] = {{"model10c7_m10c7", 874, "SIM-M10C7"},
                                        {"model10c7_m10c7_usb2", 875, "SIM-M10C7-USB2"}};

INSTANTIATE_TEST_SUITE_P(Records, Golden10C7, ::testing::ValuesIn(kGolden10C7),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
