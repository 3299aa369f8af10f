#pragma once
// Where the picture lies in a view: its rectangle at a zoom, the hit tests, the
// selection on screen and the pan step. Pure functions; the view feeds them its
// client size, zoom and scroll position.

#include "imaging/dib.h"

namespace kestrix {

struct ViewPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ViewPoint&) const = default;
};

struct ZoomRatio {
  int numerator = 1;
  int denominator = 1;
  bool operator==(const ZoomRatio&) const = default;
};

// A floating selection in picture pixels.
struct PictureRectF {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The displayed size of the picture, (0, 0) for no picture.
struct DisplayedSize {
  int width = 0;
  int height = 0;
  bool hasPicture = false;
};

DisplayedSize DisplayedPictureSize(int pictureWidth, int pictureHeight, ZoomRatio zoom, bool hasPicture);

// The picture's rectangle in unscrolled picture-area coordinates: centred on
// each axis where it is smaller than the client area (integer half), else at 0.
// Empty without a picture.
RECT ImageRect(DisplayedSize displayed, int clientWidth, int clientHeight);

// Point in client coordinates; the scroll position shifts it into picture-area
// coordinates first. `margin` widens the rectangle on every side.
bool PointInImage(const RECT& imageRect, ViewPoint clientPoint, ViewPoint scroll, int margin = 0);

// The selection on screen, in the same coordinates as ImageRect.
RECT SelectionRect(const PictureRectF& selection, ZoomRatio zoom, const RECT& imageRect);

// The scroll position after a pan by `delta` (pointer moved right: picture
// moves right, so the position goes left); never below 0, and 0 on an axis
// without a scroll bar.
ViewPoint PanScrollPosition(ViewPoint current, ViewPoint delta, bool hasHorizontalBar, bool hasVerticalBar);

}  // namespace kestrix
