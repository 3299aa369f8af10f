// Fixture of the driver tests of families A8 and A12 on their simulated cameras: the
// sensor-window fixture with the failure checks both families pass the same way (a
// refused cooler switch, an unreadable thermometer, a flush whose reset fails).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/cooled_a/sensor_window_sim_test.h"

namespace ostrel::models::cooled_a::testing {

template <class Driver, class Row>
class A8A12SimTest : public SensorWindowSimTest<Driver, Row> {
 protected:
  using Base = SensorWindowSimTest<Driver, Row>;
  using Base::cam;
  using Base::ValuesOf;

  // A refused switch-on write (after the switch-off and the three start-up writes) is
  // answered and leaves the cooler flag clear, so the next reading primes
  // `thermometer` again.
  void ExpectARefusedCoolerSwitchLeavesTheFlagClear(Driver& d, uint16_t thermometer) {
    camsim::Faults faults;
    faults.stall_after = 4;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
    cam->SetFaults({});
    EXPECT_FALSE(d.cooler_on());
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(ValuesOf(mark, thermometer), (std::vector<uint32_t>{0, 0}));
  }

  // A thermometer that cannot be read answers E_FAIL and leaves the caller's value.
  void ExpectAnUnreadableTemperatureLeavesTheValue(Driver& d) {
    camsim::Faults faults;
    faults.stall_next = 64;
    cam->SetFaults(faults);
    int16_t tenths = 1234;
    EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
    cam->SetFaults({});
    EXPECT_EQ(tenths, 1234);
  }

  // A flush whose stream reset fails is answered, and the stream hold `hold` is
  // released all the same (it received `held` then `released`): a held stream would
  // deliver nothing until the next start.
  void ExpectAFailedFlushReleasesTheStream(Driver& d, uint16_t hold, uint32_t held, uint32_t released) {
    camsim::Faults faults;
    faults.stall_after = 1;  // the hold goes through, the stream reset fails
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.DdrFlush()));
    cam->SetFaults({});
    EXPECT_EQ(ValuesOf(mark, hold), (std::vector<uint32_t>{held, released}));
  }
};

}  // namespace ostrel::models::cooled_a::testing
