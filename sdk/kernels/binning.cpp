#include "kernels/binning.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/log/trace_log.h"
#include "kernels/cpu_dispatch.h"

namespace ostrel {
namespace {

// How a block sum S becomes an output sample.
enum class Arith {
  Saturate,   // min(S, limit of the bit depth)
  Unclipped,  // S, held at the sample width's maximum instead of wrapping
  Wrap,       // S mod 2^(sample bits): the RGB888 plain sum
  Average,    // floor(S / f^2)
};

template <typename T>
constexpr uint32_t kSampleMax = std::numeric_limits<T>::max();

template <typename T>
uint32_t DepthLimit(uint32_t bitDepth) {
  constexpr uint32_t bits = 8 * sizeof(T);
  if (bitDepth == 0 || bitDepth >= bits) return kSampleMax<T>;
  return (1u << bitDepth) - 1;
}

template <typename T, uint32_t F, Arith A>
inline T Store(uint32_t sum, uint32_t limit) {
  if constexpr (A == Arith::Saturate) return static_cast<T>(std::min(sum, limit));
  if constexpr (A == Arith::Unclipped) return static_cast<T>(std::min(sum, kSampleMax<T>));
  if constexpr (A == Arith::Wrap) return static_cast<T>(sum);
  if constexpr (A == Arith::Average) return static_cast<T>(sum / (F * F));
}

// Column sums of a band of source rows: chunks of output columns at a time, each
// first summing its F rows column by column into a small buffer on the stack, then
// F neighbouring column sums per output. The vertical pass runs over contiguous
// samples, which the compiler turns into vector code; results are the plain sums.
// Bayer sums for 8-bit samples stay below 8 x 255, so 16 bits hold them.
template <typename T>
using ColumnSum = std::conditional_t<sizeof(T) == 1, uint16_t, uint32_t>;

// Output samples per chunk: even, so Bayer pairs never straddle two chunks.
constexpr uint32_t kChunk = 128;

// sums[c] = sum of src[k * rowStep + c] for k < F, c < columns.
template <uint32_t F, typename T>
inline void SumRows(ColumnSum<T>* sums, const T* src, size_t rowStep, size_t columns) {
  for (size_t c = 0; c < columns; ++c) sums[c] = src[c];
  for (uint32_t k = 1; k < F; ++k) {
    const T* row = src + k * rowStep;
    for (size_t c = 0; c < columns; ++c) sums[c] = ColumnSum<T>(sums[c] + row[c]);
  }
}

// Sum of F column sums p[0], p[Step], ..., written out term by term.
template <uint32_t F, size_t Step, typename S>
inline uint32_t RowSum(const S* p) {
  return [&]<size_t... K>(std::index_sequence<K...>) {
    return (uint32_t{p[K * Step]} + ...);
  }(std::make_index_sequence<F>{});
}

// One output row of a raw frame from the F source rows starting at `src`, `rowStep`
// apart (monochrome: adjacent rows; Bayer: every second row, same phase).
// Monochrome: output j from the F x F block at source column F*j. Bayer: outputs
// (2J, 2J + 1) from the 2F-wide block at column 2F*J, each phase taking every second
// column, so the mosaic phase is kept.
//
// In place: every source sample of a chunk is read before the chunk's outputs are
// written, and an output lands at or before the first source column of its chunk
// (first output row) or in rows already consumed (later rows), so no store covers a
// sample still to be read.
template <typename T, uint32_t F, Arith A, bool Colour>
void RawRow(T* out, const T* src, size_t rowStep, uint32_t outWidth, uint32_t limit) {
  ColumnSum<T> sums[F * kChunk];
  for (uint32_t j0 = 0; j0 < outWidth; j0 += kChunk) {
    const uint32_t n = std::min(kChunk, outWidth - j0);
    SumRows<F>(sums, src + size_t(F) * j0, rowStep, size_t(F) * n);
    T* o = out + j0;
    if constexpr (Colour) {
      for (uint32_t j = 0; j < n; j += 2) {
        const ColumnSum<T>* block = sums + size_t(F) * j;
        o[j] = Store<T, F, A>(RowSum<F, 2>(block), limit);
        o[j + 1] = Store<T, F, A>(RowSum<F, 2>(block + 1), limit);
      }
    } else {
      for (uint32_t j = 0; j < n; ++j)
        o[j] = Store<T, F, A>(RowSum<F, 1>(sums + size_t(F) * j), limit);
    }
  }
}

template <typename T, uint32_t F, Arith A, bool Colour>
void RawRows(T* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight, uint32_t limit) {
  const size_t pitch = width;
  for (uint32_t i = 0; i < outHeight; ++i) {
    // Bayer rows go in pairs: row i starts at F*i - (F - 1)*(i mod 2) and takes
    // every second row from there.
    const size_t firstRow = Colour ? size_t(F) * i - size_t(F - 1) * (i & 1) : size_t(F) * i;
    RawRow<T, F, A, Colour>(samples + size_t(i) * outWidth, samples + firstRow * pitch,
                            Colour ? 2 * pitch : pitch, outWidth, limit);
  }
}

template <typename T, uint32_t F, Arith A>
void BinRaw(T* samples, uint32_t width, uint32_t height, uint32_t bitDepth, bool colour) {
  const uint32_t outWidth = BinnedExtent(width, F);
  const uint32_t outHeight = BinnedExtent(height, F);
  if (outWidth == 0 || outHeight == 0) return;
  const uint32_t limit = DepthLimit<T>(bitDepth);
  if constexpr (A != Arith::Wrap) {
    // Like every vector routine, the 256-bit rows run only while the SIMD switch is on.
    if ((PrivateFlag() & kFlagUseSimd) != 0 && ActiveSimdLevel() == SimdLevel::k256) {
      constexpr uint8_t method = A == Arith::Saturate    ? kBinSaturatingSum
                                 : A == Arith::Unclipped ? kBinUnclippedSum
                                                         : kBinAverage;
      const uint32_t clip = A == Arith::Unclipped ? kSampleMax<T> : limit;
      if constexpr (std::is_same_v<T, uint8_t>)
        binning_detail::BinRaw8Rows256(samples, width, outWidth, outHeight, F, method, colour,
                                       clip);
      else
        binning_detail::BinRaw16Rows256(samples, width, outWidth, outHeight, F, method, colour,
                                        clip);
      return;
    }
  }
  if (colour)
    RawRows<T, F, A, true>(samples, width, outWidth, outHeight, limit);
  else
    RawRows<T, F, A, false>(samples, width, outWidth, outHeight, limit);
}

// `BinRgb888` of factor F, chunk by chunk as the raw rows: pixel (x', y') lands at
// byte 3*(W'*y' + x'), never after the first byte of its block and before every
// byte a later block reads.
template <uint32_t F, Arith A>
void BinRgb888(uint8_t* frame, uint32_t width, uint32_t height) {
  const uint32_t outWidth = BinnedExtent(width, F);
  const uint32_t outHeight = BinnedExtent(height, F);
  if (outWidth == 0 || outHeight == 0) return;
  const size_t pitch = size_t(3) * width;
  uint16_t sums[3 * F * kChunk];
  for (uint32_t i = 0; i < outHeight; ++i) {
    uint8_t* out = frame + size_t(3) * outWidth * i;
    const uint8_t* src = frame + size_t(F) * i * pitch;
    for (uint32_t j0 = 0; j0 < outWidth; j0 += kChunk) {
      const uint32_t n = std::min(kChunk, outWidth - j0);
      SumRows<F>(sums, src + size_t(3 * F) * j0, pitch, size_t(3 * F) * n);
      uint8_t* o = out + size_t(3) * j0;
      for (uint32_t j = 0; j < n; ++j) {
        const uint16_t* block = sums + size_t(3 * F) * j;
        o[3 * j] = Store<uint8_t, F, A>(RowSum<F, 3>(block), 255);
        o[3 * j + 1] = Store<uint8_t, F, A>(RowSum<F, 3>(block + 1), 255);
        o[3 * j + 2] = Store<uint8_t, F, A>(RowSum<F, 3>(block + 2), 255);
      }
    }
  }
}

// Kernel tables: [factor - 2][method: saturating, unclipped/plain, average].
template <typename Kernel, template <uint32_t, Arith> class Pick, Arith Sum, size_t... I>
constexpr auto MakeTable(std::index_sequence<I...>) {
  return std::array<std::array<Kernel, 3>, sizeof...(I)>{{
      {Pick<uint32_t(I + 2), Arith::Saturate>::kernel, Pick<uint32_t(I + 2), Sum>::kernel,
       Pick<uint32_t(I + 2), Arith::Average>::kernel}...}};
}

template <uint32_t F, Arith A>
struct PickRaw8 {
  static constexpr RawBin8Kernel kernel = &BinRaw<uint8_t, F, A>;
};
template <uint32_t F, Arith A>
struct PickRaw16 {
  static constexpr RawBin16Kernel kernel = &BinRaw<uint16_t, F, A>;
};
template <uint32_t F, Arith A>
struct PickRgb888 {
  static constexpr Rgb888BinKernel kernel = &BinRgb888<F, A>;
};

constexpr auto kFactors = std::make_index_sequence<kBinFactorMax - kBinFactorMin + 1>{};
constexpr auto kRaw8Kernels = MakeTable<RawBin8Kernel, PickRaw8, Arith::Unclipped>(kFactors);
constexpr auto kRaw16Kernels = MakeTable<RawBin16Kernel, PickRaw16, Arith::Unclipped>(kFactors);
constexpr auto kRgb888Kernels = MakeTable<Rgb888BinKernel, PickRgb888, Arith::Wrap>(kFactors);

size_t MethodColumn(uint8_t method) {
  if (method == kBinSaturatingSum) return 0;
  if (method == kBinUnclippedSum) return 1;
  return 2;
}

template <typename Table>
auto Select(const Table& table, uint32_t factor, uint8_t method) ->
    typename Table::value_type::value_type {
  if (factor < kBinFactorMin || factor > kBinFactorMax) return nullptr;
  return table[factor - kBinFactorMin][MethodColumn(method)];
}

}  // namespace

RawBin8Kernel SelectRawBin8(uint32_t factor, uint8_t method) {
  return Select(kRaw8Kernels, factor, method);
}

RawBin16Kernel SelectRawBin16(uint32_t factor, uint8_t method) {
  return Select(kRaw16Kernels, factor, method);
}

Rgb888BinKernel SelectBinRgb888(uint32_t factor, uint8_t method) {
  return Select(kRgb888Kernels, factor, method);
}

bool BinRawFrame(void* samples, uint32_t width, uint32_t height, uint32_t bitDepth,
                 uint32_t factor, uint8_t method, bool colour) {
  if (bitDepth == 0 || bitDepth > 16) return false;
  if (bitDepth <= 8) {
    const RawBin8Kernel kernel = SelectRawBin8(factor, method);
    if (kernel == nullptr) return false;
    kernel(static_cast<uint8_t*>(samples), width, height, bitDepth, colour);
  } else {
    const RawBin16Kernel kernel = SelectRawBin16(factor, method);
    if (kernel == nullptr) return false;
    kernel(static_cast<uint16_t*>(samples), width, height, bitDepth, colour);
  }
  return true;
}

}  // namespace ostrel
