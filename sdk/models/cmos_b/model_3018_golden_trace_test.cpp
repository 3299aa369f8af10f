// Golden traces of camera 3018, one per record (USB 3 and its USB 2 twin): the open
// on the new FPGA, with the FPGA version, and as its own sections a region (none
// of its own: the pipeline cuts it), the whole frame and the temperature; then the scenario of golden_scenario_1142_3018.h. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/golden_scenario_1142_3018.h"
#include "models/cmos_b/model_3018.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

const group2::GoldenRecord kRecords3018[] = {
    {"cmodel3018_m3018", 1175, "SIM-M3018"},
    {"cmodel3018_m3018_usb2", 1176, "SIM-M3018-USB2"},
};

class Model3018GoldenTest : public ostrel::testing::DriverSimTest<CModel3018, Row3018>,
                            public ::testing::WithParamInterface<group2::GoldenRecord> {};

TEST_P(Model3018GoldenTest, Scenarios) {
  const group2::GoldenRecord& r = GetParam();
  cam = &sim.Plug(*camsim::FindProfile(r.model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel3018>(RowCModel3018(), Models().at(r.record), config.get(), sim.Path(*cam));
  group2::GoldenSections g(*cam);
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  GoldenScenario1142And3018(*driver, g,
      [&g](CModel3018& d) {
        d.WriteRoiRegisters(d.AlignRoi({10, 11, 100, 200}));
        g.Section("region {10, 11, 100, 200} (none of its own)");
        d.WriteRoiRegisters({0, 0, 0, 0});
        g.Section("whole frame");
        int16_t temperature = 0;
        EXPECT_EQ(d.GetTemperature(&temperature), S_OK);
        g.Section("temperature");
      });
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model3018GoldenTest, ::testing::ValuesIn(kRecords3018),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::cmos_b
