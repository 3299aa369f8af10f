// Golden traces of the 1200 x 1536 camera's driver, one per record (USB 3 and USB 2)
// (golden_scenarios.h: the sections; golden_trace.h: how the copies are written and
// updated).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "models/frame/driver_test_support.h"
#include "models/group2/cm2819_driver.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group2 {
namespace {

class Cm2819GoldenTest : public ostrel::testing::DriverSimTest<Cm2819Driver, Cm2819Row>,
                         public ::testing::WithParamInterface<std::tuple<size_t, const char*, const char*>> {};

TEST_P(Cm2819GoldenTest, Scenarios) {
  const auto [record, profile, golden] = GetParam();
  Cm2819Driver& d = Open(record, profile, kCm2819);
  GoldenSections g(*cam);
  // Only the one FPGA window: a region list is not offered. 12 s passes the 16-bit line
  // count of 1800-tick lines.
  RunGoldenScenarios(d, g, {.resolutions = 2, .long_exposure_us = 12000000, .region_list = E_NOTIMPL});
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, golden, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2819GoldenTest,
                         ::testing::Values(std::tuple<size_t, const char*, const char*>{98, "SIM-M158F", "cm2819_usb3"},
                                           std::tuple<size_t, const char*, const char*>{99, "SIM-M158F-USB2",
                                                                                        "cm2819_usb2"}));

}  // namespace
}  // namespace ostrel::models::group2
