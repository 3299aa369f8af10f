// Lines through the picture: the cuts of the object-split pen and its stroke.
#include <opencv2/imgproc.hpp>

#include "segm_engine.h"

namespace pixwork::segm {

void RasterisePolyline(const PxopPoint* points, size_t count, int width, int height, bool fourConnected,
                       const std::function<void(int x, int row)>& pixel) {
  const cv::Size2l size(width, height);
  const auto segment = [&](PxopPoint from, PxopPoint to) {
    // Rows from the top; clipped first so that far points cost nothing.
    cv::Point2l a(from.x, int64_t(height) - 1 - from.y), b(to.x, int64_t(height) - 1 - to.y);
    if (!cv::clipLine(size, a, b)) return;
    int64_t x = a.x, y = a.y;
    const int64_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
      pixel(int(x), int(y));
      if (x == b.x && y == b.y) break;
      const int64_t e2 = 2 * err;
      const bool stepX = e2 >= dy, stepY = e2 <= dx;
      if (stepX && stepY && fourConnected) {
        // The corner pixel, so that no 8-connected object leaks across the diagonal.
        pixel(int(x + sx), int(y));
      }
      if (stepX) err += dy, x += sx;
      if (stepY) err += dx, y += sy;
    }
  };
  if (count == 1) segment(points[0], points[0]);
  for (size_t i = 0; i + 1 < count; ++i) segment(points[i], points[i + 1]);
}

}  // namespace pixwork::segm
