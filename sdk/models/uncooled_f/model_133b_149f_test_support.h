// What the tests of the 2048 x 2048 speed-level cameras (133B, 1341, 149F) share: the
// stop that fails inside its halted stream (the family's), the thermometer with its EEPROM
// record and a failed read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "camsim/sim_camera.h"
#include "models/common/family_2048_sim_test.h"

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

}  // namespace ostrel::models::uncooled_f::testing
