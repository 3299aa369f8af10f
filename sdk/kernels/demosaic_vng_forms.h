// Internal to the gradient (VNG) demosaic: one run of same-kind cells of a row and
// the per-form kernels that compute it.
//
// A row's cells alternate between two kinds, so the kernel splits every raw row into
// its even and odd columns (32-bit samples) and computes the cells of one column
// parity at a time: cell j of a run is pixel x = 2j + parity, and p[dy + 2][dx + 2][j]
// is the raw sample at (x + dx, y + dy). All cells of a run are of one kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu_dispatch.h"

namespace ostrel::vng_detail {

struct VngRun {
  const int32_t* p[5][5];
  // Results by cell j. Red or blue run: `own` the cell's sample, `first` green,
  // `second` the other of red and blue. Green run: `own` green, `first` the colour of
  // the left/right neighbours, `second` that of the upper/lower ones.
  int32_t* own;
  int32_t* first;
  int32_t* second;
  int32_t max;
};

// Each kernel computes whole vectors of cells from j while they fit below `end` and
// answers where it stopped; the plain form does every cell.
struct VngRunForms {
  SimdLevel level;
  size_t (*colour)(const VngRun& run, size_t j, size_t end);
  size_t (*green)(const VngRun& run, size_t j, size_t end);
};

// Not guarded: callers check CpuSupportsSimdLevel.
const VngRunForms& VngRunFormsFor(SimdLevel level);

}  // namespace ostrel::vng_detail
