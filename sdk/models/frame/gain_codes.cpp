#include "models/frame/gain_codes.h"

#include "models/frame/frame_math.h"

namespace ostrel {

uint16_t GainSteps(double gain_percent, double steps_per_decade) {
  return uint16_t(int32_t(steps_per_decade * GainLawValue(GainLaw::kLog10Ratio, gain_percent)));
}

uint16_t InverseGainCode(uint32_t gain_percent) {
  const double g = GainFloor(gain_percent) / 100.0;
  return uint16_t(uint32_t(2048.0 - 2048.0 / g) & 0x7FF);
}

uint16_t NegativeGainQuotient(uint32_t gain_percent) {
  return uint16_t(-int32_t(GainQuotient(204800, gain_percent)));
}

}  // namespace ostrel
