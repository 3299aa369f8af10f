// Internal to the demosaics that compute a row's cells one column parity at a time:
// rows split into their even and odd columns, kept in a ring of the last few rows, and
// the interleaving of a row's results back into output pixels. Cells are 32-bit; a
// kernel whose 8-bit frames stay within 16 bits keeps them in 16-bit cells, twice as
// many to a vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/log/trace_log.h"
#include "kernels/cpu_dispatch.h"
#include "kernels/demosaic_args.h"

namespace ostrel::demosaic_detail {

// Splits pairs of 8-bit samples into 16-bit cells of the even and odd columns, 16
// pairs at a time (AVX2), and answers how many pairs it did. Not guarded: callers
// check the processor.
size_t SplitBytes256(const uint8_t* samples, int16_t* even, int16_t* odd, size_t pairs);

// At least `rowsKept` rows of `planesPerRow` planes of cells S, each split by column
// parity; cell j of parity p is column 2j + p. Row r occupies ring slot r mod the ring's
// size, a power of two, so that finding a row takes a mask where a division cost the
// kernels more than their narrower rows' cells. Each plane has a spare cell before it,
// so Shifted() never points before the storage.
template <typename S>
class ColumnPlanesOf {
 public:
  ColumnPlanesOf(int32_t width, int32_t rowsKept, int32_t planesPerRow)
      : half_(size_t(width + 1) / 2),
        mask_(RingSize(rowsKept) - 1),
        planes_(planesPerRow),
        data_(RingSize(rowsKept) * size_t(planesPerRow) * 2 * (half_ + 1)) {}

  // The ring's size: rows this many apart share their storage.
  size_t RingRows() const { return mask_ + 1; }

  S* Plane(int32_t row, int32_t plane, int32_t parity) {
    const size_t index = ((size_t(row) & mask_) * size_t(planes_) + size_t(plane)) * 2 + size_t(parity);
    return data_.data() + index * (half_ + 1) + 1;
  }
  // Cell 0 of parity `parity`'s neighbour `dx` columns away, so that the returned
  // pointer + j is the sample at column 2j + parity + dx.
  S* Shifted(int32_t row, int32_t plane, int32_t parity, int32_t dx) {
    const int32_t column = parity + dx;
    return Plane(row, plane, column & 1) + (column >> 1);
  }

  // Copies plane (fromRow, fromPlane) of `from`, which has the same width, to (row, plane).
  void CopyPlane(ColumnPlanesOf& from, int32_t fromRow, int32_t fromPlane, int32_t row, int32_t plane,
                 int32_t parity) {
    std::memcpy(Plane(row, plane, parity), from.Plane(fromRow, fromPlane, parity), half_ * sizeof(S));
  }

  // Splits `width` samples into the even and odd planes of (row, plane); `level`: the
  // form to split 8-bit samples into 16-bit cells in.
  template <typename T>
  void Split(const T* samples, int32_t width, int32_t row, int32_t plane, SimdLevel level = SimdLevel::kPlain) {
    S* even = Plane(row, plane, 0);
    S* odd = Plane(row, plane, 1);
    const size_t pairs = size_t(width) / 2;
    size_t i = 0;
    if constexpr (sizeof(T) == 1 && sizeof(S) == 2) {
      if (level == SimdLevel::k256) i = SplitBytes256(samples, even, odd, pairs);
    }
    for (; i < pairs; ++i) {
      even[i] = S(samples[2 * i]);
      odd[i] = S(samples[2 * i + 1]);
    }
    if (width & 1) even[width >> 1] = S(samples[width - 1]);
  }

 private:
  static size_t RingSize(int32_t rowsKept) {
    size_t size = 1;
    while (size < size_t(rowsKept)) size *= 2;
    return size;
  }

  size_t half_;
  size_t mask_;
  int32_t planes_;
  std::vector<S> data_;
};

using ColumnPlanes = ColumnPlanesOf<int32_t>;

// Writes samples 0..2 of the inner pixels 2 .. width - 3 of one output row from result
// planes: results.Plane(row, k, x & 1)[x >> 1] is sample k of pixel x.
// Pixel pairs (2j, 2j + 1) from cell j of both parities; C samples per pixel.
template <typename T, int C, typename S>
void StorePairs(T* out, const S* const r[2][3], size_t jBegin, size_t jEnd) {
  for (size_t j = jBegin; j < jEnd; ++j) {
    T* o = out + 2 * j * C;
    o[0] = T(r[0][0][j]);
    o[1] = T(r[0][1][j]);
    o[2] = T(r[0][2][j]);
    o[C] = T(r[1][0][j]);
    o[C + 1] = T(r[1][1][j]);
    o[C + 2] = T(r[1][2][j]);
  }
}

// The same for three-sample pixels, four pairs at a time (SSSE3); answers where
// it stopped. Not guarded: callers check the processor.
size_t StorePairs8x3Vector(uint8_t* out, const int32_t* const r[2][3], size_t j, size_t end);
// The same for 16-bit samples.
size_t StorePairs16x3Vector(uint16_t* out, const int32_t* const r[2][3], size_t j, size_t end);
// The same for 8-bit samples from 16-bit cells, eight pairs at a time; and sixteen
// at a time with AVX2.
size_t StorePairs8x3Vector(uint8_t* out, const int16_t* const r[2][3], size_t j, size_t end);
size_t StorePairs8x3Vector256(uint8_t* out, const int16_t* const r[2][3], size_t j, size_t end);

// `level`: the form the row was computed in; any vector level may interleave with SSSE3,
// the 256-bit one 16-bit cells with AVX2.
// r[parity][k]: the plane of sample k of that parity's cells.
template <typename T, typename S>
void StoreInnerPixels(const DemosaicArgs<T>& a, T* out, const S* const r[2][3], SimdLevel level) {
  // Whole pairs from pixel 2 on; an odd count of inner pixels leaves one even pixel.
  const size_t pairsEnd = size_t(a.width - 2) / 2;  // pixel 2 pairsEnd - 1 <= width - 3
  size_t j = 1;
  if (a.out_channels == 3 && level != SimdLevel::kPlain) {
    if constexpr (sizeof(T) == 1 && sizeof(S) == 2) {
      if (level == SimdLevel::k256) {
        j = StorePairs8x3Vector256(out, r, j, pairsEnd);
        // The pairs left by one more step ending at the last pair, which writes some
        // pixels again with the same samples.
        if (j < pairsEnd && pairsEnd - 1 >= 16) j = StorePairs8x3Vector256(out, r, pairsEnd - 16, pairsEnd);
      }
      j = StorePairs8x3Vector(out, r, j, pairsEnd);
    } else if constexpr (sizeof(T) == 1) j = StorePairs8x3Vector(out, r, j, pairsEnd);
    else j = StorePairs16x3Vector(out, r, j, pairsEnd);
  }
  if (a.out_channels == 4) StorePairs<T, 4, S>(out, r, j, pairsEnd);
  else StorePairs<T, 3, S>(out, r, j, pairsEnd);
  if (2 * pairsEnd < size_t(a.width - 2)) {
    T* o = out + 2 * pairsEnd * a.out_channels;
    for (int32_t k = 0; k < 3; ++k) o[k] = T(r[0][k][pairsEnd]);
  }
}

template <typename T, typename S>
void StoreInnerPixels(const DemosaicArgs<T>& a, T* out, ColumnPlanesOf<S>& results, int32_t row,
                      SimdLevel level) {
  const S* r[2][3];
  for (int32_t parity = 0; parity < 2; ++parity)
    for (int32_t k = 0; k < 3; ++k) r[parity][k] = results.Plane(row, k, parity);
  StoreInnerPixels(a, out, r, level);
}

// Cells 1 .. end - 1 of a parity are the inner pixels 2 .. width - 3 of that parity.
inline size_t InnerCellsEnd(int32_t width, int32_t parity) {
  return size_t((width - 3 - parity) / 2 + 1);
}

// The form these demosaics run: the active vector form while the library's SIMD switch
// is on, else the plain one.
inline SimdLevel DemosaicFormLevel() {
  return (PrivateFlag() & kFlagUseSimd) != 0 ? ActiveSimdLevel() : SimdLevel::kPlain;
}

}  // namespace ostrel::demosaic_detail
