// The step chain the trigger bodies of the driver groups share.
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
