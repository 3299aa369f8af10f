// Gain codes of the model drivers, from a gain in percent (100 = unity).
// Every form takes gains below 100 % as 100 %: the logarithm and the division have no
// sensible answer there (0 would divide by zero or give minus infinity).
#pragma once

#include <cstdint>

namespace ostrel {

// The high conversion gain of the 0.3 dB sensors reads 1.67 times as much signal.
inline constexpr double kHighCgFactor = 1.67;

// Steps of a fixed dB size: trunc(steps_per_decade x log10(g / 100)).
// 0.3 dB steps: 200 / 3 per decade; 0.1 dB steps: 200 per decade; 0.375 dB: 160 / 3;
// 0.09375 dB: 640 / 3.
inline constexpr double kSteps03dB = 200.0 / 3.0;
inline constexpr double kSteps01dB = 200.0;
inline constexpr double kSteps0375dB = 160.0 / 3.0;
inline constexpr double kSteps009375dB = 640.0 / 3.0;
uint16_t GainSteps(double gain_percent, double steps_per_decade);

// A sensor's decibel-scale gain law as constants: code = trunc((log10(g x scale) x a - b) x c)
// over the floored gain, kept as 16 bits. Plain steps are {0.01, steps per decade}; a
// sensor whose unity gain reads above 0 dB scales g (0.0115, 0.0142, or the high conversion
// gain's 1.67 x 0.01); a code with an origin takes it as -b (256 for a code centred there, 1
// for a sequencer's code counted from 1); a law written in dB has a = 20 and counts c codes a
// dB after taking b dB off. Every code of a floored gain is at least 0.
struct DecibelGain {
  double scale = 0.01;
  double a = kSteps01dB;
  double b = 0.0;
  double c = 1.0;
};
uint16_t GainCodeOf(const DecibelGain& law, double gain_percent);

// The common laws.
inline constexpr DecibelGain kTenthDbGain{.scale = 0.01, .a = kSteps01dB, .b = 0.0, .c = 1.0};
inline constexpr DecibelGain kThirdDbGain{.scale = 0.01, .a = kSteps03dB, .b = 0.0, .c = 1.0};
// A sequencer's 0.1 dB code, counted from 1 at unity gain.
inline constexpr DecibelGain kSequencerTenthDbGain{.scale = 0.01, .a = kSteps01dB, .b = -1.0, .c = 1.0};
inline constexpr DecibelGain kThreeEighthsDbGain{.scale = 0.01, .a = kSteps0375dB, .b = 0.0, .c = 1.0};
// 0.1 dB steps of a sensor whose unity gain reads 1.2 dB (g x 0.0115).
inline constexpr DecibelGain kTenthDb0115Gain{.scale = 0.0115, .a = kSteps01dB, .b = 0.0, .c = 1.0};
// 20 log10(g x 0.0142) - 3 dB in tenths: unity gain reads 0.05 dB.
inline constexpr DecibelGain kTenthDb0142Gain{.scale = 0.0142, .a = 20.0, .b = 3.0, .c = 10.0};
// The 0.3 dB law at high conversion gain, which reads 1.67 times the signal.
inline constexpr DecibelGain ThirdDbGainAt(bool high_conversion_gain) {
  return {.scale = (high_conversion_gain ? kHighCgFactor : 1.0) * 0.01, .a = kSteps03dB, .b = 0.0, .c = 1.0};
}


// The inverse-gain code of an 11-bit analog gain: (2048 - 2048 / (g / 100)) AND 0x7FF.
uint16_t InverseGainCode(uint32_t gain_percent);

// The same code by integer division, as a signed 32-bit quotient kept as 16 bits:
// -204800 / g (100 % gives 0xF800, whose low 11 bits are 0).
uint16_t NegativeGainQuotient(uint32_t gain_percent);

}  // namespace ostrel
