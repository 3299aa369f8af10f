#include "models/cmos_b/gain_to_range_code.h"

namespace ostrel::models::cmos_b {
namespace {

constexpr uint32_t kRangeStepA010 = 127;   // each range spans 127 scaled-gain steps
constexpr uint32_t kRangesA010 = 7;
constexpr uint16_t kBeyondRangesA010 = 0x0069;

}  // namespace

uint16_t GainToRangeCode(uint16_t gain_percent) {
  const uint16_t b = uint16_t(uint32_t(gain_percent) * 105 / 100);
  for (uint32_t k = 1; k <= kRangesA010; ++k) {
    if (b < kRangeStepA010 * k) return uint16_t(0x1000 * k + b / k);
  }
  return kBeyondRangesA010;
}

}  // namespace ostrel::models::cmos_b
