// Golden traces of cameras C850 and 3850, one per record (USB 3 and its USB 2 twin): the
// open's port reset; start and stop at both resolutions; at index 1 exposures of 0 us,
// 10 ms and 2 s (past 16 bits of lines when skipping at level 3: the line length
// doubled) and 10 ms again; gains of 50, 100 and 300 %; speed levels 0 to 4, each with
// its exposure through the pipeline; bin and skip; the still switch to index 0 at the
// level-0 clock and back to index 1; stop. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_c850.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct GoldenC850 {
  const char* file;
  size_t record;
  const char* model;
  const RowC850* row;
};
const GoldenC850 kRecordsC850[] = {
    {"cmodelc850_mc850", 1106, "SIM-MC850", &RowCModelC850()},
    {"cmodelc850_mc850_usb2", 1107, "SIM-MC850-USB2", &RowCModelC850()},
    {"cmodel3850_m3850", 1163, "SIM-M3850", &RowCModel3850()},
    {"cmodel3850_m3850_usb2", 1164, "SIM-M3850-USB2", &RowCModel3850()},
};

class ModelC850GoldenTest : public ostrel::testing::DriverSimTest<CModelC850, RowC850>,
                            public ::testing::WithParamInterface<GoldenC850> {};

TEST_P(ModelC850GoldenTest, Scenarios) {
  const GoldenC850& r = GetParam();
  cam = &sim.Plug(*camsim::FindProfile(r.model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModelC850>(*r.row, Models().at(r.record), config.get(), sim.Path(*cam));
  CModelC850& d = *driver;
  GoldenSections g(*cam);
  ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  g.Section("open");
  d.m_speed = 0;
  group2::StartStopEachResolution(d, g, 2);
  d.m_skip = 1;
  EXPECT_EQ(d.StartCamera(1), S_OK);
  g.Section("start, resolution 1, skipping");
  d.m_speed = 3;
  for (const uint32_t time : {0u, 10000u, 2000000u, 10000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us at level 3");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(300)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level <= 4; ++level) {
    d.m_speed = level;
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level) + " with its exposure");
  }
  d.m_speed = 2;
  for (const int32_t skip : {0, 1}) {
    d.m_skip = uint32_t(skip);
    (void)d.SetBinSkipMode(skip);
    g.Section(skip != 0 ? "skip at index 1" : "bin at index 1");
  }
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch to index 0");
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  g.Section("back to index 1 at level 2");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, ModelC850GoldenTest, ::testing::ValuesIn(kRecordsC850),
                         group2::GoldenFileName<GoldenC850>);

}  // namespace
}  // namespace ostrel::models::cmos_b
