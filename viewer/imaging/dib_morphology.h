#pragma once
// Mathematical morphology on 8-bit grey and 24-bit Dibs with point-list
// structuring elements, and for grey images a gradient, a distance map and a
// thinning to skeletons. In place; 1 for success, 0 for failure.

#include <cstdint>

#include "dib.h"
#include "filter_kernel.h"

namespace kestrix {

// Each pass reads a snapshot of the previous one. A point counts where it lands
// inside the image; a channel whose result equals the start value (0 for the
// dilation maximum, 255 for the erosion minimum) keeps its value. Grey forms take
// 8-bit images, colour forms 24-bit ones (0 otherwise).
int DibErodeGrey(Dib& dib, const KernelPoint* points, int count, int passes) noexcept;
int DibDilateGrey(Dib& dib, const KernelPoint* points, int count, int passes) noexcept;
int DibErodeColor(Dib& dib, const KernelPoint* points, int count, int passes) noexcept;
int DibDilateColor(Dib& dib, const KernelPoint* points, int count, int passes) noexcept;
// Erosion then dilation (open) or dilation then erosion (close), `passes` each.
int DibOpenGrey(Dib& dib, const FilterKernel& element, int passes) noexcept;
int DibCloseGrey(Dib& dib, const FilterKernel& element, int passes) noexcept;
int DibOpenColor(Dib& dib, const FilterKernel& element, int passes) noexcept;
int DibCloseColor(Dib& dib, const FilterKernel& element, int passes) noexcept;
// Weighted forms on 8-bit images: the low byte of each weight added (dilation,
// at the mirrored point) or subtracted (erosion), wrapping at 8 bits.
int DibDilateWeighted(Dib& dib, const KernelPoint* points, const int32_t* weights, int count) noexcept;
int DibErodeWeighted(Dib& dib, const KernelPoint* points, const int32_t* weights, int count) noexcept;
// `dib` becomes max(0, dib - other) byte by byte; both of the same form and size.
int DibSubtract(Dib& dib, const Dib& other) noexcept;
// Weighted dilation minus weighted erosion (8-bit).
int DibGradient(Dib& dib, const FilterKernel& element) noexcept;
// 255 above percent x 255 / 100, else 0 (8-bit).
int DibThreshold(Dib& dib, int percent) noexcept;
// Ten times the distance of each bright pixel to the background (8-bit).
int DibDistance(Dib& dib, int percent) noexcept;
// One-pixel skeletons of the bright regions (8-bit).
int DibThin(Dib& dib, int percent) noexcept;
// 255 minus every byte of the pixel rows (8-bit).
int DibInvertBytes(Dib& dib) noexcept;
// The "Morphological" page: kinds 0 erode, 1 dilate, 2 open, 3 close (element
// index 0..6), 4 top hat, 5 well (size index 0..2, by convolution), 6 gradient,
// 7 distance, 8 thinning, 9 watershed (grey only; watershed changes nothing).
int DibMorphology(Dib& dib, int bitCount, int passes, int strength, int elementIndex, int sizeIndex, int kind,
                  int threshold) noexcept;

}  // namespace kestrix
