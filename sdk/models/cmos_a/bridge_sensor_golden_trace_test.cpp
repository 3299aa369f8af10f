// Golden traces of cameras 117D, 117C and 132A, one per class and record: open with the
// FPGA identity; start and stop at each readout; exposures of 0 us, 10 ms and 1 s; gains of
// 100, 200 and 1000 %; speed levels 0 to 2; a region and the full window; the still form
// there and back (117D, 117C); the trigger, which these cameras do not offer; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_117d.h"
#include "models/cmos_a/model_132a.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

using group2::GoldenSections;

template <class D>
void RunScenarios(D& d, GoldenSections& g, uint8_t resolutions, bool still) {
  g.Section("open");
  group2::StartStopEachResolution(d, g, resolutions);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 1000000u}) {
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
  d.WriteRoiRegisters(d.AlignRoi({100, 101, 300, 201}));
  g.Section("region {100, 101, 300, 201}");
  d.WriteRoiRegisters({});
  g.Section("full window");
  if (still) {
    EXPECT_EQ(d.SwitchStill(uint8_t(resolutions - 1), 1, 0), S_OK);
    g.Section("still switch on, resolution " + std::to_string(resolutions - 1));
    EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    g.Section("still switch off");
  }
  EXPECT_EQ(d.SoftwareTrigger(1), E_NOTIMPL);
  g.Section("trigger 1 (not offered)");
  (void)d.StopCamera();
  g.Section("stop");
}

struct Golden117D {
  const char* file;
  size_t record;
  const char* model;
  const Row117D* row;
};
const Golden117D kRecords117D[] = {{"cmodel117d_m117d", 416, "SIM-M117D", &RowCModel117D()},
                                   {"cmodel117c_m117c", 417, "SIM-M117C", &RowCModel117C()}};

class Model117DGoldenTest : public ostrel::testing::DriverSimTest<CModel117D, Row117D>,
                            public ::testing::WithParamInterface<Golden117D> {};

TEST_P(Model117DGoldenTest, Scenarios) {
  const Golden117D& r = GetParam();
  CModel117D& d = Open(r.record, r.model, *r.row);
  GoldenSections g(*cam);
  RunScenarios(d, g, r.row->resolutions, true);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model117DGoldenTest, ::testing::ValuesIn(kRecords117D),
                         group2::GoldenFileName<Golden117D>);

using Model132AGoldenTest = ostrel::testing::DriverSimTest<CModel132A, Row132A>;

TEST_F(Model132AGoldenTest, Scenarios) {
  CModel132A& d = Open(408, "SIM-M132A", RowCModel132A());
  GoldenSections g(*cam);
  RunScenarios(d, g, 1, false);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel132a_m132a", g.Text());
}

}  // namespace
}  // namespace ostrel::models::cmos_a
