#pragma once
// Neighbourhood filters on 8-bit grey and 24-bit Dibs, in place: convolution by a
// kernel record, Sobel and Roberts edges, the rank filter and the dispatchers of
// the "Edge" and "Enhance" pages. They answer 1 for success, 0 for failure.

#include "dib.h"
#include "filter_kernel.h"

namespace kestrix {

// Applies `kernel` `passes` times; `strength` in tenths blends the result with the
// pixel (10: the full result). Refuses (0, unchanged) an empty image and a kernel
// whose box, anchor, count or points are not consistent. Other bit counts than 8
// and 24 are left unchanged (1).
int DibConvolve(Dib& dib, const FilterKernel& kernel, int passes, int strength) noexcept;
// Gradient magnitudes. Pictures narrower or lower than 3 (Sobel) or 2 (Roberts)
// pixels are left unchanged.
int DibEdgeSobel(Dib& dib) noexcept;
int DibEdgeRoberts(Dib& dib) noexcept;
// Ranks each channel's window values (odd window 1..255) and keeps the one at
// `rank` percent (0..100; 50 the median).
int DibRankFilter(Dib& dib, int window, int passes, int rank) noexcept;
// Ascending order of unsigned bytes: -1, 0 or 1.
int CompareBytes(const void* a, const void* b) noexcept;

// The "Edge" page: kind 0 Sobel, 1 Roberts, 2 sculpt, 3 Laplace, 4 variance (0),
// 5 horizontal, 6 vertical; size index 0..2 for 3x3, 5x5, 7x7.
int DibEdgeDetect(Dib& dib, int sizeIndex, int passes, int strength, int kind) noexcept;
// The "Enhance" page: kind 0 low pass, 1 high pass, 2 Gauss, 3 high Gauss,
// 4 equalization (by `local` and `selection`), 5 sharpness, 6 flatten (0),
// 7 median, 8 rank.
int DibEnhance(Dib& dib, int sizeIndex, int passes, int strength, int windowSize, int rank, int kind, int local,
               int selection) noexcept;

}  // namespace kestrix
