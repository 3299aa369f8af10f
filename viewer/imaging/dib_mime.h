// The one form in which pictures travel through the clipboard and drag and drop:
// "image/bmp", a bitmap file (the 14-byte file header, then the packed bitmap), plus
// an image for programs that read only that.
#pragma once

#include <QByteArray>

#include "imaging/dib.h"

class QMimeData;

namespace kestrix {

inline constexpr qsizetype kBmpFileHeaderSize = 14;

// A new mime record of the picture (the caller owns it). A picture whose file would
// not fit the header's 32-bit size is offered as an image only.
QMimeData* DibToClipboardMime(const Dib& dib);

// The packed bitmap of the record's "image/bmp" data; empty when there is none.
QByteArray ClipboardPackedDib(const QMimeData* data);
// A packed bitmap as pasted: positive width and non-zero height required; top-down
// rows come the right way up and every form arrives as 24 bits. Empty when refused.
Dib DibFromClipboardBlock(const QByteArray& packed);

}  // namespace kestrix
