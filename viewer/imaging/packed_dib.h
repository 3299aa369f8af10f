#pragma once
// A packed bitmap as the clipboard and drops carry it (info header, colour table or
// bit-field masks, pixels) made into a 24-bit Dib.

#include "imaging/dib.h"

#include <cstddef>
#include <cstdint>

namespace kestrix {

// Any form Rastio's bitmap reader takes (palettes, bit fields, RLE, 16/32 bits): a new
// 24-bit Dib of the same size, or empty.
Dib DibFromPackedDib(const uint8_t* data, size_t size);

}  // namespace kestrix
