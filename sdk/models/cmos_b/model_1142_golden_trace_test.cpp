// Golden traces of camera 1142, one per record (USB 3 and its USB 2 twin): the open
// with the camera's identity, feature byte and FPGA version, and as its own
// sections a region aligned to {8, 10, 368, 330} read mirrored, the whole frame and black
// level 16; then the scenario of golden_scenario_1142_3018.h. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/golden_scenario_1142_3018.h"
#include "models/cmos_b/model_1142.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

const group2::GoldenRecord kRecords1142[] = {
    {"cmodel1142_m1142", 1045, "SIM-M1142"},
    {"cmodel1142_m1142_usb2", 1046, "SIM-M1142-USB2"},
};

class Model1142GoldenTest : public ostrel::testing::DriverSimTest<CModel1142, Row1142>,
                            public ::testing::WithParamInterface<group2::GoldenRecord> {};

TEST_P(Model1142GoldenTest, Scenarios) {
  const group2::GoldenRecord& r = GetParam();
  cam = &sim.Plug(*camsim::FindProfile(r.model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel1142>(RowCModel1142(), Models().at(r.record), config.get(), sim.Path(*cam));
  group2::GoldenSections g(*cam);
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  GoldenScenario1142And3018(*driver, g,
      [&g](CModel1142& d) {
        d.WriteRoiRegisters(d.AlignRoi({10, 11, 100, 200}));
        g.Section("region {10, 11, 100, 200} aligned to {8, 10, 368, 330}");
        d.WriteRoiRegisters({0, 0, 0, 0});
        g.Section("whole frame");
        EXPECT_EQ(d.SetBlackLevel(16), S_OK);
        g.Section("black level 16");
      });
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1142GoldenTest, ::testing::ValuesIn(kRecords1142),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::cmos_b
