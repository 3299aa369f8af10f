// Golden traces of cameras A014 and F014 on both boards and of FC15: the scenario of
// golden_scenario_1187_c510.h (open; start and stop at the three resolutions; exposures,
// gains, speed levels, skip and bin at index 1, the still switch and back, stop); FC15
// starts at its other crops as well. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/cmos_b/golden_scenario_1187_c510.h"
#include "models/cmos_b/model_a014.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct GoldenA014 {
  const char* file;
  size_t record;
  const char* model;
  const RowA014* row;
  bool second_board;
};
const GoldenA014 kRecordsA014[] = {
    {"cmodela014_ma014", 1096, "SIM-MA014", &RowCModelA014(), false},
    {"cmodela014_ma014_second_board", 1096, "SIM-MA014", &RowCModelA014(), true},
    {"cmodelf014_mf014", 1121, "SIM-MF014", &RowCModelF014(), false},
    {"cmodelf014_mf014_second_board", 1121, "SIM-MF014", &RowCModelF014(), true},
    {"cmodelfc15_mfc15", 1097, "SIM-MFC15", &RowCModelFC15(), false},
};

class ModelA014GoldenTest : public ostrel::testing::DriverSimTest<CModelA014, RowA014>,
                            public ::testing::WithParamInterface<GoldenA014> {
 protected:
  camsim::Profile profile_{};  // outlives the plugged camera
};

TEST_P(ModelA014GoldenTest, Scenarios) {
  const GoldenA014& r = GetParam();
  profile_ = *camsim::FindProfile(r.model);
  profile_.device_flag = r.second_board ? 1 : 0;
  cam = &sim.Plug(profile_);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModelA014>(*r.row, Models().at(r.record), config.get(), sim.Path(*cam));
  GoldenSections g(*cam);
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  GoldenScenario1187C510(*driver, g, [&g, &r](CModelA014& d) {
    if (r.row->crops.empty()) return;
    for (uint8_t index = 3; index < r.row->crops.size(); ++index) {
      EXPECT_EQ(d.StartCamera(index), S_OK);
      g.Section("start at crop " + std::to_string(index));
    }
  });
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, ModelA014GoldenTest, ::testing::ValuesIn(kRecordsA014),
                         group2::GoldenFileName<GoldenA014>);

}  // namespace
}  // namespace ostrel::models::cmos_b
