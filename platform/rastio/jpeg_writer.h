// JPEG files written by libjpeg straight from a bitmap's stored rows.
#pragma once

#include "rastio/dib_block.h"

namespace rastio {

// The bitmap as a baseline JPEG of `quality` (1..100), with the settings OpenCV's
// encoder uses (4:2:0, no optimised tables). 24-bit and grey-ramp 8-bit bitmaps are
// read row by row from the bottom, with no top-down copy of the picture; other forms
// go through the OpenCV encoder.
Bytes WriteJpeg(const BITMAPINFOHEADER* dib, int quality);

}  // namespace rastio
