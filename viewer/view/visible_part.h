#pragma once
// Which part of the picture a paint draws and where: at high zooms only the
// visible part, snapped outward to whole zoom periods with a margin of at least
// 128 source pixels so that small scrolls reuse the scaled copy.

#include "imaging/dib.h"
#include "view/view_geometry.h"

namespace kestrix {

struct VisiblePart {
  RECT destination;  // picture-area coordinates (add the picture rectangle's top-left)
  RECT source;       // picture pixels, y counted from the top
  RECT sourceBottomUp;  // the same rows counted from the bottom, as stored
};

// `displayed` is the picture's size on screen (W' x H'), `pictureWidth` x
// `pictureHeight` its size in picture pixels (a x b).
VisiblePart ComputeVisiblePart(int displayedWidth, int displayedHeight, int pictureWidth, int pictureHeight,
                               ZoomRatio zoom, int clientWidth, int clientHeight, ViewPoint scroll);

}  // namespace kestrix
