/*
 * Turns pointer movement into changed rectangles and calibration lines, with no state kept between
 * calls. The hit test yields a handle code, and the resizing functions translate that code through
 * one table into the edges to move. Both clamp the moved edges to the extent first and differ in
 * what follows: one pushes an edge back to keep a minimum size, the other swaps crossed edges and
 * changes the handle. Whole rectangles and lines move by a shortened delta instead. An empty
 * extent is refused before anything is changed.
 */
#include "view/area_edit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/screen_dpi.h"

namespace kestrix {

namespace {

// The edges a handle moves: -1 left (top), +1 right (bottom), 0 none.
struct HandleEdges {
  int horizontal;
  int vertical;
};
// Indexed by handle code, with entry 0 moving nothing. Code 5, bottom right, is {1, 1}.
constexpr HandleEdges kHandleEdges[9] = {
    {0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
};

// Guards the table index: kHandleNone is -1 and would read before the array.
bool IsHandle(int handle) { return handle >= 1 && handle <= 8; }

// Reverse lookup in the table. Changing the sign of a handle's edges gives another handle's edges,
// so the fallback is left for {0, 0}.
int HandleOfEdges(HandleEdges e) {
  for (int h = 1; h <= 8; ++h) {
    if (kHandleEdges[h].horizontal == e.horizontal && kHandleEdges[h].vertical == e.vertical) return h;
  }
  return kHandleInside;
}

// The handle's edges moved and clamped to the extent.
void MoveHandleEdges(float dx, float dy, HandleEdges e, AreaRect& r, AreaExtent extent) {
  // std::clamp needs an upper bound not below the lower one. The callers have already refused
  // empty extents, so the limit is at least 1.
  const auto moved = [](float v, float d, int limit) { return std::clamp(v + d, 0.0f, float(limit)); };
  if (e.horizontal < 0) r.left = moved(r.left, dx, extent.width);
  if (e.horizontal > 0) r.right = moved(r.right, dx, extent.width);
  if (e.vertical < 0) r.top = moved(r.top, dy, extent.height);
  if (e.vertical > 0) r.bottom = moved(r.bottom, dy, extent.height);
}

// Right and bottom are exclusive: a handle square from 95 to 105 takes 95 but not 105.
bool Contains(const RECT& r, ViewPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The delta that keeps [low + d, high + d] inside [0, limit].
double LimitedDelta(double d, double low, double high, double limit) {
  // Moving 10..50 by -20 is cut to -10, and moving 400..470 by 30 within 480 is cut to 10.
  if (low + d < 0) d = -low;
  if (high + d > limit) d = limit - high;
  return d;
}

}  // namespace

AreaExtent AreaEditExtent(bool liveView, bool displayedSize, int pictureWidth, int pictureHeight,
                          const LiveGeometry& g) {
  if (!liveView) return {pictureWidth, pictureHeight};
  if (displayedSize) return {GetLiveWidth(g), GetLiveHeight(g)};
  AreaExtent e = g.roiOn ? AreaExtent{g.roiWidth, g.roiHeight} : AreaExtent{g.videoWidth, g.videoHeight};
  // Only the region and video sizes are exchanged here; the displayed size has already been
  // returned as it is. A region of 100 x 300 turned by 90 degrees gives 300 x 100.
  if (g.rotation == 90 || g.rotation == 270) std::swap(e.width, e.height);
  return e;
}

int AreaHandleHalfSize(int screenDpi) { return MulDiv(5, screenDpi, 96); }

int HitTestAreaHandles(ViewPoint pointer, const RECT& rect, const RECT& reference, int halfSize,
                       const std::optional<AreaRect>& areaOfKind, AreaExtent extent) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Handle centres in code order 1..8.
  const ViewPoint centres[8] = {
      {rect.left, rect.top},           {rect.left + width / 2, rect.top}, {rect.right, rect.top},
      {rect.right, rect.top + height / 2}, {rect.right, rect.bottom},       {rect.left + width / 2, rect.bottom},
      {rect.left, rect.bottom},        {rect.left, rect.top + height / 2},
  };
  // On a small rectangle the squares overlap, and the lowest code wins.
  for (int i = 0; i < 8; ++i) {
    const RECT square{centres[i].x - halfSize, centres[i].y - halfSize, centres[i].x + halfSize,
                      centres[i].y + halfSize};
    if (Contains(square, pointer)) return i + 1;
  }
  // Tested after the handles, so an area that fills the reference can still be resized. Both sides
  // must reach it; one alone does not block moving.
  if (width >= reference.right - reference.left && height >= reference.bottom - reference.top) return kHandleNone;
  // The inset leaves a band along the edges, between the squares, that answers nothing. A
  // rectangle no wider than two half sizes has no inside left.
  const RECT inner{rect.left + halfSize, rect.top + halfSize, rect.right - halfSize, rect.bottom - halfSize};
  if (!Contains(inner, pointer)) return kHandleNone;
  if (areaOfKind) {
    constexpr float kEpsilon = 1.1920929e-7f;
    const float spareX = float(extent.width) - (areaOfKind->right - areaOfKind->left);
    const float spareY = float(extent.height) - (areaOfKind->bottom - areaOfKind->top);
    if (spareX < kEpsilon && spareY < kEpsilon) return kHandleNone;
  }
  return kHandleInside;
}

bool MoveAreaRect(float dx, float dy, AreaRect& r, AreaExtent extent) {
  if (extent.empty()) return false;
  dx = float(LimitedDelta(dx, r.left, r.right, extent.width));
  dy = float(LimitedDelta(dy, r.top, r.bottom, extent.height));
  // Tested after limiting, so pushing against an edge already reached reports no move.
  if (dx == 0 && dy == 0) return false;
  r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  return true;
}

bool ResizeAreaRectMin(float dx, float dy, int handle, AreaRect& r, float minWidth, AreaExtent extent) {
  if (extent.empty()) return false;
  // Codes without edges, such as 0 for inside, succeed and leave the rectangle alone.
  if (!IsHandle(handle)) return true;
  const HandleEdges e = kHandleEdges[handle];
  MoveHandleEdges(dx, dy, e, r, extent);
  // Only an edge the handle moves is pushed back, so the top handle never changes a width. With
  // left at 100, a right edge dragged to 0 returns to 148 for a minimum of 48.
  if (r.right - r.left < minWidth) {
    if (e.horizontal < 0) r.left = r.right - minWidth;
    if (e.horizontal > 0) r.right = r.left + minWidth;
  }
  if (r.bottom - r.top < float(kMinimumAreaHeight)) {
    if (e.vertical < 0) r.top = r.bottom - float(kMinimumAreaHeight);
    if (e.vertical > 0) r.bottom = r.top + float(kMinimumAreaHeight);
  }
  return true;
}

bool ResizeAreaRectFlip(float dx, float dy, int& handle, AreaRect& r, AreaExtent extent) {
  if (extent.empty()) return false;
  if (!IsHandle(handle)) return true;
  HandleEdges e = kHandleEdges[handle];
  MoveHandleEdges(dx, dy, e, r, extent);
  // Left dragged from 100 to 250 past right at 200 becomes 200..250, and handle 8 becomes 4. Equal
  // edges do not swap.
  if (r.left > r.right) {
    std::swap(r.left, r.right);
    e.horizontal = -e.horizontal;
  }
  if (r.top > r.bottom) {
    std::swap(r.top, r.bottom);
    e.vertical = -e.vertical;
  }
  // The caller must keep the new code for the next movement, or the drag would go on with the
  // wrong edge.
  handle = HandleOfEdges(e);
  return true;
}

void MoveCalibrationLine(int which, double dx, double dy, CalibrationLine& line, AreaExtent extent) {
  if (extent.empty()) return;
  const double w = extent.width;
  const double h = extent.height;
  if (which == 0 || which == 1) {
    double& x = which == 0 ? line.x1 : line.x2;
    double& y = which == 0 ? line.y1 : line.y2;
    x = std::clamp(x + dx, 0.0, w);
    y = std::clamp(y + dy, 0.0, h);
    return;
  }
  if (which != 2) return;
  // The first point is taken as the low end and the second as the high end. For a line drawn the
  // other way this delta can be too large, so each coordinate is clamped as well.
  dx = LimitedDelta(dx, line.x1, line.x2, w);
  dy = LimitedDelta(dy, line.y1, line.y2, h);
  line = {std::clamp(line.x1 + dx, 0.0, w), std::clamp(line.y1 + dy, 0.0, h), std::clamp(line.x2 + dx, 0.0, w),
          std::clamp(line.y2 + dy, 0.0, h)};
}

}  // namespace kestrix
