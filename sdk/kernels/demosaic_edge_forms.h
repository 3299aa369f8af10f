// Internal to the edge-directed demosaic: one run of same-kind cells of a row and the
// per-form kernels of its three steps.
//
// The steps after the green estimate read only the estimate's output (greens, and the
// raw sample every cell keeps) and the border fill, never each other's results: the
// kernel keeps the raw rows and the estimate's greens of five rows split by column
// parity (kernels/demosaic_column_planes.h) and computes each row's cells one parity at
// a time. Cell j of a run is pixel x = 2j + parity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu_dispatch.h"

namespace ostrel::edge_detail {

// Cells S: 16-bit for 8-bit frames (every intermediate stays within 16 bits but the
// green-guided products, which the kernels widen), 32-bit for 16-bit frames.
template <typename S>
struct EdgeRun {
  const S* raw[5][5];      // raw[dy + 2][dx + 2][j]: raw sample at (x + dx, y + dy)
  // est[k][dy + 2][dx + 2][j]: sample k after the green estimate, where the cells read
  // it (their own colour, the green of red and blue cells); never read elsewhere.
  const S* est[3][5][5];
  S* out[3];               // results by output position, cell j at index j
  int32_t own;             // red/blue cells: their position; green cells: left/right colour
  int32_t other;           // red/blue cells: 2 - own; green cells: upper/lower colour
  int32_t max;
};

// Each kernel computes whole vectors of cells from j while they fit below `end` and
// answers where it stopped; the plain form does every cell.
template <typename S>
struct EdgeSteps {
  // Green at red/blue cells from `raw`, into out[1].
  size_t (*green_estimate)(const EdgeRun<S>& run, size_t j, size_t end);
  // Red and blue at green cells from `est`: out[own], out[other] (their green is their
  // raw sample).
  size_t (*green_cells)(const EdgeRun<S>& run, size_t j, size_t end);
  // The other colour at red/blue cells from `est`: out[other] (their own colour and
  // green are in `est`).
  size_t (*colour_cells)(const EdgeRun<S>& run, size_t j, size_t end);
};

struct EdgeRunForms {
  SimdLevel level;
  EdgeSteps<int16_t> narrow;  // 8-bit frames
  EdgeSteps<int32_t> wide;    // 16-bit frames

  template <typename S>
  const EdgeSteps<S>& Steps() const {
    if constexpr (sizeof(S) == 2) return narrow; else return wide;
  }
};

// Not guarded: callers check CpuSupportsSimdLevel.
const EdgeRunForms& EdgeRunFormsFor(SimdLevel level);

}  // namespace ostrel::edge_detail
