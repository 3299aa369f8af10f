// Colour matrix then output table over a run of pixels: the colour stage's per-pixel
// work, in a plain form and 128-bit (SSSE3) and 256-bit (AVX2) forms that write
// identical samples.
#pragma once

#include <cstdint>

#include "kernels/cpu_dispatch.h"

namespace ostrel {

// One run of pixels. Per pixel, with R, G, B the input samples limited to `top`:
//   v_k = clamp((q[3k] R + q[3k+1] G + q[3k+2] B) >> 14, 0, top)   (64-bit, arithmetic shift)
// for k = 0 (red), 1 (green), 2 (blue), and the output sample of colour k is
// table[v_k], or Out(v_k) without a table. Inputs are limited because the colour
// tables the matrix comes from hold products for samples up to top only.
template <typename In, typename Out>
struct MatrixRun {
  const In* src = nullptr;     // pixels of `channels` samples
  Out* dst = nullptr;          // same layout; may be src itself when In and Out agree
  int32_t pixels = 0;
  int32_t channels = 3;        // 3 or 4; the fourth sample of dst is never written
  bool bgr = true;             // red at sample 2 and blue at 0 (else red 0, blue 2); green 1
  const int32_t* q = nullptr;  // 3 x 3 coefficients in 2^-14 units, row k gives colour k
  uint32_t top = 255;          // 2^bits - 1: 8..16 bits for 16-bit input, at most 255 for 8-bit
  const Out* table = nullptr;  // top + 1 entries indexed by v_k; null: v_k itself
};

// Runs the form of ActiveSimdLevel().
void MatrixLutRun(const MatrixRun<uint16_t, uint8_t>& run);
void MatrixLutRun(const MatrixRun<uint16_t, uint16_t>& run);
void MatrixLutRun(const MatrixRun<uint8_t, uint8_t>& run);

// Whether every row's sum of products stays within 32 bits for inputs up to `top`:
// (|q[3k]| + |q[3k+1]| + |q[3k+2]|) x top < 2^31. The vector forms compute in 32-bit
// lanes only then; other runs go through the plain form whole.
bool MatrixFitsInt32(const int32_t* q, uint32_t top);

// The inner pixels of one bilinear-demosaiced row of 16-bit samples going straight
// through the matrix and the table into three-sample 8-bit pixels, as the bilinear
// demosaic's inner row (demosaic_bilinear.h) followed by a MatrixRun over its pixels
// would write them, without the 16-bit pixels in between: the demosaic's colour
// planes meet the matrix where they are made, so they are neither interleaved into
// pixels nor split again. Output pixels [x_begin, x_end) of the row at dst (pixel 0 at
// dst) from raw rows up, mid, down; x_begin and x_end are even (the demosaic works in
// pairs of cells), x_begin at least 2 and x_end at most the row's width - 1.
struct BilinearMatrixRow {
  const uint16_t* up = nullptr;
  const uint16_t* mid = nullptr;
  const uint16_t* down = nullptr;
  uint8_t* dst = nullptr;
  int32_t x_begin = 0;
  int32_t x_end = 0;
  bool first_green = false;    // the cell at even x is green
  int32_t own = 0;             // output position (0 or 2) of the row's red or blue cells
  bool bgr = true;
  const int32_t* q = nullptr;  // as in MatrixRun
  uint32_t top = 255;
  const uint8_t* table = nullptr;  // top + 1 entries
  // The largest sample the raw rows may hold: at most 2^14 - 1, sums of four samples
  // fit 16 bits and the vector form adds them as they are.
  uint32_t sample_top = 0xFFFF;
};

// Runs the form of ActiveSimdLevel().
void BilinearMatrixLutRow(const BilinearMatrixRow& row);

// The entry points of one level. The vector forms run whole blocks of pixels and
// leave the rest of the run to the plain form.
struct MatrixRunForms {
  SimdLevel level;
  void (*wide_to_narrow)(const MatrixRun<uint16_t, uint8_t>&);
  void (*wide)(const MatrixRun<uint16_t, uint16_t>&);
  void (*narrow)(const MatrixRun<uint8_t, uint8_t>&);
  void (*bilinear_row)(const BilinearMatrixRow&);
};

// Not guarded: callers check CpuSupportsSimdLevel.
const MatrixRunForms& MatrixRunFormsFor(SimdLevel level);

}  // namespace ostrel
