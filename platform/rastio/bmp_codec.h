// Our own BMP reader and writer: palettes kept exactly, 1-bit files stay 1-bit.
#pragma once

#include "rastio/dib_block.h"

namespace rastio {

// True when the bytes start like a BMP file ("BM").
bool LooksLikeBmp(ByteView file);

// Reads BI_RGB 1/4/8/16/24/32 and BI_BITFIELDS 16/32 itself, RLE through OpenCV;
// 16- and 32-bit files become 24-bit bitmaps, top-down files bottom-up ones.
DibPtr ReadBmp(ByteView file);

// The file form of a 1-, 4-, 8- or 24-bit bitmap: 14-byte file header (file size and
// pixel offset counting the bitmap part only), a 40-byte header, the full colour table
// and the rows. Other forms are converted first (32 and deep to 24).
Bytes WriteBmp(const BITMAPINFOHEADER* dib);

// A 24-bit copy of a 32-bit or deep bitmap (deep samples shifted to 8 bits), or null
// when `dib` already has a form every writer takes (1, 4, 8, 24).
DibPtr To24BitIfNeeded(const BITMAPINFOHEADER* dib);

}  // namespace rastio
