#include "models/cmos_b/gain_to_range_code.h"

#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_b {
// Each range spans 127 scaled-gain steps; the gain as given, its scaled value kept to 16 bits.
constexpr DividedStagesGain kRangesA010{
    .floor = 0, .scale = 105, .width = 127, .count = 7, .beyond = 0x0069, .keeps_16_bits = true};

uint16_t GainToRangeCode(uint16_t gain_percent) { return GainCodeOf(kRangesA010, gain_percent); }

}  // namespace ostrel::models::cmos_b
