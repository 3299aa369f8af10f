// What the tests of the 2048 x 2048 speed-level cameras (133B, 1341, 149F) share: the
// stop that fails inside its halted stream (the family's), the thermometer with its EEPROM
// record and a failed read, and the golden scenario's closing sections.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "camsim/sim_camera.h"
#include "models/common/family_2048_sim_test.h"
#include "models/common/cooled_golden_scenarios.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::uncooled_f::testing {

using cooled_d::testing::ExpectAFailedStopResumes;

// The thermometer on a camera whose EEPROM record gives slope 3800 and offset 3300 and
// whose word reads 1000: 50.0 degrees; then a read that fails is answered and leaves the
// caller's value (never minus the offset).
template <class Driver>
void ExpectTheRecordsThermometerAndAFailedRead(Driver& d, camsim::SimCamera& cam) {
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 500);
  EXPECT_EQ(d.slope(), 3800);
  EXPECT_EQ(d.offset(), 3300);
  camsim::Faults faults;
  faults.stall_next = 64;
  cam.SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam.SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
}

// The golden scenario's last sections on a started camera: realtime on and off,
// sharpening, denoise, the depth there and back, the still switch to resolution 1 and
// back, then the I/O block's strobe, trigger, sequencer and video sections and the stop.
template <class Driver>
void SpeedLevelClosingSections(Driver& d, group2::GoldenSections& g) {
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  (void)d.SetRealtime(0);
  g.Section("realtime off");
  (void)d.SetSharpen(100);
  g.Section("sharpen 100");
  (void)d.SetDenoise(50);
  g.Section("denoise 50");
  cooled_a::testing::DepthAndStillSections(d, g, 1);
  cooled_a::testing::IoLineTriggerSections(d, g);
}

}  // namespace ostrel::models::uncooled_f::testing
