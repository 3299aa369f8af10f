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
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"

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
  g.Section("open");
  for (uint8_t r = 0; r < 2; ++r) {
    EXPECT_EQ(d.StartCamera(r), S_OK);
    g.Section("start, resolution " + std::to_string(r));
    (void)d.StopCamera();
    g.Section("stop");
  }
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 110333u, 1000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(100), uint16_t(200), uint16_t(1000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    g.Section("speed " + std::to_string(level));
  }
  EXPECT_EQ(d.SetBlackLevel(5), S_OK);
  g.Section("black level 5");
  d.WriteRoiRegisters(d.AlignRoi({100, 101, 300, 201}));
  g.Section("region {100, 101, 300, 201}");
  d.WriteRoiRegisters({});
  g.Section("full window");
  (void)d.SetBinSkipMode(1);
  g.Section("bin/skip switch");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("trigger mode on");
  EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
  g.Section("trigger 1");
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  g.Section("trigger 0");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("trigger mode off");
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  g.Section("trigger continuous");
  EXPECT_EQ(d.St4PlusGuide(0, 100), S_OK);
  g.Section("guide north 100 ms");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Generations, Model129EGoldenTest, ::testing::ValuesIn(kGenerations129E),
                         group2::GoldenFileName<Golden129E>);

}  // namespace
}  // namespace ostrel::models::cmos_a
