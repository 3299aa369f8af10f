// Focus measure: the variance of the grey values inside a rectangle of a caller's
// image. A sharper image has more contrast between neighbouring pixels and so a
// larger variance; callers compare the values of successive frames.
#pragma once

#include <cstdint>

namespace ostrel {

// Image of 8, 16, 24, 32, 30, 33, 36, 42, 48 or 64 bits per pixel, rows stored top
// first from the start of `data`; the rectangle is rows y..y+h-1, columns x..x+w-1.
// 8-bit colour pixels (B, G, R[, A]) take the grey tables; 16-bit colour pixels
// G x 0.587 + R x 0.299 + B x 0.114 truncated; 16-bit samples are not scaled.
// Rows: 8 and 24 bits padded to 4 bytes, 16 and 30..48 bits to an even number of
// samples, 32 and 64 bits unpadded. Answers -1.0 for a null image, w or h below 2, a
// rectangle reaching past the image, or another bit count; reads nothing then.
double CalcClarityFactor(const void* data, uint32_t bits, uint32_t width, uint32_t height,
                         uint32_t x, uint32_t y, uint32_t w, uint32_t h);
// The 16-bit formats: samplesPerPixel 1, 3 (B, G, R) or 4 (B, G, R, A).
double CalcClarityFactor16(const uint16_t* data, uint32_t samplesPerPixel, uint32_t width,
                           uint32_t height, uint32_t x, uint32_t y, uint32_t w, uint32_t h);

}  // namespace ostrel
