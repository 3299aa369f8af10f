#pragma once
// Per-pixel samplers under the rotation and the resize, and the exact quarter turns.

#include <cstddef>
#include <cstdint>

#include "dib.h"
#include "dib_palette.h"

namespace kestrix {

// The cubic-convolution kernel with parameter -1.
double CubicWeight(float x) noexcept;

// Samples the source at (x, y) (integer parts x0, y0) into target pixel
// (column, row). Mode 1 bilinear, any other bicubic. Palette sources interpolate
// their entries' colours and take the nearest entry of `palette`. Writes nothing
// for bit counts other than 1, 4, 8 and 24.
void DibSampleScaled(float x, float y, int x0, int y0, size_t column, size_t row, const uint8_t* srcBits,
                     size_t srcHeight, size_t srcWidth, size_t srcStride, uint8_t* dstBits, size_t dstHeight,
                     size_t dstWidth, size_t dstStride, const DibPalette& palette, const Dib& src,
                     int mode) noexcept;

// Samples the source turned by the angle whose cosine and sine are given into
// target pixel (column, row), both pictures centred on each other. Mode 0
// bilinear, any other bicubic. A target pixel whose source position lies outside
// the source keeps its value.
void DibSampleRotated(float cosAngle, float sinAngle, const DibPalette& palette, const Dib& src, size_t column,
                      size_t row, int mode, const uint8_t* srcBits, size_t srcHeight, size_t srcWidth,
                      size_t srcStride, uint8_t* dstBits, size_t dstHeight, size_t dstWidth,
                      size_t dstStride) noexcept;

// Every pixel of a target picture: what DibScale (x = source width / target width
// x column, likewise y) and DibRotate do with the two samplers above.
void DibSampleScaledPicture(const Dib& src, const DibPalette& palette, int mode, uint8_t* dstBits, size_t dstHeight,
                            size_t dstWidth, size_t dstStride) noexcept;
void DibSampleRotatedPicture(const Dib& src, float cosAngle, float sinAngle, const DibPalette& palette, int mode,
                             uint8_t* dstBits, size_t dstHeight, size_t dstWidth, size_t dstStride) noexcept;

// Exact turns of 1-, 4-, 8- and 24-bit images: 1 after replacing the image, 0
// (image unchanged) for an empty image, another bit count or want of memory.
int DibRotate90(Dib& dib) noexcept;   // clockwise
int DibRotate180(Dib& dib) noexcept;
int DibRotate270(Dib& dib) noexcept;  // counter-clockwise

}  // namespace kestrix
