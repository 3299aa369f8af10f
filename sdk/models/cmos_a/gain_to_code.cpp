#include "models/cmos_a/gain_to_code.h"

namespace ostrel::models::cmos_a {
namespace {

struct GainStage {
  uint32_t below;  // scaled gains below this take the stage
  uint16_t base;
  uint8_t shift;
};
constexpr GainStage kGainStages[] = {
    {127, 0x1000, 0}, {254, 0x1080, 1}, {508, 0x1180, 2}, {1016, 0x1980, 3}, {2032, 0x2980, 3}};

// The answer past the last stage (scaled gain 2032 or more).
constexpr uint16_t kGainBeyondStages = 0x0069;

}  // namespace

uint16_t GainToCode(uint16_t gain_percent) {
  const uint32_t b = uint32_t(gain_percent) * 105 / 100;
  for (const GainStage& s : kGainStages) {
    if (b < s.below) return uint16_t(s.base + (b >> s.shift));
  }
  return kGainBeyondStages;
}

}  // namespace ostrel::models::cmos_a
