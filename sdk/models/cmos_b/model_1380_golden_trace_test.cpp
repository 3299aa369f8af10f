// Golden trace of camera 1380 (record 1057): open; start at each resolution (FPGA identity
// and version, reset, clock and set-up tables, frame flow, flush, window, line length,
// frame size, exposure, readout mode, the sensor's stream); stop; exposures with and
// without a doubled line; gains on both sides of 200 % and below 100 %; the three speeds
// and one past them; a region; skip and bin; real-time on and off; the still switch to the
// index in use (nothing) and to another; stop. Compared with the reviewed copy under
// golden/ (golden_trace.h says how to update it).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_1380.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

class Model1380GoldenTest : public ostrel::testing::DriverSimTest<CModel1380, Row1380> {};

TEST_F(Model1380GoldenTest, MatchesItsReviewedTrace) {
  CModel1380& d = Open(1057, "SIM-M1380", RowCModel1380());
  GoldenSections g(*cam);  // from the first request on
  g.Section("open");
  group2::StartStopEachResolution(d, g, 3);
  EXPECT_EQ(d.StartCamera(1), S_OK);
  g.Skip();
  for (const uint32_t time : {10000u, 10000000u, 10000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(150), uint16_t(200), uint16_t(250)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level < 4; ++level) {
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    g.Section("speed " + std::to_string(level));
  }
  EXPECT_EQ(d.ApplyRoi(d.AlignRoi({100, 101, 300, 201})), S_OK);
  g.Section("region 100, 101, 300, 201");
  for (const int32_t skip : {1, 0}) {
    d.m_skip = uint32_t(skip);
    (void)d.SetBinSkipMode(skip);
    EXPECT_EQ(d.ApplyRoi({}), S_OK);
    g.Section(skip != 0 ? "skip at index 1, the whole frame" : "bin at index 1, the whole frame");
  }
  for (const uint8_t on : {uint8_t(1), uint8_t(0)}) {
    EXPECT_EQ(d.SetRealtime(on), S_OK);
    g.Section(on != 0 ? "real-time on" : "real-time off");
  }
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  g.Section("still switch to index 1, in use");
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch to index 0");
  (void)d.StopCamera();
  g.Section("stop");
  driver.reset();
  g.Section("close");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel1380_m1380", g.Text());
}

}  // namespace
}  // namespace ostrel::models::cmos_b
