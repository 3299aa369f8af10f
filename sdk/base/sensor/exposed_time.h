// What a sensor really exposes, for the drivers whose exposure steps in whole lines or
// pairs of lines: get_RealExpoTime reports it. A capability beside the camera's slot
// table rather than a slot in it, which keeps the table as the cameras define it.
#pragma once

#include <cstdint>

namespace ostrel {

class ExposedTimeSource {
 public:
  // The time the sensor exposes once SetExpoTimeInternal is given `programmed`. This
  // cannot be GetActualExposureTime, whose answer goes back into SetExpoTimeInternal
  // and would round a second time where a plan is not its own fixed point.
  virtual uint32_t ExposedTime(uint32_t programmed) = 0;

 protected:
  ~ExposedTimeSource() = default;
};

}  // namespace ostrel
