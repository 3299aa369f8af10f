#pragma once
// Zoom arithmetic of a view: the allowed range, the picture point kept under
// the window centre, and the fit percentages. The view applies the answers.

#include "view/view_geometry.h"

namespace kestrix {

inline constexpr ZoomRatio kMinZoom{1, 20};
inline constexpr ZoomRatio kMaxZoom{16, 1};

// Ratios compared by cross products; below 1/20 gives 1/20, above 16/1 gives 16/1.
ZoomRatio ClampZoom(ZoomRatio zoom);
bool ZoomLess(ZoomRatio a, ZoomRatio b);

// The picture point under the window centre at `zoom` (picture pixels), on one axis.
int CentrePicturePoint(int pictureLength, int clientLength, int scroll, ZoomRatio zoom);
// The scroll position that puts picture point `point` in the middle at `zoom`.
int ScrollForCentre(int point, int pictureLength, int clientLength, ZoomRatio zoom);

enum FitMode { kFitWidth = -1, kFitHeight = -2, kFitWindow = -3 };

struct FitInput {
  int pictureWidth = 0;
  int pictureHeight = 0;
  int availableWidth = 0;   // client area without scroll bars
  int availableHeight = 0;
  int verticalBarWidth = 0;     // what a vertical scroll bar takes
  int horizontalBarHeight = 0;  // what a horizontal scroll bar takes
};

// The percentage a fit mode gives, or -1 when the picture has no size. Fit to
// width leaves room for the vertical bar a tall picture will need (and fit to
// height for the horizontal bar).
int FitZoomPercent(const FitInput& in, int mode);

}  // namespace kestrix
