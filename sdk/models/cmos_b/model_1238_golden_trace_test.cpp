// Golden trace of camera 1238: open; start and stop at each resolution (format request,
// legacy step, the interface chip's programme, the sensor tables, the line length and
// exposure, the enlarged window, the chip's timing); exposures of 0 us, 10 ms and 2 s
// (halved four times at 1900); gains of 50, 100 and 250 %; speed levels 0 to 3; stop. Compared with the reviewed copy under golden/ (golden_trace.h
// says how to update it).
#include <gtest/gtest.h>

#include <string>

#include "models/common/golden_setting_sweeps.h"
#include "models/cmos_b/model_1238.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

class Model1238GoldenTest : public ostrel::testing::DriverSimTest<CModel1238, Row11FC> {};

TEST_F(Model1238GoldenTest, MatchesItsReviewedTrace) {
  CModel1238& d = Open(1049, "SIM-M1238", RowCModel1238());
  group2::GoldenSections g(*cam);
  g.Section("open");
  d.m_speed = 2;
  group2::StartStopEachResolution(d, g, 2, ", level 2");
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  cmos_a::SweepExposureGainSpeed(d, g, {50, 100, 250});
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, "cmodel1238_m1238", g.Text());
}

}  // namespace
}  // namespace ostrel::models::cmos_b
