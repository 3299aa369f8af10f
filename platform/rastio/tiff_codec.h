// TIFF through libtiff: 1/4/8-bit palette and grey, 8- and 16-bit RGB, with the
// measurement block in a private tag. Forms libtiff's strip reader does not cover
// (tiles, planes, other colour models) are decoded through OpenCV.
#pragma once

#include "rastio/dib_block.h"

#include <optional>

namespace rastio {

bool LooksLikeTiff(ByteView file);

struct TiffPicture {
  DibPtr dib;
  std::optional<Bytes> block;
};
// `significantBits` gives 16-bit files their deep form (0: 48 bits).
TiffPicture ReadTiff(ByteView file, int significantBits, bool wantBlock);

enum class TiffCompression : uint8_t { None = 0, Lzw = 1, Deflate = 2 };
// Deep pictures carry their significant bits in the file's XMP packet. Compressed
// pictures of many strips are encoded by up to `threads` threads (0: one per usable
// processor, at most 8); the bytes are the same for any number.
Bytes WriteTiff(const BITMAPINFOHEADER* dib, TiffCompression compression, ByteView block, unsigned threads = 0);

}  // namespace rastio
