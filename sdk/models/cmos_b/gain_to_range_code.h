// The gain code of the 10 MP sensor with 16-bit registers (0x3056-0x305C): the gain scaled
// by 1.05, then one of seven ranges, each its multiplier in bits 12-14 and the scaled gain
// divided by it in the low bits.
#pragma once

#include <cstdint>

namespace ostrel::models::cmos_b {

// b = g x 105 / 100 (integer, 16 bits). Range k (1 to 7) takes b below 127 x k:
// 0x1000 x k + b / k. From 889 on (a gain of about 847 % or more) the sensor has no
// code: the answer is 0x0069.
uint16_t GainToRangeCode(uint16_t gain_percent);

}  // namespace ostrel::models::cmos_b
