// Golden traces of camera 10C1 per record (USB 3 and USB 2): open; start at both
// resolutions at 8 bits and deep; exposures around the frame's last seven lines; gains;
// speed levels; a region grown to the smallest window; depth; the version word read at
// the call; the bin/skip switch at index 1; stop. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_10c1.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Golden10C1Record {
  const char* file;
  size_t record;
  const char* model;
};

class Golden10C1 : public ostrel::testing::DriverSimTest<CModel10C1, uncooled_a::Row3054>,
                   public ::testing::WithParamInterface<Golden10C1Record> {};

TEST_P(Golden10C1, MatchesItsReviewedTrace) {
  const Golden10C1Record& r = GetParam();
  CModel10C1& d = Open(r.record, r.model, kCModel10C1);
  group2::GoldenSections g(*cam);
  cooled_a::testing::OpenAndStartSections(d, g, 2);
  cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 105, 40830, 40870, 15000000}, {100, 200, 1500},
                                               {0, 1, 2, 3});
  d.WriteRoiRegisters(d.AlignRoi({1, 3, 101, 7}));
  g.Section("region grown to 320 x 120");
  cooled_a::testing::DepthAndStillSections(d, g, 1);
  uint16_t version = 0;
  (void)d.ReadFpgaVersion(&version);
  g.Section("FPGA version");
  (void)d.StartCamera(1);
  d.m_skip = 0;
  (void)d.SetBinSkipMode(0);
  g.Section("binning at index 1");
  (void)d.StopCamera();
  g.Section("stop");
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

const Golden10C1Record kGolden10C1[] = {{"model10c1_m10c1", 858, "SIM-M10C1"},
                                        {"model10c1_m10c1_usb2", 859, "SIM-M10C1-USB2"}};

INSTANTIATE_TEST_SUITE_P(Records, Golden10C1, ::testing::ValuesIn(kGolden10C1),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
