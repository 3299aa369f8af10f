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

// Writes {register, value} pairs in order through the model's CMOS register write; the
// last pair is the release. The first failed write ends the walk; the release is still
// written (its own result then unused) and the failure is answered. S_OK when all went.
HRESULT WriteHeldList(CCmos& sensor, std::span<const uint16_t> pairs);

}  // namespace ostrel::models::cmos_a
