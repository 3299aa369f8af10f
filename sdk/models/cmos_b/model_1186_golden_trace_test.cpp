// Golden traces of the 3.1 MP 8-bit-address cameras (1186, A310, F310, A312) and their
// 1600 x 1200 sibling F200, one per record: open; start and stop at every resolution;
// exposures of 10 ms, 2 s and 0 us; gains of 100, 500 and 1000 %; speed levels 0, 3, 5
// and 6 each with the region applied again (F200: its own speed rows); a region and the
// whole frame; the still switch and its end; A312's trigger (mode on, count 1, count 0,
// external, mode off); stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "base/usb/usb_requests.h"
#include "models/cmos_b/model_1186.h"
#include "models/cmos_b/model_f200.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

// The sweep both classes share: start and stop at each of `resolutions`, then started at
// 0: exposure, gain, and the still switch and its end.
template <class D>
void StartStopThenSweep3m(D& d, GoldenSections& g, uint8_t resolutions) {
  group2::StartStopEachResolution(d, g, resolutions);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {10000u, 2000000u, 0u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(100), uint16_t(500), uint16_t(1000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch");
  EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  g.Section("still switch ends");
}

struct Golden1186 {
  const char* file;
  size_t record;
  const char* model;
  const Row1186* row;
};
const Golden1186 kRecords1186[] = {
    {"cmodel1186_m1186", 1051, "SIM-M1186", &RowCModel1186()},
    {"cmodela310_ma310", 1093, "SIM-MA310", &RowCModelA310()},
    {"cmodelf310_mf310", 1115, "SIM-MF310", &RowCModelF310()},
    {"cmodela312_ma312", 1094, "SIM-MA312", &RowCModelA312()},
};

class Model1186GoldenTest : public ostrel::testing::DriverSimTest<CModel1186, Row1186>,
                            public ::testing::WithParamInterface<Golden1186> {};

TEST_P(Model1186GoldenTest, Scenarios) {
  const Golden1186& r = GetParam();
  CModel1186& d = Open(r.record, r.model, *r.row);
  GoldenSections g(*cam);
  g.Section("open");
  (void)d.SetSpeed(0, true);
  StartStopThenSweep3m(d, g, 3);
  for (const uint16_t level : {uint16_t(0), uint16_t(3), uint16_t(5), uint16_t(6)}) {
    (void)d.SetSpeed(level, true);
    (void)UpdateRoiSize(d, 0, 0);
    g.Section("speed " + std::to_string(level) + ", region applied again");
  }
  (void)d.SetSpeed(0, true);
  d.WriteRoiRegisters(d.AlignRoi({101, 101, 421, 341}));
  g.Section("region {101, 101, 421, 341} aligned");
  d.WriteRoiRegisters({});
  g.Section("whole frame");
  if (r.row->trigger) {
    d.m_trigger_mode.store(1);
    d.SetTriggerMode(1);
    g.Section("trigger mode on");
    EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
    g.Section("trigger 1");
    EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
    g.Section("trigger 0");
    d.m_trigger_mode.store(2);
    EXPECT_EQ(d.SoftwareTrigger(1), 1);
    g.Section("external trigger: count 1");
    d.m_trigger_mode.store(0);
    d.SetTriggerMode(0);
    g.Section("trigger mode off");
  }
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1186GoldenTest, ::testing::ValuesIn(kRecords1186),
                         group2::GoldenFileName<Golden1186>);

struct NoRowF200Golden {};

class ModelF200GoldenTest : public ostrel::testing::DriverSimTest<CModelF200, NoRowF200Golden> {};

TEST_F(ModelF200GoldenTest, Scenarios) {
  cam = &sim.Plug(*camsim::FindProfile("SIM-MF200"));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModelF200>(Models().at(1114), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  driver->m_status = S_OK;
  driver->PlbFirstOpen2();
  CModelF200& d = *driver;
  GoldenSections g(*cam);
  g.Section("open");
  StartStopThenSweep3m(d, g, 2);
  for (const uint16_t level : {uint16_t(0), uint16_t(3), uint16_t(5), uint16_t(6)}) {
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    g.Section("speed " + std::to_string(level));
  }
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodelf200_mf200", g.Text());
}

}  // namespace
}  // namespace ostrel::models::cmos_b
