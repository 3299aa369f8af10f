#pragma once
// Geometry of a Dib: mirrors, rotation by any angle, resize, crop and region copy.

#include <cstdint>

#include "dib.h"

namespace kestrix {

// Mirrors every row left to right in place; 1, 4, 8, 24, 32 and deep, else false.
bool DibFlipHorizontal(Dib& dib) noexcept;
// Reverses the row order in place; any bit count.
bool DibFlipVertical(Dib& dib) noexcept;
// Turns the image clockwise by `angle` degrees (1, 4, 8, 24 bits). Mode 0 samples
// bilinearly, any other bicubically; exact quarter turns are used near 90, 180
// and 270. False (unchanged) for a whole turn, a refused bit count or on failure.
bool DibRotate(Dib& dib, float angle, int mode) noexcept;
// Resamples to the new size: 24-bit and deep images through pixwork, palette
// images (and 24-bit ones pixwork refuses) through the sampler. False (unchanged)
// for the same size, a zero size, a refused bit count or on failure.
bool DibScale(Dib& dib, unsigned newWidth, unsigned newHeight, int mode) noexcept;
// Replaces the image by `rect` (image coordinates, y from the top, right and
// bottom inclusive); 1, 4, 8, 24 and deep. False (unchanged) for 32 bits, a
// rectangle that is empty or not inside the image, or on failure.
bool DibCrop(Dib& dib, const RECT& rect) noexcept;
// New image of the region (y from the top); 1, 4, 8, 24 bits. Empty for other
// bit counts, a region that is empty or not inside the image, or on failure.
Dib DibCopyRegion(const Dib& dib, int32_t left, int32_t top, int32_t width, int32_t height) noexcept;

}  // namespace kestrix
