#include "view/point_conversions.h"

#include <QScrollBar>
#include <cmath>

#include "foundation/screen_dpi.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {
// Below this a line's run counts as none: it is vertical or horizontal.
constexpr double kFlatLine = 1.1920928955078125e-7;
constexpr double kNearDistance = 4.0;
}  // namespace

ViewPlacement PlacementOf(const CScopeView& view) {
  ViewPlacement v;
  v.hasPicture = view.HasImage();
  v.imageRect = view.GetImageRect();
  v.scroll = view.ScrollPosition();
  v.clientWidth = view.viewport()->width();
  v.clientHeight = view.viewport()->height();
  v.zoom = view.Zoom();
  if (IsLiveKind(view.Kind())) {
    v.pictureWidth = GetLiveWidth();
    v.pictureHeight = GetLiveHeight();
  } else if (!view.Picture().empty()) {
    v.pictureWidth = int(view.Picture().width());
    v.pictureHeight = int(view.Picture().height());
  }
  return v;
}

bool GetCentreImagePoint(const ViewPlacement& v, ViewPoint& out) {
  if (!v.hasPicture) return false;
  const ViewPoint centre{v.clientWidth / 2, v.clientHeight / 2};
  out = {centre.x + v.scroll.x, centre.y + v.scroll.y};
  if (!PointInImage(v.imageRect, centre, v.scroll)) return false;
  // PointInImage has ruled out an empty rectangle.
  const int64_t rw = v.imageRect.right - v.imageRect.left;
  const int64_t rh = v.imageRect.bottom - v.imageRect.top;
  out.x = int((out.x - v.imageRect.left) * int64_t(v.pictureWidth) / rw);
  out.y = int((out.y - v.imageRect.top) * int64_t(v.pictureHeight) / rh);
  return true;
}

bool GetCentreImagePoint(const CScopeView& view, ViewPoint& out) {
  return GetCentreImagePoint(PlacementOf(view), out);
}

std::optional<ViewPoint> ScrollForImagePoint(const ViewPlacement& v, ViewPoint p) {
  if (!v.hasPicture) return std::nullopt;
  const auto axis = [&](int coordinate, int rectSize, int clientSize) {
    if (rectSize <= clientSize) return 0;
    return MulDiv(coordinate, v.zoom.numerator, v.zoom.denominator) - clientSize / 2;
  };
  const ViewPoint s{axis(p.x, v.imageRect.right - v.imageRect.left, v.clientWidth),
                    axis(p.y, v.imageRect.bottom - v.imageRect.top, v.clientHeight)};
  if (s == ViewPoint{}) return std::nullopt;
  return s;
}

void ScrollToImagePoint(CScopeView& view, ViewPoint p) {
  const std::optional<ViewPoint> s = ScrollForImagePoint(PlacementOf(view), p);
  if (!s) return;
  view.horizontalScrollBar()->setValue(s->x);
  view.verticalScrollBar()->setValue(s->y);
  view.OnScrolled(true);
}

bool ClientToImagePoint(const ViewPlacement& v, ViewPoint& p) {
  // A zero numerator would divide by zero; the view never holds one.
  const int64_t num = v.zoom.numerator > 0 ? v.zoom.numerator : 1;
  const int64_t den = v.zoom.denominator;
  // Rounded down, not toward zero: when zoomed in, the screen pixels just left
  // of or above the picture must not land on its first column or row.
  const auto toPicture = [&](int64_t offset) {
    const int64_t scaled = offset * den;
    return int(scaled >= 0 ? scaled / num : -((-scaled + num - 1) / num));
  };
  p.x = toPicture(int64_t(p.x) + v.scroll.x - v.imageRect.left);
  p.y = toPicture(int64_t(p.y) + v.scroll.y - v.imageRect.top);
  if (!v.hasPicture) return false;
  return p.x >= 0 && p.x < v.pictureWidth && p.y >= 0 && p.y < v.pictureHeight;
}

bool ClientToImagePoint(const CScopeView& view, ViewPoint& p) { return ClientToImagePoint(PlacementOf(view), p); }

bool IsNearLine(const NearLineTest& t) {
  const double dx = t.x2 - t.x1;
  const double dy = t.y2 - t.y1;
  if (std::fabs(dx) < kFlatLine) return std::fabs(t.x - t.x1) <= kNearDistance;
  if (std::fabs(dy) < kFlatLine) return std::fabs(t.y - t.y1) <= kNearDistance;
  // Squared distance from the line: (cross product)^2 / |d|^2.
  const double cross = dx * (t.y - t.y1) - dy * (t.x - t.x1);
  return cross * cross / (dx * dx + dy * dy) <= kNearDistance * kNearDistance;
}

}  // namespace kestrix
