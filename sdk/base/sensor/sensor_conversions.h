// Double to integer conversion for values computed from device or caller numbers:
// truncation toward zero, saturating at the type's range (NaN gives 0), where a
// plain cast would be undefined.
#pragma once

#include <cmath>
#include <limits>

namespace ostrel {

template <typename Int>
Int TruncateSaturated(double x) {
  constexpr double kMax = double(std::numeric_limits<Int>::max());
  constexpr double kMin = double(std::numeric_limits<Int>::min());
  if (std::isnan(x)) return 0;
  if (x >= kMax) return std::numeric_limits<Int>::max();
  if (x <= kMin) return std::numeric_limits<Int>::min();
  return Int(x);
}

}  // namespace ostrel
