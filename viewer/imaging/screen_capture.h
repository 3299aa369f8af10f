#pragma once
// Dibs made from what the screen shows and from Qt images. The capture reads the
// screen through Qt; where the desktop does not allow reading it (Wayland) the
// capture answers an empty Dib.

#include "dib.h"

class QImage;
class QWidget;

namespace kestrix {

// The rectangle (screen coordinates, right and bottom exclusive) clipped to the
// virtual desktop; empty for an empty rectangle, one wholly off the desktop, or
// when the screen cannot be read.
Dib GrabScreenRectToDib(const RECT& rect);
// The widget's client area as it shows on the screen, overlapping windows included.
Dib GrabWindowToDib(const QWidget* widget);
// A Dib of the image: 1 bit for one-bit images, 4 for indexed images of at most
// 16 colours, 8 for other indexed images, else 24. Empty for a null image.
Dib DibFromImage(const QImage& image);

}  // namespace kestrix
