/*
 * Computes motor steps and converts between positions and distances without touching a widget. The
 * distance for display is worked out in floating point, while the two entry conversions share
 * FocusInterpolate and stay in integers. Ranges that cannot scale are turned away first, which
 * keeps zero out of the divisors.
 */
#include "focus_rules.h"

#include <algorithm>
#include <cmath>

#include "exposure_entry_dialogs.h"

namespace kestrix::camera {

namespace {

// from + (value - base) x span / range, rounded to nearest with halves away from
// zero; exact in 128 bits for any 32-bit inputs (range > 0).
int32_t FocusInterpolate(int32_t from, int64_t offset, int64_t span, int64_t range) {
  // Each factor can reach 2^32 - 1, so the product may not fit 64 bits.
  const __int128 product = __int128(offset) * span;
  const __int128 magnitude = product < 0 ? -product : product;
  // For distance 8 on 0..15000 against positions 0..1000 this is (8000 + 7500) / 15000 = 1;
  // distance 7 gives 0.
  const __int128 rounded = (magnitude + range / 2) / range;
  return int32_t(from + int64_t(product < 0 ? -rounded : rounded));
}

}  // namespace

std::optional<int32_t> StepMotorTarget(int32_t position, int32_t step, int32_t lowest, int32_t highest) {
  if (highest < lowest) return std::nullopt;
  // Added in 64 bits, so a step from INT32_MAX does not overflow.
  const int64_t target = int64_t(position) + step;
  const int32_t next = target < lowest ? lowest : int32_t(std::min<int64_t>(target, highest));
  if (next == position) return std::nullopt;
  return next;
}

// The position is not clamped here, so one outside the ends continues the same line.
std::optional<double> FocusDistanceUm(const FocusScale& s, int32_t position) {
  if (!s.Valid()) return std::nullopt;
  // Measured from the lowest position, so both ends show their own distances.
  const double d = double(s.dmin) + (double(position) - s.lowest) * (double(s.dmax) - s.dmin) /
                                        (double(s.highest) - s.lowest);
  return std::fabs(d) < 5.0 ? 0.0 : d;
}

QString FocusDistanceText(const FocusScale& scale, int32_t position) {
  const std::optional<double> d = FocusDistanceUm(scale, position);
  return d ? FormatDouble("%.2fmm", *d / 1000.0) : QString();
}

std::optional<int32_t> DistanceOfPosition(const FocusScale& s, int32_t position) {
  if (!s.Valid()) return std::nullopt;
  // Besides clamping, these returns keep the offset inside the range, so the interpolated result
  // fits 32 bits.
  if (position <= s.lowest) return s.dmin;
  if (position >= s.highest) return s.dmax;
  return FocusInterpolate(s.dmin, int64_t(position) - s.lowest, int64_t(s.dmax) - s.dmin,
                          int64_t(s.highest) - s.lowest);
}

std::optional<int32_t> PositionOfDistance(const FocusScale& s, int32_t distance) {
  if (!s.Valid()) return std::nullopt;
  if (distance <= s.dmin) return s.lowest;
  if (distance >= s.dmax) return s.highest;
  return FocusInterpolate(s.lowest, int64_t(distance) - s.dmin, int64_t(s.highest) - s.lowest,
                          int64_t(s.dmax) - s.dmin);
}

}  // namespace kestrix::camera
