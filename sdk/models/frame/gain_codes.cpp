#include "models/frame/gain_codes.h"

#include <cmath>

#include "models/frame/frame_math.h"

namespace ostrel {

uint16_t GainSteps(double gain_percent, double steps_per_decade) {
  return GainCodeOf({.scale = 0.01, .a = steps_per_decade, .b = 0.0, .c = 1.0}, gain_percent);
}

uint16_t GainCodeOf(const DecibelGain& law, double gain_percent) {
  // g x 0.01 and g / 100 give the same codes over the whole 32-bit gain range.
  return uint16_t(int32_t((std::log10(GainFloor(gain_percent) * law.scale) * law.a - law.b) * law.c));
}

uint16_t InverseGainCode(uint32_t gain_percent) {
  const double g = GainFloor(gain_percent) / 100.0;
  return uint16_t(uint32_t(2048.0 - 2048.0 / g) & 0x7FF);
}

uint16_t NegativeGainQuotient(uint32_t gain_percent) {
  return uint16_t(-int32_t(GainQuotient(204800, gain_percent)));
}

}  // namespace ostrel
