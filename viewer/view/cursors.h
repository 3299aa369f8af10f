#pragma once
// The cursors of the image view: the system shapes for handles, selection and
// reticles, and the view's own images for panning, counting, splitting, the
// pipette and the calibration line's body.

#include <QCursor>

namespace kestrix {

enum class ViewCursor {
  kArrow,
  kSizeAll,   // inside a rectangle (move)
  kSizeNWSE,  // handles 1 and 5, calibration end points
  kSizeNS,    // handles 2 and 6
  kSizeNESW,  // handles 3 and 7
  kSizeWE,    // handles 4 and 8
  kCross,     // image select, reticles
  kTrack,     // track mode
  kPan,       // while panning
  kLineMove,  // the calibration line's body
  kCountMark,
  kCountErase,
  kSplitPen,
  kPipette,
};

// The cursor of a rectangle's hit code (0..8); kArrow for -1.
ViewCursor CursorForHitCode(int hit);

// The cursor itself; an image of our own that cannot be read falls back to a
// system shape.
QCursor MakeViewCursor(ViewCursor id);

// Our own cursor images: the resource and the hot spot at 32 x 32.
struct ViewCursorImage {
  ViewCursor id;
  const char* resource;
  int hotX, hotY;
};
const ViewCursorImage* ViewCursorImageOf(ViewCursor id);

}  // namespace kestrix
