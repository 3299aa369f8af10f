#pragma once
// PNG encoding of the pictures put into reports.
#include <QByteArray>
#include <QImage>

namespace office {

// `image` as a PNG stream: 8-bit grey, RGB or RGBA (RGBA only when the image has an alpha
// channel), every row with the Sub filter, deflated at zlib's fastest level, with the
// image's resolution when it has one. Empty for a null image or one too large to encode.
// Pictures dominate a report's time, and a general-purpose writer's per-row filter search
// costs more than the smaller file saves here.
QByteArray EncodePng(const QImage& image);

}  // namespace office
