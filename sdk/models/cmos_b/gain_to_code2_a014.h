// The gain code of the 14 MP 0x2Exx sensor's colour channels: a multiplier range in the
// high nibble and the value divided by it in the low bits.
#pragma once

#include <cstdint>

namespace ostrel::models::cmos_b {

// v = g x 105 / 100: below 127 0x1000 + v, below 254 0x2000 + v / 2, below 381
// 0x3000 + v / 3, below 508 0x4000 + v / 4, else the bare 0x007F. A gain below 100 %
// counts as 100 %.
uint16_t GainToCode2A014(uint32_t gain_percent);

}  // namespace ostrel::models::cmos_b
