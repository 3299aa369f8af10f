// Golden traces of cameras 1187 and F510: open; start and stop at the three resolutions;
// exposures of 0 us, 10 ms and 2 s; gains of 50, 100, 600 and 1000 %; speed levels 0 to 7;
// skip and bin at index 1; a region and the whole frame; the still switch at the level-0
// clock and back; stop. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_1187.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct Golden1187 {
  const char* file;
  size_t record;
  const char* model;
  const Row1187* row;
};
const Golden1187 kRecords1187[] = {
    {"cmodel1187_m1187", 1054, "SIM-M1187", &RowCModel1187()},
    {"cmodelf510_mf510", 1117, "SIM-MF510", &RowCModelF510()},
};

class Model1187GoldenTest : public ostrel::testing::DriverSimTest<CModel1187, Row1187>,
                            public ::testing::WithParamInterface<Golden1187> {};

TEST_P(Model1187GoldenTest, Scenarios) {
  const Golden1187& r = GetParam();
  cam = &sim.Plug(*camsim::FindProfile(r.model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel1187>(*r.row, Models().at(r.record), config.get(), sim.Path(*cam));
  GoldenSections g(*cam);
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  CModel1187& d = *driver;
  g.Section("open");
  for (uint8_t res = 0; res < 3; ++res) {
    EXPECT_EQ(d.StartCamera(res), S_OK);
    g.Section("start, resolution " + std::to_string(res));
    (void)d.StopCamera();
    g.Section("stop");
  }
  EXPECT_EQ(d.StartCamera(1), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(600), uint16_t(1000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level < 8; ++level) {
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    g.Section("speed " + std::to_string(level));
  }
  for (const int32_t skip : {1, 0}) {
    d.m_skip = uint32_t(skip);
    (void)d.SetBinSkipMode(skip);
    g.Section(skip != 0 ? "skip at index 1" : "bin at index 1");
  }
  d.WriteRoiRegisters(d.AlignRoi({101, 51, 403, 251}));
  g.Section("region 100..404 x 50..252");
  d.WriteRoiRegisters({0, 0, 0, 0});
  g.Section("whole frame");
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch to index 0");
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  g.Section("back to index 1");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1187GoldenTest, ::testing::ValuesIn(kRecords1187),
                         group2::GoldenFileName<Golden1187>);

}  // namespace
}  // namespace ostrel::models::cmos_b
