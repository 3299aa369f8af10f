#include "kernels/colour_matrix_rows.h"

#include <algorithm>
#include <cstdlib>

#include "kernels/demosaic_bilinear.h"

namespace ostrel {
namespace {

// Sums in 64 bits: stored matrices may hold any coefficient. Channels, order and the
// presence of a table are fixed per instantiation, so the pixel loop has no branches
// but the clamps.
template <typename In, typename Out, int C, bool Bgr, bool Table>
void MatrixPlainRun(const MatrixRun<In, Out>& a) {
  constexpr int kRed = Bgr ? 2 : 0;
  constexpr int kBlue = Bgr ? 0 : 2;
  constexpr int kPosition[3] = {kRed, 1, kBlue};
  const int64_t top = a.top;
  const In* s = a.src;
  Out* d = a.dst;
  for (int32_t i = 0; i < a.pixels; ++i, s += C, d += C) {
    const int64_t r = std::min<int64_t>(s[kRed], top);
    const int64_t g = std::min<int64_t>(s[1], top);
    const int64_t b = std::min<int64_t>(s[kBlue], top);
    // All three read before any is written: dst may be src.
    int64_t v[3];
    for (int k = 0; k < 3; ++k) {
      const int64_t sum = (int64_t{a.q[3 * k]} * r + int64_t{a.q[3 * k + 1]} * g + int64_t{a.q[3 * k + 2]} * b) >> 14;
      v[k] = std::clamp<int64_t>(sum, 0, top);
    }
    for (int k = 0; k < 3; ++k) {
      if constexpr (Table) d[kPosition[k]] = a.table[v[k]];
      else d[kPosition[k]] = static_cast<Out>(v[k]);
    }
  }
}

template <typename In, typename Out, int C>
void MatrixPlainOfOrder(const MatrixRun<In, Out>& a) {
  const bool table = a.table != nullptr;
  if (a.bgr) table ? MatrixPlainRun<In, Out, C, true, true>(a) : MatrixPlainRun<In, Out, C, true, false>(a);
  else table ? MatrixPlainRun<In, Out, C, false, true>(a) : MatrixPlainRun<In, Out, C, false, false>(a);
}

template <typename In, typename Out>
void MatrixPlain(const MatrixRun<In, Out>& a) {
  if (a.pixels <= 0) return;
  if (a.channels == 4) MatrixPlainOfOrder<In, Out, 4>(a);
  else MatrixPlainOfOrder<In, Out, 3>(a);
}

// The definition itself: the plain demosaic row into 16-bit pixels, a chunk at a time,
// then the plain matrix over them. The rows are passed from two pixels before the
// chunk, so the demosaic sees the chunk at x = 2 with the column parity of the row.
void BilinearMatrixPlain(const BilinearMatrixRow& a) {
  constexpr int32_t kChunk = 64;
  uint16_t pixels[3 * (kChunk + 2)];
  const BilinearRowForms& demosaic = BilinearRowFormsFor(SimdLevel::kPlain);
  for (int32_t x = a.x_begin; x < a.x_end; x += kChunk) {
    const int32_t n = std::min(kChunk, a.x_end - x);
    const size_t from = size_t(x - 2);
    demosaic.row16(a.up + from, a.mid + from, a.down + from, pixels, 2, 2 + n, a.first_green, a.own, 3);
    MatrixRun<uint16_t, uint8_t> run;
    run.src = pixels + 6;
    run.dst = a.dst + size_t(x) * 3;
    run.pixels = n;
    run.bgr = a.bgr;
    run.q = a.q;
    run.top = a.top;
    run.table = a.table;
    MatrixPlain(run);
  }
}

const MatrixRunForms kMatrixRunPlain = {SimdLevel::kPlain, MatrixPlain<uint16_t, uint8_t>,
                                        MatrixPlain<uint16_t, uint16_t>, MatrixPlain<uint8_t, uint8_t>,
                                        BilinearMatrixPlain};

}  // namespace

bool MatrixFitsInt32(const int32_t* q, uint32_t top) {
  if (top == 0) return true;
  // sum x top <= 2^31 - 1 without forming the product, which could pass 64 bits.
  const uint64_t limit = ((uint64_t{1} << 31) - 1) / top;
  for (int k = 0; k < 3; ++k) {
    uint64_t sum = 0;
    for (int j = 0; j < 3; ++j) sum += static_cast<uint64_t>(std::llabs(int64_t{q[3 * k + j]}));
    if (sum > limit) return false;
  }
  return true;
}

// The vector forms, compiled for their instruction sets in their own file.
extern const MatrixRunForms kMatrixRun128;
extern const MatrixRunForms kMatrixRun256;

const MatrixRunForms& MatrixRunFormsFor(SimdLevel level) {
  return FormsOfLevel(level, kMatrixRunPlain, kMatrixRun128, kMatrixRun256);
}

void MatrixLutRun(const MatrixRun<uint16_t, uint8_t>& run) {
  MatrixRunFormsFor(ActiveSimdLevel()).wide_to_narrow(run);
}
void MatrixLutRun(const MatrixRun<uint16_t, uint16_t>& run) {
  MatrixRunFormsFor(ActiveSimdLevel()).wide(run);
}
void MatrixLutRun(const MatrixRun<uint8_t, uint8_t>& run) {
  MatrixRunFormsFor(ActiveSimdLevel()).narrow(run);
}
void BilinearMatrixLutRow(const BilinearMatrixRow& row) { MatrixRunFormsFor(ActiveSimdLevel()).bilinear_row(row); }

}  // namespace ostrel
