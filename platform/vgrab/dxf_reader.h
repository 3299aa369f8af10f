// A reader of ASCII drawing-exchange files for the watermark: lines, polylines,
// circles, arcs, points and single-line texts of the ENTITIES section; everything else
// is skipped. The file is outside input: its size, entity count and line lengths are
// bounded, non-finite coordinates drop their entity, and a malformed file is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vgrab {

inline constexpr size_t kDxfMaxBytes = size_t(16) << 20;
inline constexpr size_t kDxfMaxEntities = 100000;
inline constexpr size_t kDxfMaxLine = 2049;  // the format's longest string value

struct DxfPoint {
  double x = 0;
  double y = 0;
};

struct DxfShape {
  enum class Kind : uint8_t { kPolyline, kCircle, kArc, kPoint, kText };
  Kind kind = Kind::kPolyline;
  std::vector<DxfPoint> points;  // polyline vertices; one point for the others
  bool closed = false;
  double radius = 0;       // circle, arc; text height
  double start_angle = 0;  // arc, degrees counter-clockwise; text rotation
  double end_angle = 0;
  std::string text;
};

struct DxfDrawing {
  std::vector<DxfShape> shapes;
  // Bounds in drawing units (y up); valid when shapes is not empty.
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// The drawing of `text`, or nothing for a malformed or empty one (no drawable entity).
std::optional<DxfDrawing> ParseDxf(std::string_view text);

// Reads and parses the file at `path` (nothing when unreadable, too large or malformed).
std::optional<DxfDrawing> ReadDxfFile(const std::string& path);

}  // namespace vgrab
