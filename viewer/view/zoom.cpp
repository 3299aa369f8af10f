/*
 * Integer zoom arithmetic on ratios, one axis at a time for scrolling. CentrePicturePoint and
 * ScrollForCentre are a pair: take the point at the old zoom, then pass it with the new zoom to
 * get the scroll position that keeps it centred.
 */
#include "view/zoom.h"

#include <algorithm>

#include "foundation/screen_dpi.h"

namespace kestrix {

bool ZoomLess(ZoomRatio a, ZoomRatio b) {
  // The products are widened to 64 bits so they cannot overflow; the ordering holds for positive
  // denominators.
  return int64_t(a.numerator) * b.denominator < int64_t(b.numerator) * a.denominator;
}

ZoomRatio ClampZoom(ZoomRatio zoom) {
  if (ZoomLess(zoom, kMinZoom)) return kMinZoom;
  if (ZoomLess(kMaxZoom, zoom)) return kMaxZoom;
  return zoom;
}

int CentrePicturePoint(int pictureLength, int clientLength, int scroll, ZoomRatio zoom) {
  const int displayed = MulDiv(pictureLength, zoom.numerator, zoom.denominator);
  // Rounded to a whole picture pixel, so a round trip through ScrollForCentre can shift slightly.
  if (clientLength < displayed) return MulDiv(scroll + clientLength / 2, zoom.denominator, zoom.numerator);
  return pictureLength / 2;
}

int ScrollForCentre(int point, int pictureLength, int clientLength, ZoomRatio zoom) {
  const int displayed = MulDiv(pictureLength, zoom.numerator, zoom.denominator);
  if (clientLength < displayed) return std::max(0, MulDiv(point, zoom.numerator, zoom.denominator) - clientLength / 2);
  return 0;
}

int FitZoomPercent(const FitInput& in, int mode) {
  if (in.pictureWidth <= 0 || in.pictureHeight <= 0) return -1;
  const float fx = float(in.availableWidth) / float(in.pictureWidth);
  const float fy = float(in.availableHeight) / float(in.pictureHeight);
  int p = 0;
  switch (mode) {
    case kFitWidth:
      p = int(fx * 100);
      // Truncated, not rounded, so the percentage does not exceed the exact fit.
      if (MulDiv(in.pictureHeight, p, 100) > in.availableHeight) {
        // A 400 x 1000 picture in 800 x 600 would be 2000 high at 200 %, so with a 17-pixel bar
        // the width becomes 783 and the result 195.
        p = int(float(in.availableWidth - in.verticalBarWidth) / float(in.pictureWidth) * 100);
      }
      break;
    case kFitHeight:
      p = int(fy * 100);
      if (MulDiv(in.pictureWidth, p, 100) > in.availableWidth) {
        p = int(float(in.availableHeight - in.horizontalBarHeight) / float(in.pictureHeight) * 100);
      }
      break;
    // Modes other than width and height take the tighter axis, so both sides fit.
    default: p = int(std::min(fx, fy) * 100); break;
  }
  return p;
}

}  // namespace kestrix
