// Golden traces of cameras 1291 and 128F, one per record (golden_scenarios.h: the sections;
// golden_trace.h: how the copies are written and updated): open, start at each readout in
// both depths, exposure, gain, bandwidth, region, trigger modes and counts, strobe, reload,
// the cancel, still switch, stop.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "models/frame/driver_test_support.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_f/model_1291.h"

namespace ostrel::models::uncooled_f {
namespace {

using Param = std::tuple<size_t, const char*, const group2::Cm2814Row*, const char*>;

class Model1291GoldenTest : public ostrel::testing::DriverSimTest<group2::Cm2814Driver, group2::Cm2814Row>,
                            public ::testing::WithParamInterface<Param> {};

TEST_P(Model1291GoldenTest, Scenarios) {
  const auto [record, profile, row, golden] = GetParam();
  group2::Cm2814Driver& d = Open(record, profile, *row);
  group2::GoldenSections g(*cam);
  // One window: a region list is not offered. A minute-long exposure stretches the frame.
  group2::RunGoldenScenarios(d, g,
                             {.resolutions = 4, .long_exposure_us = 60000000, .region_list = E_NOTIMPL, .still = true});
  // The trigger modes' switches, strobe, reload and the cancel on a started camera.
  EXPECT_EQ(d.StartCamera(3), S_OK);
  g.Skip();
  d.m_trigger_mode = 2;
  d.SetTriggerMode(0);
  g.Section("external trigger mode");
  EXPECT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(d.SetStrobeDuration(1000), S_OK);
  g.Section("strobe 100 us after, 1000 us long");
  EXPECT_EQ(d.ReloadSensor(), S_OK);
  g.Section("reload in a trigger mode");
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  g.Section("trigger cancel");
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  g.Section("trigger 0xFFFF");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  g.Section("video mode");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, golden, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1291GoldenTest,
                         ::testing::Values(Param{952, "SIM-M1291", &RowCPid1291(), "cpid1291_m1291"},
                                           Param{953, "SIM-M1291-USB2", &RowCPid1291(), "cpid1291_m1291_usb2"},
                                           Param{950, "SIM-M128F", &RowCPid128F(), "cpid128f_m128f"},
                                           Param{951, "SIM-M128F-USB2", &RowCPid128F(), "cpid128f_m128f_usb2"}));

}  // namespace
}  // namespace ostrel::models::uncooled_f
