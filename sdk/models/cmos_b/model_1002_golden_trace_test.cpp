// Golden traces of the ten 0x2402 cameras, one per row and record: open; start and stop at
// both resolutions; the first push; exposures of 0 us, 10 ms, 4 s (past 65535 lines), past
// the long-exposure threshold and back; gains of 100, 200 and 1000 %; black level 5; speed
// levels 0 to 2 each with the region applied again; a region and the whole frame; the
// still switch (none of its own); the trigger where the row has one (mode on, count 1,
// count 0, mode off); stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_1002.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct Golden1002 {
  const char* file;
  size_t record;
  const char* model;
  const Row1002* row;
};
const Golden1002 kRecords1002[] = {
    {"cmodel1002_m1002", 770, "SIM-M1002", &RowCModel1002()},
    {"cmodel1004_m1004", 1089, "SIM-M1004", &RowCModel1004()},
    {"cmodel1003_m1003", 1090, "SIM-M1003", &RowCModel1003()},
    {"cmodelb133_mb133", 1087, "SIM-MB133", &RowCModelB133()},
    {"cmodelb134_mb134", 1084, "SIM-MB134", &RowCModelB134()},
    {"cmodelb135_mb135", 1082, "SIM-MB135", &RowCModelB135()},
    {"cmodelb121_mb121", 1081, "SIM-MB121", &RowCModelB121()},
    {"cmodelb124_mb124", 1083, "SIM-MB124", &RowCModelB124()},
    {"cmodelb123_mb123", 1086, "SIM-MB123", &RowCModelB123()},
    {"cmodelb122_mb122", 1085, "SIM-MB122", &RowCModelB122()},
};

class Model1002GoldenTest : public ostrel::testing::DriverSimTest<CModel1002, Row1002>,
                            public ::testing::WithParamInterface<Golden1002> {};

TEST_P(Model1002GoldenTest, Scenarios) {
  const Golden1002& r = GetParam();
  CModel1002& d = Open(r.record, r.model, *r.row);
  GoldenSections g(*cam);
  g.Section("open");
  group2::StartStopEachResolution(d, g, 2);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  EXPECT_GE(d.StartSensor(), S_OK);
  g.Section("first push");
  for (const uint32_t time : {0u, 10000u, 4000000u, 100000001u, 10000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(100), uint16_t(200), uint16_t(1000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  EXPECT_EQ(d.SetBlackLevel(5), S_OK);
  g.Section("black level 5");
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    (void)d.SetSpeed(level, true);
    d.WriteRoiRegisters({});
    g.Section("speed " + std::to_string(level) + ", region applied again");
  }
  d.WriteRoiRegisters({100, 100, 420, 340});
  g.Section("region {100, 100, 420, 340}");
  d.WriteRoiRegisters({});
  g.Section("whole frame");
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch (none of its own)");
  if (r.row->trigger) {
    d.m_trigger_mode.store(1);
    d.SetTriggerMode(1);
    g.Section("trigger mode on");
    EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
    g.Section("trigger 1");
    EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
    g.Section("trigger 0");
    d.m_trigger_mode.store(0);
    d.SetTriggerMode(0);
    g.Section("trigger mode off");
  }
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1002GoldenTest, ::testing::ValuesIn(kRecords1002),
                         group2::GoldenFileName<Golden1002>);

}  // namespace
}  // namespace ostrel::models::cmos_b
