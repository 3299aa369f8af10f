#pragma once
// A vector picture from the clipboard or a drop (SVG, the form that stands for a
// metafile here) as a 24-bit Dib, drawn at its physical size on this screen.
#include <QByteArray>

#include "imaging/dib.h"

namespace kestrix {

// Sizes in physical units (mm, cm, in, pt, pc) become trunc(mm / 25.4 × DPI + 0.5)
// pixels with the given dots per inch; sizes in pixels (or without a unit) are used
// as they are, and a picture without a size takes its view box. The picture is drawn
// on white. Empty for a picture that does not parse, a size of zero, or one beyond
// the image memory budget.
Dib DibFromVectorPicture(const QByteArray& svg, double dpiX, double dpiY);
// The same with the screen's DPI.
Dib DibFromVectorPicture(const QByteArray& svg);

}  // namespace kestrix
