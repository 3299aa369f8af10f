#include "models/frame/roi_align.h"

#include <algorithm>

namespace ostrel {

namespace {

int32_t Down(int32_t v, int32_t step) { return v / step * step; }

// Rounding up past the frame's edge (a frame size that is no multiple of the step)
// stops at the edge: the window stays on the sensor and still holds every pixel asked for.
int32_t Up(int32_t v, int32_t step, int32_t edge) {
  const int32_t up = (v + step - 1) / step * step;
  return up > edge ? edge : up;
}

// One axis: grow [low, high) to `minimum` toward the side with more room. Where the
// high edge stopped at the frame's edge (off the grid), the low edge moved left of it
// is rounded down onto the grid.
void Grow(int32_t& low, int32_t& high, int32_t minimum, int32_t size, int32_t step) {
  if ((low == 0 && high == 0) || high - low < minimum) {
    if (low + high < size) {
      high = low + minimum;
    } else {
      low = high % step == 0 ? high - minimum : std::max(0, Down(high - minimum, step));
    }
    // A minimum above the room on the side grown to (more than half the frame) slides
    // the window back onto the frame; it still holds the region asked for.
    if (high > size) {
      low = std::max(0, Down(size - (high - low), step));
      high = size;
    }
    if (low < 0) {
      high = std::min(size, high - low);
      low = 0;
    }
  }
}

}  // namespace

RoiRect AlignRegion(const RoiRect& in, const RoiGrid& grid, int32_t width, int32_t height) {
  RoiRect r{Down(in.left, grid.column_step), Down(in.top, grid.row_step), Up(in.right, grid.column_step, width),
            Up(in.bottom, grid.row_step, height)};
  if (grid.snap_only) return r;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return RoiRect{0, 0, width, height};
  Grow(r.left, r.right, grid.min_width, width, grid.column_step);
  Grow(r.top, r.bottom, grid.min_height, height, grid.row_step);
  return r;
}

RoiRect RegionOrFrame(const RoiRect& in, uint32_t width, uint32_t height) {
  if (in.right <= in.left || in.bottom <= in.top || in.left < 0 || in.top < 0 || uint32_t(in.right) > width ||
      uint32_t(in.bottom) > height)
    return {0, 0, int32_t(width), int32_t(height)};
  return in;
}

}  // namespace ostrel
