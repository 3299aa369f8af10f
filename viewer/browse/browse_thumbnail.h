#pragma once
// Thumbnails of the folder browser: the size a picture gets in its box, the 24-bit
// scaler (bilinear when enlarging, exact area averaging when shrinking) and the
// thumbnail of any picture form. Pure functions, safe on any thread.
#include <cstdint>

#include "browse_list.h"
#include "imaging/dib.h"

namespace kestrix::browse {

struct ThumbnailSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const ThumbnailSize&) const = default;
};

// A picture of w x h in a box of bw x bh: its own size when it fits; else as wide as
// the box when it is at least as wide in proportion (w / h >= bw / bh), else as high,
// the other side scaled and truncated; never below 1.
ThumbnailSize FitThumbnail(int64_t w, int64_t h, int bw, int bh);

// Scales 24-bit rows (stored order, each padded to 4 bytes) of sw x sh into dw x dh,
// each channel alone. When dw >= sw or dh >= sh: bilinear at (x sw / dw, y sh / dh)
// without half-pixel offset, neighbours past the edge clamped to it. Otherwise every
// destination pixel averages the source area it covers exactly, boundary pixels
// split by their overlap. Values add 0.5, are truncated and kept within 255.
void ScaleRows24(const uint8_t* src, int sw, int sh, size_t srcStride, uint8_t* dst, int dw, int dh,
                 size_t dstStride);

// The thumbnail of `picture` at `size`: a 24-bit picture that shrinks through
// ScaleRows24, every other form (1, 4, 8, 24 and 32 bits) by nearest-neighbour
// sampling after palette expansion. Deep pictures are reduced to 24 bits first by
// the caller. Empty for other forms or want of memory.
Thumbnail MakeThumbnail(const Dib& picture, ThumbnailSize size);

}  // namespace kestrix::browse
