#include "models/frame/gain_codes.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
double AtLeastUnity(double gain_percent) { return std::max(gain_percent, 100.0); }
}  // namespace

uint16_t GainSteps(double gain_percent, double steps_per_decade) {
  return uint16_t(int32_t(steps_per_decade * std::log10(AtLeastUnity(gain_percent) / 100.0)));
}

uint16_t InverseGainCode(uint32_t gain_percent) {
  const double g = AtLeastUnity(gain_percent) / 100.0;
  return uint16_t(uint32_t(2048.0 - 2048.0 / g) & 0x7FF);
}

uint16_t NegativeGainQuotient(uint32_t gain_percent) {
  const int64_t g = std::max<int64_t>(gain_percent, 100);
  return uint16_t(int32_t(-204800 / g));
}

}  // namespace ostrel
