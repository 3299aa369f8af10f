/*
 * Evaluates gain laws that callers pass as plain structs: the type of the law picks the overload
 * and its fields supply the constants. Nothing here keeps state, so calls may come in any order. A
 * typical call brings the gain into range, scales or divides it, then truncates and narrows the
 * result to the code's width. Laws made of segments, ranges or stages are tried from the first one
 * up, and the first match wins.
 */
#include "models/frame/gain_codes.h"

#include <algorithm>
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

uint16_t GainCodeOf(const DecibelStepGain& law, uint32_t gain_percent) {
  const double g = law.floors ? GainFloor(double(gain_percent)) : double(gain_percent);
  // g x 0.01 and g / 100 give the same codes over every 16-bit gain and offset used.
  const double code = std::trunc((20.0 * std::log10(g * 0.01) + law.offset_db) / law.step_db + law.origin);
  // An unfloored 0 % is minus infinity: the lowest code, as is anything below it.
  if (!(code > law.low)) return law.low;
  if (code > law.high) return law.high;
  return uint16_t(code);
}

uint16_t InverseGainCode(uint32_t gain_percent) {
  const double g = GainFloor(gain_percent) / 100.0;
  // The floor keeps g at 1 or more, so the difference is never negative before the unsigned cast.
  // 400 % gives 2048 - 512 = 1536.
  return uint16_t(uint32_t(2048.0 - 2048.0 / g) & 0x7FF);
}

uint16_t NegativeGainQuotient(uint32_t gain_percent) {
  // The quotient becomes signed before it is negated: 200 % gives -1024, kept as 0xFC00.
  return uint16_t(-int32_t(GainQuotient(204800, gain_percent)));
}

uint16_t GainCodeOf(const QuotientGain& law, uint32_t gain_percent) {
  if (law.rounding == QuotientRounding::kCodeDown) {
    // The division is exact in double precision only where g divides evenly.
    return uint16_t(int32_t(double(law.top) - double(law.numerator) / GainFloor(double(gain_percent))));
  }
  // At 101 % the quotient 4054.46 drops to 4054, so a top of 4095 gives 41, where kCodeDown
  // truncates 40.54 to 40.
  return uint16_t(law.top - int32_t(GainQuotient(law.numerator, gain_percent)));
}

uint16_t GainCodeOf(const InverseFractionGain& law, uint32_t gain_percent) {
  return uint16_t(int32_t((1.0 - 100.0 / (GainFloor(double(gain_percent)) * law.scale)) * law.full));
}

uint16_t GainCodeOf(const SegmentGain& law, uint32_t gain_percent) {
  // 64 bits: a 32-bit gain times the scale must not wrap into a low segment.
  const uint64_t v = uint64_t(std::max(gain_percent, law.floor)) * law.scale / 100;
  // Both bounds matter: count skips the unused segments, and the array size stops a count above
  // five.
  for (uint8_t i = 0; i < law.count && i < law.segments.size(); ++i) {
    const GainSegment& s = law.segments[i];
    if (v >= s.first && v <= s.last) return uint16_t(s.base + (v >> s.shift));
  }
  return law.beyond;
}

CoarseFineCode GainCodeOf(const CoarseFineGain& law, uint32_t gain_percent) {
  // An empty list would make size() - 1 wrap, and the other two fields are divisors.
  if (law.coarse.empty() || law.step == 0 || law.fine_count == 0) return {};
  const uint32_t s = (std::max<uint32_t>(gain_percent, 100) - 100) / law.step;
  // 65535 % gives s = 1635 and index 25, held at the last entry, while the fine code still takes
  // 1635 mod 63 = 60.
  const size_t coarse = std::min<size_t>(s / law.fine_count, law.coarse.size() - 1);
  return {.coarse = law.coarse[coarse], .fine = uint8_t(law.fine_base + s % law.fine_count)};
}

uint16_t GainCodeOf(const RangeGain& law, uint32_t gain_percent) {
  // The ranges must rise by last gain, or an earlier wide one hides those after it.
  for (const GainRange& r : law.ranges) {
    if (gain_percent <= r.last) return r.code;
  }
  return law.top;
}

SteppedPair GainCodeOf(const SteppedPairGain& law, uint32_t gain_percent) {
  if (law.step == 0) return {};
  const uint32_t q = (std::max<uint32_t>(gain_percent, 100) - 100) / law.step;
  const uint32_t first = std::clamp(q, law.first_low, std::max(law.first_low, law.first_high));
  // std::clamp needs its low bound no higher than its high one, which the max ensures for any law.
  const uint32_t second = std::clamp(q, law.first_high + 1, std::max(law.first_high + 1, law.second_high));
  return {.first = uint16_t(law.first_scale * first), .second = uint16_t(second + law.second_offset)};
}

SteppedPair GainCodeOf(const RoundedStepGain& law, uint32_t gain_percent) {
  const double g = law.floors ? GainFloor(double(gain_percent)) : double(gain_percent);
  const auto n = uint16_t(std::lround((g - law.origin) * law.per_percent));
  return {.first = std::max(n, law.first_min),
          .second = std::clamp(n, law.second_min, std::max(law.second_min, law.second_max))};
}

uint16_t GainCodeOf(const DividedStagesGain& law, uint32_t gain_percent) {
  uint64_t v = uint64_t(std::max(gain_percent, law.floor)) * law.scale / 100;
  if (law.keeps_16_bits) v &= 0xFFFF;
  for (uint32_t k = 1; k <= law.count; ++k) {
    // v / k stays below width here, so a width up to 4096 keeps the quotient out of the stage
    // bits. 242 % at scale 105 is v = 254, which is not below 2 x 127, so stage 3 answers 0x3000 +
    // 84.
    if (v < uint64_t(k) * law.width) return uint16_t((k << 12) + v / k);
  }
  return law.beyond;
}

StagedInverseCode GainCodeOf(const StagedInverseGain& law, double ratio) {
  // NaN compares false and takes unity as well.
  double x = ratio >= 1.0 ? ratio : 1.0;
  if (law.cap > 0) x = std::min(x, law.cap);
  uint8_t stage = 0;
  // The stage limit can end the halving with x still at 20 or more, so the code alone does not
  // tell the gain; it needs the stage beside it.
  for (; stage < law.stages && x >= 20; ++stage) x /= 2;
  return {.code = uint16_t(int32_t(2048.0 - 2048.0 / x) & 0x7FF), .stage = stage};
}

}  // namespace ostrel
