// The gain code of the 14 MP 0x2Exx sensor (0x3056-0x305C): the gain scaled by 1.05, then
// a stage in the top bits (1 to 4) and a value whose resolution falls with every stage.
#pragma once

#include <cstdint>

namespace ostrel::models::cmos_b {

// v = g x 105 / 100 (integer), with gains below 100 % taken as 100 %. 0x1000 + v below
// 127; 0x2000 + v / 2 below 254; 0x3000 + v / 3 below 381; 0x4000 + v / 4 below 508; from
// 508 on (beyond every record's range) the bare value 0x007F.
uint16_t GainToCode2(uint16_t gain_percent);

}  // namespace ostrel::models::cmos_b
