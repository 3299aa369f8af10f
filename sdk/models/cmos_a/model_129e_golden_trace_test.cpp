// Golden traces of camera 129E on both FPGA generations (version word 0x0300 and 0x0102):
// open with the FPGA identity and version; start and stop at each readout; exposures of
// 0 us, 10 ms, 110,333 us (past the frame) and 1 s; gains of 100, 200 and 1000 %; speed
// levels 0 to 2; black level 5; a region and the full window; the bin/skip switch; the
// trigger-mode switch there and back; trigger counts 1, 0 and continuous; a 100 ms guide
// pulse; stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/cmos_a/model_129e.h"
#include "models/cmos_a/model_129e_golden_scenario.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

using group2::GoldenSections;

struct Golden129E {
  const char* file;
  uint16_t version;
};
const Golden129E kGenerations129E[] = {{"cmodel129e_m129e", 0x0300}, {"cmodel129e_m129e_older_fpga", 0x0102}};

class Model129EGoldenTest : public ostrel::testing::DriverSimTest<CModel129E, Row129E>,
                            public ::testing::WithParamInterface<Golden129E> {
 protected:
  CModel129E& OpenGeneration(uint16_t version) {
    profile_ = *camsim::FindProfile("SIM-M129E");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == camsim::Space::kFpga && r.address == 0xFEFF) r.value = version;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel129E>(RowCModel129E(), Models().at(771), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_P(Model129EGoldenTest, Scenarios) {
  CModel129E& d = OpenGeneration(GetParam().version);
  GoldenSections g(*cam);
  testing::RunFpgaTimedScenario129E(d, g, 110333);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Generations, Model129EGoldenTest, ::testing::ValuesIn(kGenerations129E),
                         group2::GoldenFileName<Golden129E>);

}  // namespace
}  // namespace ostrel::models::cmos_a
