// Golden traces of the 2832 x 2832 precise-rate camera's driver, one per record (USB 3
// and USB 2) (golden_scenarios.h: the sections; golden_trace.h: how the copies are
// written and updated).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "models/frame/driver_test_support.h"
#include "models/group2/cm2806_driver.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group2 {
namespace {

class Cm2806GoldenTest : public ostrel::testing::DriverSimTest<Cm2806Driver, Cm2806Row>,
                         public ::testing::WithParamInterface<std::tuple<size_t, const char*, const char*>> {};

TEST_P(Cm2806GoldenTest, Scenarios) {
  const auto [record, profile, golden] = GetParam();
  Cm2806Driver& d = Open(record, profile, kCM2806);
  GoldenSections g(*cam);
  // One window: a region list is not offered. 1 s passes the frame of the precise value.
  RunGoldenScenarios(d, g, {.resolutions = 2, .long_exposure_us = 1000000, .region_list = E_NOTIMPL, .still = true});
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, golden, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2806GoldenTest,
                         ::testing::Values(std::tuple<size_t, const char*, const char*>{72, "SIM-M15C6", "cm2806_m15c6"},
                                           std::tuple<size_t, const char*, const char*>{73, "SIM-M15C6-USB2",
                                                                                        "cm2806_m15c6_usb2"}));

}  // namespace
}  // namespace ostrel::models::group2
