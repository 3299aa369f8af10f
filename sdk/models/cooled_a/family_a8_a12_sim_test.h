// Fixture of the driver tests of families A8 and A12 on their simulated cameras: the
// sensor-window fixture with the failure check both families pass the same way (a
// flush whose reset fails).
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
