#pragma once
// Window points to picture pixels and back, and the pointer's distance from a
// line. The pure forms take what the view shows (ViewPlacement); the view forms
// read it from a CScopeView.

#include <optional>

#include "view/view_geometry.h"

namespace kestrix {

class CScopeView;

// What a view shows, as the conversions read it.
struct ViewPlacement {
  bool hasPicture = false;
  // The picture's rectangle in unscrolled client coordinates (GetImageRect).
  RECT imageRect{};
  ViewPoint scroll;
  int clientWidth = 0;
  int clientHeight = 0;
  ZoomRatio zoom;
  // Picture pixels: the live picture size for live and playback views, else the
  // picture's own size.
  int pictureWidth = 0;
  int pictureHeight = 0;
};

ViewPlacement PlacementOf(const CScopeView& view);

// The picture pixel under the client area's centre; false without a picture or
// when the centre lies beside the picture, and then `out` holds the centre in
// scrolled client coordinates.
bool GetCentreImagePoint(const ViewPlacement& v, ViewPoint& out);
bool GetCentreImagePoint(const CScopeView& view, ViewPoint& out);

// The scroll position that brings picture pixel `p` to the client's centre on
// each axis where the picture is larger than the client (0 on the others);
// nothing when there is no picture or both values are 0.
std::optional<ViewPoint> ScrollForImagePoint(const ViewPlacement& v, ViewPoint p);
// Scrolls there and runs the view's after-scroll update.
void ScrollToImagePoint(CScopeView& view, ViewPoint p);

// Replaces a client point by the picture pixel it lies on; true when that pixel is in
// the picture.
bool ClientToImagePoint(const ViewPlacement& v, ViewPoint& p);
bool ClientToImagePoint(const CScopeView& view, ViewPoint& p);

// A point and a line through two points.
struct NearLineTest {
  double x = 0, y = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Within 4 pixels of the infinite line through both points.
bool IsNearLine(const NearLineTest& t);

}  // namespace kestrix
