// DNG and camera raw files: read through LibRaw (demosaiced to a 48-bit bitmap),
// DNG written through libtiff as a linear (already demosaiced) DNG.
#pragma once

#include "rastio/dib_block.h"

namespace rastio {

DibPtr ReadWithLibRaw(ByteView file);

// A linear DNG of a 24-bit, 32-bit, grey or deep bitmap, 16 bits per sample; deep
// samples are scaled to the full range.
Bytes WriteLinearDng(const BITMAPINFOHEADER* dib);

}  // namespace rastio
