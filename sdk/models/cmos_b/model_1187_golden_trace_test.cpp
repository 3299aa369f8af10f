// Golden traces of cameras 1187 and F510: the scenario of golden_scenario_1187_c510.h
// with a region and the whole frame before the still switch. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_1187.h"
#include "models/cmos_b/golden_scenario_1187_c510.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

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
  GoldenScenario1187C510(*driver, g, [&g](CModel1187& d) {
    d.WriteRoiRegisters(d.AlignRoi({101, 51, 403, 251}));
    g.Section("region 100..404 x 50..252");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
  });
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1187GoldenTest, ::testing::ValuesIn(kRecords1187),
                         group2::GoldenFileName<Golden1187>);

}  // namespace
}  // namespace ostrel::models::cmos_b
