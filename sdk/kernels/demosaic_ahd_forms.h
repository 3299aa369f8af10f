// Internal to the homogeneity-directed demosaic: the vector step of its median
// refinement and the per-form kernels of that step.
//
// The refinement runs left to right along a row, each pixel reading its left
// neighbour's refined samples; every other neighbour it reads was settled before the
// row started (the row above is refined, this row's right neighbour and the row below
// are not yet). So a row is done in two steps: a vector step that sorts, for every
// pixel at once, the colour differences of the settled neighbours, and a plain pass
// that places the left neighbour's difference among them. Differences are a pixel's
// sample 2 or 0 minus its green, one array per row, indexed by x.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu_dispatch.h"

namespace ostrel::ahd_detail {

// The settled neighbours' differences of one sample (2 or 0) and where their sorted
// values go, per pixel x.
struct MedianPlane {
  const int32_t* up;    // row y - 1, refined
  const int32_t* mid;   // row y, not yet refined (x + 1 is read)
  const int32_t* down;  // row y + 1, not yet refined
  // The 3rd, 4th and 5th smallest of the seven settled 3 x 3 neighbours (all but the
  // left one): the 8-neighbour median bounds.
  int32_t* low;
  int32_t* middle;
  int32_t* high;
  // The sorted three of the settled 4-neighbours (up, right, down).
  int32_t* cross_low;
  int32_t* cross_middle;
  int32_t* cross_high;
};

struct MedianRow {
  MedianPlane plane[2];  // differences of sample 2, then of sample 0
};

// The kernel computes whole vectors of pixels from x while they fit below `end` and
// answers where it stopped; the plain form does every pixel.
struct AhdRowForms {
  SimdLevel level;
  size_t (*median_bounds)(const MedianRow& row, size_t x, size_t end);
};

// Not guarded: callers check CpuSupportsSimdLevel.
const AhdRowForms& AhdRowFormsFor(SimdLevel level);

}  // namespace ostrel::ahd_detail
