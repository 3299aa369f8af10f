#pragma once
// PNG encoding of the pictures put into reports.
#include <QByteArray>
#include <QImage>

#include <span>
#include <vector>

namespace office {

// `image` as a PNG stream: 8-bit grey, RGB or RGBA (RGBA only when the image has an alpha
// channel), with the image's resolution when it has one. Empty for a null image, one too
// large to encode, or when memory runs out.
//
// Pictures dominate a report's time, so the encoder is built for speed: each row takes the
// filter (None, Sub, Up or Paeth) a sampled estimate finds smallest, and zlib deflates with
// its run-length strategy, which on filtered camera pictures is faster than its fastest
// level and gives smaller files. The rows are cut into stripes of about 64 KiB, each
// deflated on its own and joined into one zlib stream: a stripe fits zlib's window, so
// zlib never slides it, and stripes can be deflated side by side.
QByteArray EncodePng(const QImage& image);

// EncodePng of each of `images`, in their order. All their stripes are shared among up to
// `threads` threads (0: as many as the machine has cores), the calling one included; the
// call returns when all are done. The bytes do not depend on the number of threads.
std::vector<QByteArray> EncodePngs(std::span<const QImage> images, unsigned threads = 0);

}  // namespace office
