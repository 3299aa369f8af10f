// Golden traces of cameras 1168 and 11C8, one per record (USB 3 and USB 2): open with its
// identity wait; start and stop at the five modes; exposures of 0 us, 10 ms and 2 s at
// level 0; gains of 50, 100, 600 and 2000 %; speed levels 0 to 4; a region at the full
// frame and the whole frame again; the depth change to RAW12 and back; the still switch
// to the binned crop and back; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_1168.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct Golden1168 {
  const char* file;
  size_t record;
  const char* model;
  const Row1168* row;
};
const Golden1168 kRecords1168[] = {
    {"cmodel1168_m1168", 1037, "SIM-M1168", &RowCModel1168()},
    {"cmodel1168_m1168_usb2", 1038, "SIM-M1168-USB2", &RowCModel1168()},
    {"cmodel11c8_m11c8", 1039, "SIM-M11C8", &RowCModel11C8()},
    {"cmodel11c8_m11c8_usb2", 1040, "SIM-M11C8-USB2", &RowCModel11C8()},
};

class Model1168GoldenTest : public ostrel::testing::DriverSimTest<CModel1168, Row1168>,
                            public ::testing::WithParamInterface<Golden1168> {};

TEST_P(Model1168GoldenTest, Scenarios) {
  const Golden1168& r = GetParam();
  cam = &sim.Plug(*camsim::FindProfile(r.model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel1168>(*r.row, Models().at(r.record), config.get(), sim.Path(*cam));
  CModel1168& d = *driver;
  GoldenSections g(*cam);
  ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  g.Section("open");
  d.m_speed = 0;
  group2::StartStopEachResolution(d, g, 5);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(600), uint16_t(2000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level <= 4; ++level) {
    d.m_speed = level;
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level) + " with its exposure");
  }
  EXPECT_EQ(d.ApplyRoi(d.AlignRoi({100, 3, 150, 100})), S_OK);
  g.Section("region {100, 3, 150, 100} at index 0");
  EXPECT_EQ(d.ApplyRoi({}), S_OK);
  g.Section("whole frame");
  d.m_pixel_format = 2;  // RAW12
  d.SetHighBitDepth(true);
  g.Section("depth: RAW12");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("depth: RAW8");
  EXPECT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  g.Section("still switch to index 3");
  EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  g.Section("back to index 0");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1168GoldenTest, ::testing::ValuesIn(kRecords1168),
                         group2::GoldenFileName<Golden1168>);

}  // namespace
}  // namespace ostrel::models::cmos_b
