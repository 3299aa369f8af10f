// Sensor register lists bracketed by the sensor's grouped-parameter hold (0x0104 = 1
// first, 0x0104 = 0 last): the sensor takes the values between together at the next
// frame. A list that stopped at a failed write would leave the hold set and the sensor
// deaf to every later timing change, so the release runs on every way out.
#pragma once

#include <cstdint>
#include <span>

#include "win/hresult.h"

namespace ostrel {
class CCmos;
}

namespace ostrel::models::cmos_a {

// Writes {register, value} pairs in order through `write`; the last pair is the release.
// The first failed write ends the walk; the release is still written and the failure
// answered, else the release's result.
template <class Write>
HRESULT WriteHeldRows(std::span<const uint16_t> rows, Write write) {
  if (rows.size() < 2) return S_OK;
  HRESULT first = S_OK;
  const size_t close = rows.size() - 2;
  for (size_t i = 0; i < close; i += 2) {
    first = write(rows[i], rows[i + 1]);
    if (FAILED(first)) break;
  }
  const HRESULT released = write(rows[close], rows[close + 1]);
  return FAILED(first) ? first : released;
}

// The same through the model's CMOS register write.
HRESULT WriteHeldList(CCmos& sensor, std::span<const uint16_t> pairs);

}  // namespace ostrel::models::cmos_a
