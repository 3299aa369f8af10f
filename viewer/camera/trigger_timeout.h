// The watchdog of a triggered run on a single-shot camera: how long after a software
// trigger without a frame the trigger is sent again.
#pragma once

#include <cstdint>

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

// The camera's "triggertimeout": a percentage of the exposure, a base time and a
// least margin over the exposure, both in milliseconds.
struct TriggerTimeoutParams {
  uint32_t percent = 102;
  uint32_t baseMs = 4000;
  uint32_t marginMs = 8000;
  bool operator==(const TriggerTimeoutParams&) const = default;
};

// The camera's parameters, or the defaults when it has none (or no camera).
TriggerTimeoutParams ReadTriggerTimeoutParams(CameraCalls* camera);

// The timeout in milliseconds for an exposure of `exposureUs` microseconds: the
// larger of the stretched exposure plus the base time and the exposure plus the
// margin. Computed in 64 bits: long exposures must not wrap to a short timeout.
uint64_t TriggerTimeoutMs(uint32_t exposureUs, const TriggerTimeoutParams& params);

// Whether a trigger sent at `lastTriggerMs` is overdue at `nowMs`.
inline bool TriggerOverdue(uint64_t nowMs, uint64_t lastTriggerMs, uint64_t timeoutMs) {
  return nowMs >= lastTriggerMs && nowMs - lastTriggerMs > timeoutMs;
}

}  // namespace kestrix::camera
