// Golden traces of the four 8-bit-address cameras, one per row and record: open; start and
// stop at each resolution; exposures of 0 us, 10 ms and 2 s; gains of 50, 100, 200 and
// 700 %; speed levels 0 to 2 and one past them, each with the exposure again; the still
// switch (none of their own); stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_a131.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

struct GoldenA131 {
  const char* file;
  size_t record;
  const char* model;
  const RowA131* row;
  uint8_t resolutions;
};
const GoldenA131 kRecordsA131[] = {
    {"cmodela131_ma131", 1092, "SIM-MA131", &RowCModelA131(), 1},
    {"cmodel6131_m6131", 1180, "SIM-M6131", &RowCModel6131(), 1},
    {"cmodelf130_mf130", 1113, "SIM-MF130", &RowCModelF130(), 3},
    {"cmodel6035_m6035", 1177, "SIM-M6035", &RowCModel6035(), 2},
};

class ModelA131GoldenTest : public ostrel::testing::DriverSimTest<CModelA131, RowA131>,
                            public ::testing::WithParamInterface<GoldenA131> {};

TEST_P(ModelA131GoldenTest, Scenarios) {
  const GoldenA131& r = GetParam();
  CModelA131& d = Open(r.record, r.model, *r.row);
  GoldenSections g(*cam);
  g.Section("open");
  d.m_speed = 0;
  group2::StartStopEachResolution(d, g, r.resolutions);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(200), uint16_t(700)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    (void)d.SetSpeed(level, true);
    (void)d.SetExpoTimeInternal(10000);
    g.Section("speed " + std::to_string(level) + ", exposure 10000 us");
  }
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch (none of its own)");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, ModelA131GoldenTest, ::testing::ValuesIn(kRecordsA131),
                         group2::GoldenFileName<GoldenA131>);

}  // namespace
}  // namespace ostrel::models::cmos_b
