// Golden traces of cameras 10C1 and 1596 per record (USB 3 and USB 2): open; start at
// both resolutions at 8 bits and deep; exposures around the frame's last seven lines;
// gains; speed levels; a region grown to the smallest window; depth; the version word
// at the call; the bin/skip switch at index 1 (1596 has none); stop. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"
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

// Both cameras' scenario over their rows; the exposures are the camera's shortest and
// its count-back edge.
template <class Driver>
class Golden3054 : public ostrel::testing::DriverSimTest<Driver, uncooled_a::Row3054>,
                   public ::testing::WithParamInterface<Golden10C1Record> {
 protected:
  void ExpectItsReviewedTrace(const uncooled_a::Row3054& row, const std::vector<uint32_t>& exposures) {
    const Golden10C1Record& r = this->GetParam();
    Driver& d = this->Open(r.record, r.model, row);
    group2::GoldenSections g(*this->cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, exposures, {100, 200, 1500}, {0, 1, 2, 3});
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
};

using Golden10C1 = Golden3054<uncooled_a::CUa3054>;
using Golden1596 = Golden3054<uncooled_a::CUa3054>;

TEST_P(Golden10C1, MatchesItsReviewedTrace) { ExpectItsReviewedTrace(kCModel10C1, {0, 105, 40830, 40870, 15000000}); }
// 993 and 994 lines at the line length of 408.
TEST_P(Golden1596, MatchesItsReviewedTrace) { ExpectItsReviewedTrace(kCModel1596, {0, 8, 16471, 16472, 15000000}); }

const Golden10C1Record kGolden10C1[] = {{"model10c1_m10c1", 858, "SIM-M10C1"},
                                        {"model10c1_m10c1_usb2", 859, "SIM-M10C1-USB2"}};
const Golden10C1Record kGolden1596[] = {{"model10c1_m1596", 860, "SIM-M1596"},
                                        {"model10c1_m1596_usb2", 861, "SIM-M1596-USB2"}};
const auto kGoldenName = [](const ::testing::TestParamInfo<Golden10C1Record>& info) {
  return std::string(info.param.file);
};

INSTANTIATE_TEST_SUITE_P(Records, Golden10C1, ::testing::ValuesIn(kGolden10C1), kGoldenName);
INSTANTIATE_TEST_SUITE_P(Records, Golden1596, ::testing::ValuesIn(kGolden1596), kGoldenName);

}  // namespace
}  // namespace ostrel::models::uncooled_c
