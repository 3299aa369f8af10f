#include "models/cmos_b/gain_to_code2.h"

#include <algorithm>

#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_b {

// Each stage covers 127 steps of v; stage n divides v by n.
constexpr DividedStagesGain kStagesCode2{
    .floor = 100, .scale = 105, .width = 127, .count = 4, .beyond = 0x007F, .keeps_16_bits = false};

uint16_t GainToCode2(uint16_t gain_percent) { return GainCodeOf(kStagesCode2, gain_percent); }

}  // namespace ostrel::models::cmos_b
