/*
 * Reads the camera's timeout parameters in one query and turns them, with an exposure, into a
 * resend timeout in milliseconds.
 */
#include "trigger_timeout.h"

#include <algorithm>

#include "camera_calls.h"

namespace kestrix::camera {

TriggerTimeoutParams ReadTriggerTimeoutParams(CameraCalls* camera) {
  TriggerTimeoutParams params;
  uint32_t words[3] = {};
  if (camera != nullptr && camera->query_Name("triggertimeout", words, sizeof words) >= 0)
    params = {words[0], words[1], words[2]};
  return params;
}

uint64_t TriggerTimeoutMs(uint32_t exposureUs, const TriggerTimeoutParams& params) {
  const uint64_t exposure = exposureUs;
  // With the defaults, 10,000,000 us gives 14,200 ms here against 18,000 below, so the margin
  // decides.
  const uint64_t stretched = (exposure * params.percent / 100 + uint64_t(params.baseMs) * 1000) / 1000;
  const uint64_t margined = exposure / 1000 + params.marginMs;
  return std::max(stretched, margined);
}

}  // namespace kestrix::camera
