// Internal to the edge-directed demosaic: one run of same-kind cells of a row and the
// per-form kernels of its three steps.
//
// The steps after the green estimate read only the estimate's output (greens, and the
// raw sample every red and blue cell keeps) and the border fill, never each other's
// results: the kernel keeps the estimate's output of five rows split by column parity
// (kernels/demosaic_column_planes.h) and computes each row's cells one parity at a
// time. Cell j of a run is pixel x = 2j + parity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu_dispatch.h"

namespace ostrel::edge_detail {

struct EdgeRun {
  const int32_t* raw[5][5];  // raw[dy + 2][dx + 2][j]: raw sample at (x + dx, y + dy)
  const int32_t* est[3][5][5];  // est[k][dy + 2][dx + 2][j]: sample k after the green estimate
  int32_t* out[3];           // results by output position, cell j at index j
  int32_t own;               // red/blue cells: their position; green cells: left/right colour
  int32_t other;             // red/blue cells: 2 - own; green cells: upper/lower colour
  int32_t max;
  bool wide;                 // 16-bit samples (products need more than single precision)
};

// Each kernel computes whole vectors of cells from j while they fit below `end` and
// answers where it stopped; the plain form does every cell.
struct EdgeRunForms {
  SimdLevel level;
  // Green at red/blue cells from `raw`, into out[1].
  size_t (*green_estimate)(const EdgeRun& run, size_t j, size_t end);
  // Red and blue at green cells from `est`: out[1], out[own], out[other].
  size_t (*green_cells)(const EdgeRun& run, size_t j, size_t end);
  // The other colour at red/blue cells from `est`: out[own], out[1], out[other].
  size_t (*colour_cells)(const EdgeRun& run, size_t j, size_t end);
};

// Not guarded: callers check CpuSupportsSimdLevel.
const EdgeRunForms& EdgeRunFormsFor(SimdLevel level);

}  // namespace ostrel::edge_detail
