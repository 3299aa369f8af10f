// Gain codes of the model drivers, from a gain in percent (100 = unity).
// Every form takes gains below 100 % as 100 %: the logarithm and the division have no
// sensible answer there (0 would divide by zero or give minus infinity).
#pragma once

#include <cstdint>

namespace ostrel {

// Steps of a fixed dB size: trunc(steps_per_decade x log10(g / 100)).
// 0.3 dB steps: 200 / 3 per decade; 0.1 dB steps: 200 per decade.
inline constexpr double kSteps03dB = 200.0 / 3.0;
inline constexpr double kSteps01dB = 200.0;
uint16_t GainSteps(double gain_percent, double steps_per_decade);

// The high conversion gain of the 0.3 dB sensors reads 1.67 times as much signal.
inline constexpr double kHighCgFactor = 1.67;

// The inverse-gain code of an 11-bit analog gain: (2048 - 2048 / (g / 100)) AND 0x7FF.
uint16_t InverseGainCode(uint32_t gain_percent);

// The same code by integer division, as a signed 32-bit quotient kept as 16 bits:
// -204800 / g (100 % gives 0xF800, whose low 11 bits are 0).
uint16_t NegativeGainQuotient(uint32_t gain_percent);

}  // namespace ostrel
