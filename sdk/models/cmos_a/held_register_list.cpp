/*
 * Walks a flat register and value list and, when a write fails, jumps to the last pair before
 * answering that failure.
 */
#include "models/cmos_a/held_register_list.h"

#include "base/sensor_bases/ccmos.h"

namespace ostrel::models::cmos_a {

HRESULT WriteHeldList(CCmos& sensor, std::span<const uint16_t> pairs) {
  const size_t n = pairs.size() / 2;
  if (n == 0) return S_OK;
  for (size_t i = 0; i < n; ++i) {
    const HRESULT hr = sensor.CmosRegWrite(pairs[2 * i], pairs[2 * i + 1]);
    if (FAILED(hr)) {
      // With four pairs, a failure at i = 1 sends words 6 and 7 next; a failed last pair is not
      // repeated.
      if (i + 1 < n) (void)sensor.CmosRegWrite(pairs[2 * n - 2], pairs[2 * n - 1]);
      return hr;
    }
  }
  return S_OK;
}

}  // namespace ostrel::models::cmos_a
