#include "exposure_slider_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrix::camera {

ExposureSliderRange ExposureSliderRangeOf(uint32_t min, uint32_t max) {
  const double lo = std::trunc(std::cbrt(double(min) * double(max) * double(max)) / 1000.0 + 1.0);
  const uint32_t hi = std::max<uint32_t>(1, max / 1000);
  return {uint32_t(std::min(lo, double(hi))), hi};
}

uint32_t ExposureToSliderPos(uint32_t exposure, uint32_t min, uint32_t max) {
  const ExposureSliderRange range = ExposureSliderRangeOf(min, max);
  const double hi = range.hi;
  const double position = std::trunc(hi * std::cbrt(double(exposure) / (hi * 1000.0)));
  auto p = uint64_t(std::clamp(position, 0.0, hi + 1));
  // The cube root is off by a rounding step now and then (125 ms of a 1 s range
  // lands just below 500): settle on the largest p with 1000 x p^3 <= e x hi^2, the
  // exact truncation, in integers wide enough for the longest exposures.
  using Wide = unsigned __int128;
  const Wide bound = Wide(exposure) * range.hi * range.hi;
  const auto cube = [](uint64_t v) { return Wide(v) * v * v * 1000; };
  while (cube(p + 1) <= bound) ++p;
  while (p > 0 && cube(p) > bound) --p;
  return uint32_t(std::clamp<uint64_t>(p, range.lo, range.hi));
}

uint32_t SliderPosToExposure(uint32_t position, uint32_t min, uint32_t max) {
  const ExposureSliderRange range = ExposureSliderRangeOf(min, max);
  position = std::clamp(position, range.lo, range.hi);
  if (position == range.lo) return min;
  if (position == range.hi) return max;
  const double ratio = double(position) / double(range.hi);
  // Up to 1000 x hi microseconds: beyond a 32-bit signed number for the longest exposures.
  const auto value = int64_t(std::trunc(1000.0 * double(range.hi) * ratio * ratio * ratio));
  if (value < int64_t(min)) return min;
  return uint32_t(std::min<int64_t>(value, max));
}

QString GainText(uint16_t gain, uint16_t gainMin, int mode) {
  char text[32];
  const bool percent = mode != int(GainShow::kMultiple) && mode != int(GainShow::kDecibel);
  if (gainMin == 0) {
    std::snprintf(text, sizeof text, percent ? "%hu%%" : "%hu", gain);
  } else if (mode == int(GainShow::kMultiple)) {
    std::snprintf(text, sizeof text, "%.2f", double(gain) / gainMin);
  } else if (mode == int(GainShow::kDecibel)) {
    // A voltage gain: twice the multiple is 6.02 dB.
    std::snprintf(text, sizeof text, "%.2fdB", 20.0 * std::log10(double(gain) / gainMin));
  } else {
    std::snprintf(text, sizeof text, "%u%%", unsigned(gain) * 100u / gainMin);
  }
  return QString::fromLatin1(text);
}

}  // namespace kestrix::camera
