// The step chain the trigger bodies of the driver groups share.
//
// Used by group 1's I/O family trigger, the I/O-line design (io_line_design.cpp), the CM28
// drivers' trigger bodies and the uncooled drivers of groups C to F whose trigger and start
// paths stop at the first failure (1268, 1337, 13C8, 13CE, 13E2, 13F6, 1351, 1386, 1457,
// 14D9, 14E5, 14F9, 1513, 1519, 1227).
#pragma once

#include <cstdint>

#include "win/clock.h"
#include "win/hresult.h"

namespace ostrel {

// Runs steps while they succeed and keeps the first failure; a wait of 0 does not sleep.
class StepChain {
 public:
  template <typename F>
  StepChain& Then(F&& step) {
    if (SUCCEEDED(hr_)) hr_ = step();
    return *this;
  }
  StepChain& Wait(uint32_t ms) {
    if (SUCCEEDED(hr_) && ms != 0) win::SleepMs(ms);
    return *this;
  }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_ = S_OK;
};

}  // namespace ostrel
