// Coordinate texts of arbitrary bytes: a parse never fails loudly, and what it accepts
// is a finite number.
#include "imaging/coordinate_parse.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (kestrix::Axis axis : {kestrix::Axis::Latitude, kestrix::Axis::Longitude}) {
    double v = 0;
    if (kestrix::ParseCoordinate(text, v, axis) && !std::isfinite(v)) __builtin_trap();
  }
  return 0;
}
