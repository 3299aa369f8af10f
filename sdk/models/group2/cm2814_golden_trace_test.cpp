// Golden traces of the 9568 x 6380 cameras' driver, one per model and record
// (golden_scenarios.h: the sections; golden_trace.h: how the copies are written and
// updated). Map B adds its conversion gain, low noise and sequencer sections.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "models/frame/driver_test_support.h"
#include "models/group2/cm2814_driver.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group2 {
namespace {

using Param = std::tuple<size_t, const char*, const Cm2814Row*, const char*>;

class Cm2814GoldenTest : public ostrel::testing::DriverSimTest<Cm2814Driver, Cm2814Row>,
                         public ::testing::WithParamInterface<Param> {};

TEST_P(Cm2814GoldenTest, Scenarios) {
  const auto [record, profile, row, golden] = GetParam();
  Cm2814Driver& d = Open(record, profile, *row);
  GoldenSections g(*cam);
  // One window: a region list is not offered. A minute-long exposure stretches the frame.
  RunGoldenScenarios(d, g, {.resolutions = 4, .long_exposure_us = 60000000, .region_list = E_NOTIMPL, .still = true});
  if (row->map == &kMapB) {
    EXPECT_EQ(d.StartCamera(0), S_OK);
    g.Skip();
    EXPECT_EQ(d.SetConversionGain(0), S_OK);
    g.Section("conversion gain low");
    EXPECT_EQ(d.SetConversionGain(1), S_OK);
    g.Section("conversion gain high");
    EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
    g.Section("low noise (state unchanged)");
    EXPECT_EQ(d.SetSequencerExpoTime(1, 100000), S_OK);
    EXPECT_EQ(d.SetSequencerGain(1, 200), S_OK);
    g.Section("sequencer entry 1: 100000 us, 200 %");
    (void)d.StopCamera();
    g.Section("stop");
  }
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, golden, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2814GoldenTest,
                         ::testing::Values(Param{88, "SIM-M1542", &kCm2814, "cm2814_usb3"},
                                           Param{89, "SIM-M1542-USB2", &kCm2814, "cm2814_usb2"},
                                           Param{90, "SIM-M154E", &kCm2815, "cm2815_usb3"},
                                           Param{91, "SIM-M154E-USB2", &kCm2815, "cm2815_usb2"},
                                           Param{92, "SIM-M1544", &kCm2816, "cm2816_usb3"},
                                           Param{93, "SIM-M1544-USB2", &kCm2816, "cm2816_usb2"},
                                           Param{94, "SIM-M1550", &kCm2817, "cm2817_usb3"},
                                           Param{95, "SIM-M1550-USB2", &kCm2817, "cm2817_usb2"}));

}  // namespace
}  // namespace ostrel::models::group2
