#pragma once
// The plain forms of the kernels that have faster forms: every pixel computed the
// simple way. Tests compare the fast forms with these on the same inputs.

#include "dib.h"
#include "filter_kernel.h"

namespace kestrix::reference {

// Flat erosion (dilate false) or dilation of an 8- or 24-bit image.
int FlatMorphology(Dib& dib, const KernelPoint* points, int count, int passes, bool dilate) noexcept;
int Convolve(Dib& dib, const FilterKernel& kernel, int passes, int strength) noexcept;
int RankFilter(Dib& dib, int window, int passes, int rank) noexcept;
int Distance(Dib& dib, int percent) noexcept;

}  // namespace kestrix::reference
