#include "models/cmos_b/gain_to_code2.h"

#include <algorithm>

namespace ostrel::models::cmos_b {

namespace {
// Each stage covers 127 steps of v; stage n divides v by n.
constexpr uint32_t kStageWidthCode2 = 127;
constexpr uint32_t kStagesCode2 = 4;
constexpr uint16_t kBeyondCode2 = 0x007F;
}  // namespace

uint16_t GainToCode2(uint16_t gain_percent) {
  const uint32_t v = uint32_t(std::max<uint16_t>(gain_percent, 100)) * 105 / 100;
  for (uint32_t stage = 1; stage <= kStagesCode2; ++stage) {
    if (v < stage * kStageWidthCode2) return uint16_t((stage << 12) + v / stage);
  }
  return kBeyondCode2;
}

}  // namespace ostrel::models::cmos_b
