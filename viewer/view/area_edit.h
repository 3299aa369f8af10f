#pragma once
// Editing the rectangles and the calibration line a view shows: the hit test of
// a rectangle's eight handles, moving a rectangle or the line inside the
// picture, and resizing by a handle with a minimum size or with crossing
// handles. Pure geometry; the view supplies the extent it clamps against.

#include <optional>

#include "view/live_geometry.h"
#include "view/view_geometry.h"

namespace kestrix {

// Left, top, right, bottom in picture units.
struct AreaRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const AreaRect&, const AreaRect&) = default;
};

// Handle codes: 1 top-left, then clockwise to 8 left; 0 inside (move); -1 nothing.
inline constexpr int kHandleNone = -1;
inline constexpr int kHandleInside = 0;
inline constexpr int kMinimumAreaHeight = 32;

// The size rectangles and the line are kept inside.
struct AreaExtent {
  int width = 0;
  int height = 0;
  bool empty() const { return width < 1 || height < 1; }
};

// Image views: the picture's size. Live views: the displayed live size when
// asked for, else the region's size when the region is on (the video size
// otherwise), exchanged for a rotation of 90 or 270 degrees.
AreaExtent AreaEditExtent(bool liveView, bool displayedSize, int pictureWidth, int pictureHeight,
                          const LiveGeometry& g);

// Half the side of a handle square: 5 pixels at 96 DPI.
int AreaHandleHalfSize(int screenDpi);

// The handle under `pointer`; `rect` is the area in view coordinates. An area at
// least as large as `reference`, or one (`areaOfKind`, in picture units) that
// spans the whole extent, cannot be moved: -1 instead of 0.
int HitTestAreaHandles(ViewPoint pointer, const RECT& rect, const RECT& reference, int halfSize,
                       const std::optional<AreaRect>& areaOfKind, AreaExtent extent);

// Moves as far as the extent allows; false when it cannot move at all.
bool MoveAreaRect(float dx, float dy, AreaRect& rect, AreaExtent extent);
// Moves the handle's edges within the extent, then keeps at least `minWidth`
// wide and 32 high by pushing the moved edge back. False for an empty extent.
bool ResizeAreaRectMin(float dx, float dy, int handle, AreaRect& rect, float minWidth, AreaExtent extent);
// Moves the handle's edges within the extent; an edge dragged past its opposite
// swaps with it and the handle becomes the mirrored one. False for an empty extent.
bool ResizeAreaRectFlip(float dx, float dy, int& handle, AreaRect& rect, AreaExtent extent);

struct CalibrationLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const CalibrationLine&, const CalibrationLine&) = default;
};
// `which`: 0 or 1 one end point, 2 the whole line (stopping when its first
// point's x or y reaches 0 or its second point's the extent).
void MoveCalibrationLine(int which, double dx, double dy, CalibrationLine& line, AreaExtent extent);

}  // namespace kestrix
