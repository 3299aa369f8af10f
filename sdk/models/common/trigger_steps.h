// Step chains and the trigger-count bodies the software-trigger drivers share. A driver
// brings its own way of halting the stream and the register that parks its sensor.
//
// Used by CM2809 / CM2812 and CM2811 here, group 3's bridged-sensor boards (BridgedDriver)
// and the 1600 x 1100 boards with the I/O block (TB03 / TB04, cooled_b's TB10 / TB29).
#pragma once

#include <cstdint>

#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "models/frame/step_list.h"
#include "models/common/step_chain.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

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

// The re-arm's one driver call: the trigger enabled through the driver's own body.
template <class Driver>
class RearmHooks final : public StepHooks {
 public:
  explicit RearmHooks(Driver& d) : d_(d) {}
  HRESULT Body(const Step& /*step*/) override { return d_.SetTriggerEnable(true); }

 private:
  Driver& d_;
};

// Trigger count 0: halt the stream, flush, park and re-arm. `halt` holds the stream and
// `resume` releases it; the release is the list's closing section, so it runs on every
// exit, and a failed step is answered before a failed resume.
template <class Driver>
HRESULT RearmTrigger(Driver& d, uint16_t park_reg, Step halt, Step resume) {
  constexpr Step kFlush = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};
  halt.fail = OnFail::kReturn;
  resume.fail = OnFail::kKeep;
  const Step steps[] = {halt,
                        step::Wait(10),
                        kFlush,
                        step::Write(park_reg, 0xFFFF, OnFail::kReturn),
                        step::Write(0xEC00, 0, OnFail::kReturn),
                        step::Wait(1),
                        step::Body(0, OnFail::kReturn),
                        step::Wait(1),
                        kFlush};
  // The settling wait must not hide a failed resume.
  const Step release[] = {resume, {.kind = StepKind::kWait, .value = 10, .fail = OnFail::kIgnore}};
  RearmHooks<Driver> hooks(d);
  return RunSteps(d, hooks, StepList{.steps = steps, .close = release, .close_from = 0});
}

// The re-arm of drivers that hold the stream with the pause request.
template <class Driver>
HRESULT RearmTriggerPaused(Driver& d, uint16_t park_reg) {
  return RearmTrigger(d, park_reg, step::Pause(1), step::Pause(0));
}

}  // namespace ostrel::models::group2
