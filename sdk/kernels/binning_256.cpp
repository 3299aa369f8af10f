// AVX2 form of the 8-bit raw binning rows. Same order of work as the plain rows
// (a chunk's sources are all read before its outputs are stored), same integer
// results: column sums and block sums stay below 64 x 255, so 16-bit lanes hold
// them exactly, and Bayer phase pairs add as one 32-bit lane without a carry.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernels/binning.h"
#include "kernels/binning_row_table.h"

namespace ostrel::binning_detail {
namespace {

constexpr uint32_t kChunk = 128;  // outputs per chunk, even as in the plain rows

// floor(x / d) == (x * m) >> (16 + s) for every x below 64 x 255: the multiplier
// and shift of one average divisor, found and checked at compile time.
struct Divider {
  uint16_t m;
  int s;
};
constexpr Divider FindDivider(uint32_t d) {
  for (int s = 0; s < 16; ++s) {
    const uint64_t m = ((uint64_t{1} << (16 + s)) + d - 1) / d;
    if (m > 0xFFFF) break;
    bool exact = true;
    for (uint32_t x = 0; x <= 64 * 255 && exact; ++x)
      exact = ((x * m) >> (16 + s)) == x / d;
    if (exact) return {uint16_t(m), s};
  }
  return {0, -1};
}

template <uint32_t F, uint8_t A>
__attribute__((target("avx2"))) inline __m256i StoreValues(__m256i sums, __m256i limit) {
  if constexpr (A == kBinSaturatingSum || A == kBinUnclippedSum) {
    return _mm256_min_epu16(sums, limit);
  } else {
    constexpr Divider div = FindDivider(F * F);
    static_assert(div.s >= 0, "no exact 16-bit divider");
    return _mm256_srli_epi16(_mm256_mulhi_epu16(sums, _mm256_set1_epi16(int16_t(div.m))),
                             div.s);
  }
}

template <uint32_t F, uint8_t A>
inline uint8_t StoreOne(uint32_t sum, uint32_t limit) {
  if constexpr (A == kBinSaturatingSum || A == kBinUnclippedSum)
    return uint8_t(std::min(sum, limit));
  else
    return uint8_t(sum / (F * F));
}

__attribute__((target("avx2"))) inline __m256i Widen16(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sum of the 16 samples at p + k * rowStep over k < F, widened to 16 bits; the row
// loop is unrolled so the rows' loads are all in flight at once.
template <uint32_t F>
__attribute__((target("avx2"))) inline __m256i ColumnSums16(const uint8_t* p, size_t rowStep) {
  __m256i acc = Widen16(p);
#pragma GCC unroll 8
  for (uint32_t k = 1; k < F; ++k) acc = _mm256_add_epi16(acc, Widen16(p + k * rowStep));
  return acc;
}

// sums[c] = sum over k < F of src[k * rowStep + c], c < columns.
template <uint32_t F>
__attribute__((target("avx2"))) void SumRows(uint16_t* sums, const uint8_t* src,
                                             size_t rowStep, size_t columns) {
  size_t c = 0;
  for (; c + 32 <= columns; c += 32) {
    const __m256i lo = ColumnSums16<F>(src + c, rowStep);
    const __m256i hi = ColumnSums16<F>(src + c + 16, rowStep);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + c), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + c + 16), hi);
  }
  for (; c + 16 <= columns; c += 16)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + c), ColumnSums16<F>(src + c, rowStep));
  for (; c < columns; ++c) {
    uint32_t s = 0;
    for (uint32_t k = 0; k < F; ++k) s += src[k * rowStep + c];
    sums[c] = uint16_t(s);
  }
}

__attribute__((target("avx2"))) inline __m256i Load(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 16 block sums from 16 * F column sums, in output order, where a hadd tree does it:
// monochrome F = 2, 4, 8 (16-bit lanes) and Bayer F = 2, 4 (phase pairs as 32-bit
// lanes). Other cases go through BlockSumsScalar.
template <uint32_t F, bool Colour>
constexpr bool kTreeBlocks = Colour ? (F == 2 || F == 4) : (F == 2 || F == 3 || F == 4 || F == 8);

// pshufb control moving 16-bit element from[i] of each 128-bit lane to element to[i]
// (lane 0: entries 0..2, lane 1: entries 3..5; a `from` of -1 is unused); every
// other element becomes 0.
struct Moves {
  int from[6], to[6];
};
constexpr std::array<int8_t, 32> ShuffleControl(Moves m) {
  std::array<int8_t, 32> control{};
  for (int8_t& b : control) b = int8_t(0x80);
  for (int i = 0; i < 6; ++i) {
    if (m.from[i] < 0) continue;
    const int lane = i < 3 ? 0 : 16;
    control[size_t(lane + 2 * m.to[i])] = int8_t(2 * m.from[i]);
    control[size_t(lane + 2 * m.to[i] + 1)] = int8_t(2 * m.from[i] + 1);
  }
  return control;
}
// Monochrome F = 3: window sums w at columns 0..15 (A), 16..31 (B) and 30..45 (C);
// outputs take w0, w3, ..., w45. P = [A lo | B hi], Q = [A hi | C lo], R = [B lo | C hi].
alignas(32) constexpr std::array<int8_t, 32> kThirdsP =
    ShuffleControl({{0, 3, 6, 0, 3, 6}, {0, 1, 2, 0, 1, 2}});
alignas(32) constexpr std::array<int8_t, 32> kThirdsQ =
    ShuffleControl({{1, 4, 7, 3, 6, -1}, {3, 4, 5, 3, 4, 0}});
alignas(32) constexpr std::array<int8_t, 32> kThirdsR =
    ShuffleControl({{2, 5, -1, 1, 4, 7}, {6, 7, 0, 5, 6, 7}});

__attribute__((target("avx2"))) inline __m256i Control(const std::array<int8_t, 32>& t) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(t.data()));
}

template <uint32_t F, bool Colour>
__attribute__((target("avx2"))) inline __m256i BlockSums16(const uint16_t* s) {
  const __m256i order4 = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  if constexpr (!Colour && F == 2) {
    return _mm256_permute4x64_epi64(_mm256_hadd_epi16(Load(s), Load(s + 16)), 0xD8);
  } else if constexpr (!Colour && F == 4) {
    const __m256i ab = _mm256_hadd_epi16(Load(s), Load(s + 16));
    const __m256i cd = _mm256_hadd_epi16(Load(s + 32), Load(s + 48));
    return _mm256_permutevar8x32_epi32(_mm256_hadd_epi16(ab, cd), order4);
  } else if constexpr (!Colour && F == 8) {
    const __m256i ab = _mm256_hadd_epi16(Load(s), Load(s + 16));
    const __m256i cd = _mm256_hadd_epi16(Load(s + 32), Load(s + 48));
    const __m256i ef = _mm256_hadd_epi16(Load(s + 64), Load(s + 80));
    const __m256i gh = _mm256_hadd_epi16(Load(s + 96), Load(s + 112));
    const __m256i all = _mm256_hadd_epi16(_mm256_hadd_epi16(ab, cd), _mm256_hadd_epi16(ef, gh));
    const __m128i lo = _mm256_castsi256_si128(all);
    const __m128i hi = _mm256_extracti128_si256(all, 1);
    return _mm256_setr_m128i(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
  } else if constexpr (!Colour && F == 3) {
    const __m256i a = _mm256_add_epi16(_mm256_add_epi16(Load(s), Load(s + 1)), Load(s + 2));
    const __m256i b =
        _mm256_add_epi16(_mm256_add_epi16(Load(s + 16), Load(s + 17)), Load(s + 18));
    const __m256i c =
        _mm256_add_epi16(_mm256_add_epi16(Load(s + 30), Load(s + 31)), Load(s + 32));
    const __m256i p = _mm256_shuffle_epi8(_mm256_permute2x128_si256(a, b, 0x30), Control(kThirdsP));
    const __m256i q = _mm256_shuffle_epi8(_mm256_permute2x128_si256(a, c, 0x21), Control(kThirdsQ));
    const __m256i r = _mm256_shuffle_epi8(_mm256_permute2x128_si256(b, c, 0x30), Control(kThirdsR));
    return _mm256_or_si256(_mm256_or_si256(p, q), r);
  } else if constexpr (Colour && F == 2) {
    return _mm256_permute4x64_epi64(_mm256_hadd_epi32(Load(s), Load(s + 16)), 0xD8);
  } else {
    static_assert(Colour && F == 4);
    const __m256i ab = _mm256_hadd_epi32(Load(s), Load(s + 16));
    const __m256i cd = _mm256_hadd_epi32(Load(s + 32), Load(s + 48));
    return _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(ab, cd), order4);
  }
}

template <uint32_t F, bool Colour>
inline uint32_t BlockSumScalar(const uint16_t* sums, uint32_t j) {
  uint32_t s = 0;
  if constexpr (Colour) {
    const uint16_t* p = sums + size_t(F) * (j & ~1u) + (j & 1u);
    for (uint32_t k = 0; k < F; ++k) s += p[2 * k];
  } else {
    const uint16_t* p = sums + size_t(F) * j;
    for (uint32_t k = 0; k < F; ++k) s += p[k];
  }
  return s;
}

template <uint32_t F, uint8_t A, bool Colour>
__attribute__((target("avx2"))) void RawRow(uint8_t* out, const uint8_t* src, size_t rowStep,
                                            uint32_t outWidth, uint32_t limit) {
  alignas(32) uint16_t sums[F * kChunk];
  alignas(32) uint16_t blocks[kTreeBlocks<F, Colour> ? 1 : kChunk];
  alignas(32) uint16_t window[kTreeBlocks<F, Colour> ? 1 : F * kChunk];
  const __m256i lim = _mm256_set1_epi16(int16_t(limit));
  for (uint32_t j0 = 0; j0 < outWidth; j0 += kChunk) {
    const uint32_t n = std::min(kChunk, outWidth - j0);
    SumRows<F>(sums, src + size_t(F) * j0, rowStep, size_t(F) * n);
    uint8_t* o = out + j0;
    uint32_t j = 0;
    if constexpr (kTreeBlocks<F, Colour>) {
      for (; j + 32 <= n; j += 32) {
        const __m256i v0 = StoreValues<F, A>(BlockSums16<F, Colour>(sums + size_t(F) * j), lim);
        const __m256i v1 =
            StoreValues<F, A>(BlockSums16<F, Colour>(sums + size_t(F) * (j + 16)), lim);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + j),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8));
      }
      for (; j + 16 <= n; j += 16) {
        const __m256i v = StoreValues<F, A>(BlockSums16<F, Colour>(sums + size_t(F) * j), lim);
        const __m256i packed = _mm256_packus_epi16(v, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + j),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
      }
    } else {
      // Window sums at every column a block can start at (16 at a time), then the
      // one at each block's start.
      constexpr size_t step = Colour ? 2 : 1;
      const size_t columns = size_t(F) * n;
      size_t c = 0;
      for (; c + 16 + (F - 1) * step <= columns; c += 16) {
        __m256i acc = Load(sums + c);
#pragma GCC unroll 8
        for (uint32_t k = 1; k < F; ++k) acc = _mm256_add_epi16(acc, Load(sums + c + k * step));
        _mm256_store_si256(reinterpret_cast<__m256i*>(window + c), acc);
      }
      for (uint32_t b = 0; b < n; ++b) {
        const size_t start = Colour ? size_t(F) * (b & ~1u) + (b & 1u) : size_t(F) * b;
        blocks[b] = start < c ? window[start] : uint16_t(BlockSumScalar<F, Colour>(sums, b));
      }
      for (; j + 16 <= n; j += 16) {
        const __m256i v = StoreValues<F, A>(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks + j)), lim);
        const __m256i packed = _mm256_packus_epi16(v, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + j),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
      }
    }
    for (; j < n; ++j) o[j] = StoreOne<F, A>(BlockSumScalar<F, Colour>(sums, j), limit);
  }
}

template <uint32_t F, uint8_t A, bool Colour>
void RawRows(uint8_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
             uint32_t limit) {
  const size_t pitch = width;
  for (uint32_t i = 0; i < outHeight; ++i) {
    const size_t firstRow = Colour ? size_t(F) * i - size_t(F - 1) * (i & 1) : size_t(F) * i;
    RawRow<F, A, Colour>(samples + size_t(i) * outWidth, samples + firstRow * pitch,
                         Colour ? 2 * pitch : pitch, outWidth, limit);
  }
}

// Adapts the row kernels to the shared selection table.
template <uint32_t F, uint8_t A, bool Colour>
struct RowKernel {
  static void Run(uint8_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                  uint32_t limit) {
    RawRows<F, A, Colour>(samples, width, outWidth, outHeight, limit);
  }
};

}  // namespace

void BinRaw8Rows256(uint8_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                    uint32_t factor, uint8_t method, bool colour, uint32_t limit) {
  RunBinRows<uint8_t, RowKernel>(samples, width, outWidth, outHeight, factor, method, colour, limit);
}

}  // namespace ostrel::binning_detail
