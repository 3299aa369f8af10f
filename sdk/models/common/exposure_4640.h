// The exposure law and long-exposure trigger of the 4640 x 3506 camera on the second
// board revision, which the cooled cameras on the same board (the group-B TB39 class and
// the group-A first board) call: bodies over the cooled 4640 x 3506 caller (its USB and
// pipeline parts and its line-length and window members).
#pragma once

#include <cstdint>

#include "models/common/family_a7.h"

namespace ostrel::models::uncooled_b {

// SetExpoTimeByLines3: lines = t x 53.539 / lineLength + 0.5, truncated (0 for a line
// length of 0 or a count beyond 32 bits), at least 1; base frame 2051 (mode 1), 1540
// (mode 2), 3710 (mode 0 deep) or windowHeight + 101 (mode 0, 8 bits); a count within
// base - 10 lines keeps the frame with shutter base - lines, a longer one stretches the
// frame to lines + 10 with shutter 10. Sensor 0x56 = 0, 0x57 = shutter (13 bits), then
// 0x4000 = frame >> 16 and 0x5000 = the low word; the last write's result.
HRESULT SetExpoTimeByLines3(cooled_a::A7Caller& c, uint32_t time_us);

// LongTriggerRev2's form over the long-exposure start: the exposure law above, line
// length register 0x8000, the arming pulse (0x0A00 = 0, 1, 150 ms), the frame path back
// (0x0A00 = 0, 0xE600 = 1, 0xB600 = 1) and the four sensor rows that arm the exposure.
extern const cooled_a::A7LongStartForm kLongTriggerRev2;

// LongTriggerRev2: `n` frames of `exposure_us` as one long exposure. The exposure at
// 1000 us; 0x8000 = the long line length of the mode (not kept as the member's);
// 0xB600 = 0, 0xE600 = 0, sensor 0x0A = 1, the pulse; the exposure itself and the
// pipeline's forced speed; the frame path, the arming rows, 0x0A00 = 0, sensor 0x60 =
// 0x11, 0x0A00 = n and the release table. The first failing write ends it and is
// answered (the two exposure settings and the speed are not checked).
HRESULT LongTriggerRev2(cooled_a::A7Caller& c, uint16_t n, uint32_t exposure_us);

}  // namespace ostrel::models::uncooled_b
