// Golden traces of the CmosQ cameras, one per row on the first record of its key: the
// open; start and stop at every resolution the record offers; at resolution 0 exposures
// of 100 us, 10 ms and 200 ms (CmosQ17 also 89 s, 89 s + 1 us and 200 s around its
// long-exposure switch, then 10 ms again); gains of 100 and 300 %; speed level 1 (the deferring rows write
// nothing here), a region, which carries it there, and speed 0 forced; the still switch
// to the last resolution and back where the row has one; stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "models/cmos_b/cmosq_driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

// cmosq_01_m6130 for CmosQ01 on M6130.
std::string CmosQGoldenFile(const CmosQKey& k) {
  std::string file = "cmosq_" + k.label.substr(5) + "_" + k.key;
  for (char& c : file) c = char(std::tolower(uint8_t(c)));
  return file;
}

class CmosQGoldenTest : public CmosQDriverTest, public ::testing::WithParamInterface<CmosQKey> {};

TEST_P(CmosQGoldenTest, Scenario) {
  const CmosQKey& k = GetParam();
  CmosQDriver& d = OpenRow(k.label);
  group2::GoldenSections sections(*cam);
  const auto section = [&](const std::string& name) { sections.Section(name); };
  section("open");
  const uint8_t resolutions = uint8_t(std::max<uint32_t>(1, record().info.preview));
  for (uint8_t index = 0; index < resolutions; ++index) {
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_GE(d.StartSensor(), 0);
    section("start at " + std::to_string(index));
    (void)d.StopCamera();
    section("stop");
  }
  EXPECT_EQ(d.StartCamera(0), S_OK);
  EXPECT_GE(d.StartSensor(), 0);
  section("start at 0");
  std::vector<uint32_t> times = {100, 10000, 200000};
  // Row 17 into its long set, a further long exposure, and back to the normal set.
  if (d.row().number == 17) times.insert(times.end(), {89000000u, 89000001u, 200000000u, 10000u});
  for (const uint32_t t : times) {
    (void)d.SetExpoTimeInternal(t);
    section("exposure " + std::to_string(t) + " us");
  }
  for (const uint16_t gain : {100, 300}) {
    (void)d.SetExpoGainInternal(gain);
    section("gain " + std::to_string(gain));
  }
  (void)d.SetSpeed(1, false);
  section("speed 1");
  const RoiRect region{64, 32, 64 + 320, 32 + 240};
  (void)d.ApplyRoi(d.AlignRoi(region));
  section("region 320 x 240 at 64, 32");
  (void)d.SetSpeed(0, true);
  section("speed 0 forced");
  const uint8_t last = uint8_t(resolutions - 1);
  (void)d.SwitchStill(last, 1, 0);
  section("still at " + std::to_string(last));
  (void)d.SwitchStill(0, 0, 0);
  section("back to 0");
  (void)d.StopCamera();
  section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, CmosQGoldenFile(k), sections.Text());
}

INSTANTIATE_TEST_SUITE_P(Rows, CmosQGoldenTest, ::testing::ValuesIn(CmosQKeys()),
                         [](const ::testing::TestParamInfo<CmosQKey>& info) { return info.param.label; });

}  // namespace
}  // namespace ostrel::models::cmos_b
