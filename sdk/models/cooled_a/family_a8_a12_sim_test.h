// Fixture of the driver tests of families A8 and A12 on their simulated cameras: the
// sensor-window fixture with the checks both families pass the same way (the cooler
// drive's primed read, a flush whose reset fails).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/sensor_window_sim_test.h"

namespace ostrel::models::cooled_a::testing {

template <class Driver, class Row>
class A8A12SimTest : public SensorWindowSimTest<Driver, Row> {
 protected:
  using Base = SensorWindowSimTest<Driver, Row>;
  using Base::cam;
  using Base::ValuesOf;

  // The cooler drive, register 0x4600: primed by two zero writes while the cooler is off
  // and read as it is while it runs; a read the camera refuses answers -1.
  void ExpectTheCoolerDriveReadPrimedWhileOff(Driver& d) {
    size_t mark = cam->trace().Mark();
    EXPECT_GE(d.GetTecVoltage(), 0);
    EXPECT_EQ(ValuesOf(mark, 0x4600), (std::vector<uint32_t>{0, 0}));
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    mark = cam->trace().Mark();
    EXPECT_GE(d.GetTecVoltage(), 0);
    EXPECT_TRUE(ValuesOf(mark, 0x4600).empty());
    EXPECT_GE(Base::Reads(mark, 0x4600), 1u);
    camsim::Faults faults;
    faults.stall_next = 64;
    cam->SetFaults(faults);
    EXPECT_EQ(d.GetTecVoltage(), -1);
    cam->SetFaults({});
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
