/*
 * Narrows a JSON number to int32_t along one path for each way nlohmann stores numbers, checking
 * the range before each cast.
 */
#include "preset_json.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace kestrix::camera {

std::optional<int32_t> JsonInt32(const nlohmann::json& value) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  // Must come first: is_number_integer() is also true for unsigned values, and one above the
  // int64_t range would not survive get<int64_t>().
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > uint64_t(hi)) return std::nullopt;
    return int32_t(u);
  }
  if (value.is_number_integer()) {
    const int64_t i = value.get<int64_t>();
    if (i < lo || i > hi) return std::nullopt;
    return int32_t(i);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi)) return std::nullopt;
    return int32_t(d);
  }
  return std::nullopt;
}

}  // namespace kestrix::camera
