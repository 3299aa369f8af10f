// The gain code of the C2630 sensors with a coarse/fine gain word (0x3056-0x305C of the
// 3664 x 2748 sensor and its relatives): the gain scaled by 1.05, then a coarse stage
// (bits 8-13) and a fine value whose resolution halves with every stage.
#pragma once

#include <cstdint>

namespace ostrel::models::cmos_a {

// b = g x 105 / 100 (integer). 0x1000 + b below 127; 0x1080 + b / 2 below 254;
// 0x1180 + b / 4 below 508; 0x1980 + b / 8 below 1016; 0x2980 + b / 8 below 2032.
// From 2032 on (a gain of about 1935 % or more, beyond every record's range) the
// sensor has no code: the answer is 0x0069.
uint16_t GainToCode(uint16_t gain_percent);

}  // namespace ostrel::models::cmos_a
