// The watermark's drawing reader on arbitrary text. A drawing it accepts must hold
// only finite coordinates, at least one shape, and bounds that contain every point.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dxf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vgrab;
  const auto drawing = ParseDxf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!drawing) return 0;
  if (drawing->shapes.empty() || !(drawing->min_x <= drawing->max_x) || !(drawing->min_y <= drawing->max_y)) {
    std::abort();
  }
  for (const DxfShape& s : drawing->shapes) {
    if (s.points.empty() || !std::isfinite(s.radius) || !std::isfinite(s.start_angle) ||
        !std::isfinite(s.end_angle)) {
      std::abort();
    }
    if (s.kind == DxfShape::Kind::kPolyline && s.points.size() < 2) std::abort();
    for (const DxfPoint& p : s.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < drawing->min_x || p.x > drawing->max_x ||
          p.y < drawing->min_y || p.y > drawing->max_y) {
        std::abort();
      }
    }
  }
  return 0;
}
