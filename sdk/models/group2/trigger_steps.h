// Step chains and the trigger-count bodies the software-trigger drivers share. A driver
// brings its own way of halting the stream and the register that parks its sensor.
#pragma once

#include <cstdint>

#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

// Runs steps while they succeed and keeps the first failure.
class StepChain {
 public:
  template <typename F>
  StepChain& Then(F&& step) {
    if (SUCCEEDED(hr_)) hr_ = step();
    return *this;
  }
  StepChain& Wait(uint32_t ms) {
    if (SUCCEEDED(hr_)) win::SleepMs(ms);
    return *this;
  }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_ = S_OK;
};

// Trigger count 0xFFFF: flush the frame memory, park the sensor and stop the trigger
// sequencer, up to the first failure.
template <class Driver>
HRESULT StopTriggerBurst(Driver& d, uint16_t park_reg) {
  return StepChain()
      .Then([&] { return d.DdrFlush(); })
      .Then([&] { return WriteRegister(&d, park_reg, 0xFFFF); })
      .Then([&] { return WriteRegister(&d, 0xEC00, 0); })
      .result();
}

// Trigger count 0: halt the stream, flush, park and re-arm. `halt(true)` halts and
// `halt(false)` resumes; the stream is resumed on every exit, and a failed step is
// answered before a failed resume.
template <class Driver, class Halt>
HRESULT RearmTrigger(Driver& d, uint16_t park_reg, Halt&& halt) {
  StepChain chain;
  chain.Then([&] { return halt(true); })
      .Wait(10)
      .Then([&] { return d.DdrFlush(); })
      .Then([&] { return WriteRegister(&d, park_reg, 0xFFFF); })
      .Then([&] { return WriteRegister(&d, 0xEC00, 0); })
      .Wait(1)
      .Then([&] { return d.SetTriggerEnable(true); })
      .Wait(1)
      .Then([&] { return d.DdrFlush(); });
  const HRESULT resumed = halt(false);
  win::SleepMs(10);
  return FAILED(chain.result()) ? chain.result() : resumed;
}

}  // namespace ostrel::models::group2
