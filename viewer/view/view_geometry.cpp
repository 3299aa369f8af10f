/*
 * Does the view's size and position arithmetic on plain values, without touching a window. A
 * picture size and zoom give the displayed size, ImageRect places that in the client area, and the
 * hit test and selection mapping take the resulting rectangle.
 */
#include "view/view_geometry.h"

#include <algorithm>

#include "foundation/screen_dpi.h"

namespace kestrix {

DisplayedSize DisplayedPictureSize(int pictureWidth, int pictureHeight, ZoomRatio zoom, bool hasPicture) {
  if (!hasPicture) return {};
  return {MulDiv(pictureWidth, zoom.numerator, zoom.denominator),
          MulDiv(pictureHeight, zoom.numerator, zoom.denominator), true};
}

RECT ImageRect(DisplayedSize displayed, int clientWidth, int clientHeight) {
  if (!displayed.hasPicture) return {};
  RECT r;
  // A picture smaller than the window is centred: 150 in 200 gives left 25 and right 175. A larger
  // one starts at 0 and runs past the window edge.
  r.left = displayed.width < clientWidth ? (clientWidth - displayed.width) / 2 : 0;
  r.top = displayed.height < clientHeight ? (clientHeight - displayed.height) / 2 : 0;
  r.right = r.left + displayed.width;
  r.bottom = r.top + displayed.height;
  return r;
}

bool PointInImage(const RECT& imageRect, ViewPoint clientPoint, ViewPoint scroll, int margin) {
  if (imageRect.right <= imageRect.left || imageRect.bottom <= imageRect.top) return false;
  // The rectangle is in scrolled coordinates, so the scroll offset is added to the client point
  // before comparing.
  const int x = clientPoint.x + scroll.x;
  const int y = clientPoint.y + scroll.y;
  // Right and bottom edges are exclusive, as PtInRect has them.
  return x >= imageRect.left - margin && x < imageRect.right + margin && y >= imageRect.top - margin &&
         y < imageRect.bottom + margin;
}

RECT SelectionRect(const PictureRectF& selection, ZoomRatio zoom, const RECT& imageRect) {
  // Rounds to a whole picture pixel before zooming, so edges land on pixel borders: 10.4 at 3/2
  // becomes 10, then 15.
  const auto scale = [&](double v) { return MulDiv(int(v + 0.5), zoom.numerator, zoom.denominator); };
  RECT r;
  r.left = scale(selection.left) + imageRect.left;
  r.right = scale(selection.right) + imageRect.left;
  r.top = scale(selection.top) + imageRect.top;
  r.bottom = scale(selection.bottom) + imageRect.top;
  return r;
}

ViewPoint PanScrollPosition(ViewPoint current, ViewPoint delta, bool hasHorizontalBar, bool hasVerticalBar) {
  // Dragging right or down lowers the scroll position, stopping at 0: 30 with a delta of 50 gives
  // 0. No upper limit is applied here.
  ViewPoint p{std::max(0, current.x - delta.x), std::max(0, current.y - delta.y)};
  if (!hasHorizontalBar) p.x = 0;
  if (!hasVerticalBar) p.y = 0;
  return p;
}

}  // namespace kestrix
