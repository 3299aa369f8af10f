// Golden traces of cameras A010, F010, F800, F900 and 1188: open; start and stop at the
// three resolutions; exposures of 0 us, 10 ms and 2 s; gains of 50, 100, 800 and 900 %;
// speed levels 0 to 6 each with the region written again; skip and bin at index 1; a
// region and the whole frame; the still switch and back; stop. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_a010.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct GoldenA010 {
  const char* file;
  size_t record;
  const char* model;
  const RowA010* row;
};
const GoldenA010 kRecordsA010[] = {
    {"cmodela010_ma010", 1095, "SIM-MA010", &RowCModelA010()},
    {"cmodelf010_mf010", 1120, "SIM-MF010", &RowCModelF010()},
    {"cmodelf800_mf800", 1118, "SIM-MF800", &RowCModelF800()},
    {"cmodelf900_mf900", 1119, "SIM-MF900", &RowCModelF900()},
    {"cmodel1188_m1188", 1047, "SIM-M1188", &RowCModel1188()},
};

class ModelA010GoldenTest : public ostrel::testing::DriverSimTest<CModelA010, RowA010>,
                            public ::testing::WithParamInterface<GoldenA010> {};

TEST_P(ModelA010GoldenTest, Scenarios) {
  const GoldenA010& r = GetParam();
  CModelA010& d = Open(r.record, r.model, *r.row);
  GoldenSections g(*cam);
  g.Section("open");
  group2::StartStopEachResolution(d, g, 3);
  EXPECT_EQ(d.StartCamera(1), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(800), uint16_t(900)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level < 7; ++level) {
    (void)d.SetSpeed(level, true);
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("speed " + std::to_string(level) + ", region written again");
  }
  for (const int32_t skip : {1, 0}) {
    d.m_skip = uint32_t(skip);
    (void)d.SetBinSkipMode(skip);
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section(skip != 0 ? "skip at index 1" : "bin at index 1");
  }
  d.WriteRoiRegisters({100, 50, 400, 250});
  g.Section("region 100..400 x 50..250");
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch to index 0");
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  g.Section("back to index 1");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, ModelA010GoldenTest, ::testing::ValuesIn(kRecordsA010),
                         group2::GoldenFileName<GoldenA010>);

}  // namespace
}  // namespace ostrel::models::cmos_b
