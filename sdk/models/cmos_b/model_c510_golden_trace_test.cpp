// Golden traces of cameras C510 and 3510, one per record (USB 3 and USB 2): open with its
// port reset; start and stop at the three resolutions; exposures of 0 us, 10 ms and 2 s;
// gains of 50, 100, 600 and 1000 %; speed levels 0 to 7; skip and bin at index 1; the
// still switch at the level-0 clock and back; stop. 3510 also as 0x3511 (no 0x0A).
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_c510.h"
#include "models/cmos_b/golden_scenario_1187_c510.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct GoldenC510 {
  const char* file;
  size_t record;
  const char* model;
  const RowC510* row;
  uint16_t pid;  // 0: the profile's own
};
const GoldenC510 kRecordsC510[] = {
    {"cmodelc510_mc510", 1102, "SIM-MC510", &RowCModelC510(), 0},
    {"cmodelc510_mc510_usb2", 1103, "SIM-MC510-USB2", &RowCModelC510(), 0},
    {"cmodel3510_m3510", 1157, "SIM-M3510", &RowCModel3510(), 0},
    {"cmodel3510_m3510_usb2", 1158, "SIM-M3510-USB2", &RowCModel3510(), 0},
    {"cmodel3510_m3510_as_3511", 1157, "SIM-M3510", &RowCModel3510(), 0x3511},
};

class ModelC510GoldenTest : public ostrel::testing::DriverSimTest<CModelC510, RowC510>,
                            public ::testing::WithParamInterface<GoldenC510> {};

TEST_P(ModelC510GoldenTest, Scenarios) {
  const GoldenC510& r = GetParam();
  camsim::Profile profile = *camsim::FindProfile(r.model);
  if (r.pid != 0) profile.product_id = r.pid;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModelC510>(*r.row, Models().at(r.record), config.get(), sim.Path(*cam));
  GoldenSections g(*cam);
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  GoldenScenario1187C510(*driver, g, [](CModelC510&) {});
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, ModelC510GoldenTest, ::testing::ValuesIn(kRecordsC510),
                         group2::GoldenFileName<GoldenC510>);

}  // namespace
}  // namespace ostrel::models::cmos_b
