// Gain codes of the model drivers, from a gain in percent (100 = unity).
// Every form takes gains below 100 % as 100 %: the logarithm and the division have no
// sensible answer there (0 would divide by zero or give minus infinity).
#pragma once

#include <array>
#include <cstdint>
#include <span>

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

// A code of fixed dB steps above an origin, clamped: trunc((20 log10(g / 100) + offset_db) /
// step_db + origin) within low..high, the offset the sensor's mode adds. Floored, g below
// 100 % counts as 100 %; unfloored, such a gain reads its own (lower) code, 0 % the lowest.
struct DecibelStepGain {
  double offset_db = 0.0;
  double step_db = 0.09375;
  double origin = 256.0;
  uint16_t low = 160;
  uint16_t high = 576;
  bool floors = true;
};
uint16_t GainCodeOf(const DecibelStepGain& law, uint32_t gain_percent);

// The 10-bit 0.09375 dB code over 256 kept to 160..576, `offset_db` added by the mode.
inline constexpr DecibelStepGain Steps009375dB(double offset_db, bool floors) {
  return {.offset_db = offset_db, .step_db = 0.09375, .origin = 256.0, .low = 160, .high = 576, .floors = floors};
}

// ---- Quotient codes ---------------------------------------------------------------------
// code = top - numerator / g over the floored gain, kept as 16 bits (4095 - 409500 / g on the
// 12-bit inverse sensors, 2048 - 204800 / g on the 11-bit ones). The quotient is rounded one
// of two ways: down as an integer division (the code rounds up), or the code itself rounded
// down after a division in double precision (one less wherever g does not divide evenly).
enum class QuotientRounding : uint8_t {
  kQuotientDown,  // top - floor(numerator / g)
  kCodeDown,      // floor(top - numerator / g)
};
struct QuotientGain {
  int32_t top = 4095;
  uint32_t numerator = 409500;
  QuotientRounding rounding = QuotientRounding::kQuotientDown;
};
uint16_t GainCodeOf(const QuotientGain& law, uint32_t gain_percent);

inline constexpr QuotientGain kInverse12BitGain{
    .top = 4095, .numerator = 409500, .rounding = QuotientRounding::kQuotientDown};
// The same law as a sequencer step counts it, from 1 at unity gain.
inline constexpr QuotientGain kSequencerInverse12BitGain{
    .top = 4096, .numerator = 409500, .rounding = QuotientRounding::kQuotientDown};
inline constexpr QuotientGain kInverse12BitGainCodeDown{
    .top = 4095, .numerator = 409500, .rounding = QuotientRounding::kCodeDown};
inline constexpr QuotientGain kInverse11BitGain{
    .top = 2048, .numerator = 204800, .rounding = QuotientRounding::kQuotientDown};
inline constexpr QuotientGain kInverse11BitGainCodeDown{
    .top = 2048, .numerator = 204800, .rounding = QuotientRounding::kCodeDown};
inline constexpr QuotientGain kInverse10BitGain{
    .top = 1024, .numerator = 102400, .rounding = QuotientRounding::kQuotientDown};

// ---- Inverse fractions ------------------------------------------------------------------
// code = trunc((1 - 100 / (g x scale)) x full) over the floored gain: the share of the full
// scale the analogue stage takes away, 0 at unity. A sensor whose unity gain reads above 1
// scales g (1.2).
struct InverseFractionGain {
  double full = 2048.0;
  double scale = 1.0;
};
uint16_t GainCodeOf(const InverseFractionGain& law, uint32_t gain_percent);

inline constexpr InverseFractionGain kInverseFraction11Bit{.full = 2048.0, .scale = 1.0};
inline constexpr InverseFractionGain kInverseFraction10Bit{.full = 1024.0, .scale = 1.0};

// ---- Linear segments --------------------------------------------------------------------
// v = max(g, floor) x scale / 100 (integer division), then the first segment holding v
// answers base + (v >> shift): each segment past the first halves the value once more, so one
// code covers twice the gain; a v in no segment answers `beyond`. The floor is 100 on the
// sensors that take gains below 100 % as 100 %, 0 where colour gains below unity pass as
// they are.
struct GainSegment {
  uint32_t first = 0;
  uint32_t last = 0;
  uint16_t base = 0;
  uint8_t shift = 0;
};
struct SegmentGain {
  uint32_t floor = 100;
  uint32_t scale = 100;
  std::array<GainSegment, 5> segments{};
  uint8_t count = 0;
  uint16_t beyond = 0;
};
uint16_t GainCodeOf(const SegmentGain& law, uint32_t gain_percent);

// The 7-bit analogue gain of the 8-bit sensors: v in 1 / `scale` steps up to 63 as it is,
// halved above that up to `halved_top` (64 + v / 2), anything else the unity code.
inline constexpr SegmentGain HalvedAbove63(uint32_t floor, uint32_t scale, uint32_t first, uint32_t halved_top,
                                           uint16_t beyond) {
  return {.floor = floor,
          .scale = scale,
          .segments = {{{.first = first, .last = 63, .base = 0, .shift = 0},
                        {.first = 64, .last = halved_top, .base = 64, .shift = 1},
                        {},
                        {},
                        {}}},
          .count = 2,
          .beyond = beyond};
}

// ---- Coarse and fine steps --------------------------------------------------------------
// s = (g - 100) / step over the floored gain (integer division); the coarse analogue setting
// is the s / fine_count-th of the list (its last from there on), the fine code fine_base +
// s mod fine_count: a fine step every `step` %, the coarse one after every fine_count.
struct CoarseFineCode {
  uint8_t coarse = 0;
  uint8_t fine = 0;
  friend bool operator==(const CoarseFineCode&, const CoarseFineCode&) = default;
};
struct CoarseFineGain {
  uint32_t step = 40;
  uint32_t fine_count = 63;
  uint8_t fine_base = 0x40;
  std::span<const uint8_t> coarse;
};
CoarseFineCode GainCodeOf(const CoarseFineGain& law, uint32_t gain_percent);

// The eight analogue settings of the 0x3E08 / 0x3E09 sensors.
inline constexpr uint8_t kAnalogueSteps8[] = {0x03, 0x07, 0x0F, 0x1F, 0x23, 0x27, 0x2F, 0x3F};
inline constexpr CoarseFineGain kCoarseFine40{.step = 40, .fine_count = 63, .fine_base = 0x40, .coarse = kAnalogueSteps8};

// ---- Gain ranges ------------------------------------------------------------------------
// The code of the first range, in rising order, whose last gain is at least g (the gain as
// given: every range of these tables starts at or below 100 %), `top` above them all.
struct GainRange {
  uint32_t last = 0;
  uint16_t code = 0;
};
struct RangeGain {
  std::span<const GainRange> ranges;
  uint16_t top = 0;
};
uint16_t GainCodeOf(const RangeGain& law, uint32_t gain_percent);

// ---- Paired half-unity steps ------------------------------------------------------------
// q = (g - 100) / step over the floored gain; the first code counts q over its range in
// `first_scale` steps, the second takes over past it: {first_scale x clamp(q, first_low,
// first_high), clamp(q, first_high + 1, second_high) + second_offset}.
struct SteppedPairGain {
  uint32_t step = 50;
  uint32_t first_low = 1;
  uint32_t first_high = 31;
  uint32_t first_scale = 2;
  uint32_t second_high = 40;
  uint32_t second_offset = 2;
};
struct SteppedPair {
  uint16_t first = 0;
  uint16_t second = 0;
  friend bool operator==(const SteppedPair&, const SteppedPair&) = default;
};
SteppedPair GainCodeOf(const SteppedPairGain& law, uint32_t gain_percent);

// The sequencer steps of the 0x1007 / 0x1009 sensors: {2 x q from 2 to 62, q + 2 from 34 to
// 42} in 50 % steps.
inline constexpr SteppedPairGain kHalfUnitySteps{
    .step = 50, .first_low = 1, .first_high = 31, .first_scale = 2, .second_high = 40, .second_offset = 2};

// ---- Rounded steps ----------------------------------------------------------------------
// n = round((g - origin) x per_percent), kept as 16 bits; the pair {max(n, first_min),
// clamp(n, second_min, second_max)}. Floored, g below 100 % counts as 100 %; unfloored, a
// gain that rounds below 0 wraps to a large n.
struct RoundedStepGain {
  double origin = 50.0;
  double per_percent = 0.04;
  uint16_t first_min = 4;
  uint16_t second_min = 2;
  uint16_t second_max = 15;
  bool floors = true;
};
SteppedPair GainCodeOf(const RoundedStepGain& law, uint32_t gain_percent);

// A step every 25 % from 50 %: {max(n, 4), n within 2..15}.
inline constexpr RoundedStepGain QuarterSteps(bool floors) {
  return {.origin = 50.0, .per_percent = 0.04, .first_min = 4, .second_min = 2, .second_max = 15, .floors = floors};
}

// ---- Divided stages ---------------------------------------------------------------------
// v = max(g, floor) x scale / 100 (integer division; kept as 16 bits where the sensor's
// arithmetic is), then stage k = 1..count takes v below k x width as (k << 12) + v / k: each
// stage divides v once more; past the last stage `beyond`.
struct DividedStagesGain {
  uint32_t floor = 100;
  uint32_t scale = 105;
  uint32_t width = 127;
  uint32_t count = 4;
  uint16_t beyond = 0;
  bool keeps_16_bits = false;
};
uint16_t GainCodeOf(const DividedStagesGain& law, uint32_t gain_percent);

// ---- Staged inverse codes ---------------------------------------------------------------
// The 11-bit inverse code of an analogue stage that doubles: x, the gain as a ratio (1 =
// unity, scaled by the caller as its sensor reads it), taken as at least 1 and at most `cap`
// (0: no cap), is halved up to `stages` times while it is 20 or more, one stage each, and
// code = trunc(2048 - 2048 / x) AND 0x7FF of what is left.
struct StagedInverseGain {
  double cap = 160.0;
  uint8_t stages = 3;
};
struct StagedInverseCode {
  uint16_t code = 0;
  uint8_t stage = 0;
  friend bool operator==(const StagedInverseCode&, const StagedInverseCode&) = default;
};
StagedInverseCode GainCodeOf(const StagedInverseGain& law, double ratio);

inline constexpr StagedInverseGain kThreeDoublingStages{.cap = 160.0, .stages = 3};

}  // namespace ostrel
