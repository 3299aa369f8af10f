// GoogleTest support for tests that drive simulated cameras: a fixture that installs
// the virtual clock and fails the test when a camera met a request it does not know.
#pragma once

#include <gtest/gtest.h>

#include "camsim/simulator.h"
#include "win/virtual_clock.h"

namespace camsim {

class SimulatorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!allow_unknown_requests_) {
      EXPECT_EQ(sim.UnknownRequests(), 0u) << "a simulated camera met requests it does not know";
    }
  }
  // For tests that send unknown requests on purpose.
  void AllowUnknownRequests() { allow_unknown_requests_ = true; }

  win::VirtualClockScope clock;  // first: threads started later participate
  Simulator sim;

 private:
  bool allow_unknown_requests_ = false;
};

}  // namespace camsim
