// AVX2 form of the 16-bit raw binning rows. Same order of work as the plain rows
// (a chunk's sources are all read before its outputs are stored), same integer
// results: column sums and block sums stay below 64 x 65535 < 2^22, so 32-bit lanes
// hold them exactly.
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
constexpr uint32_t kGroup = 8;    // outputs per vector step (32-bit lanes)
// Column sums past a chunk's last column that a group's window sums may read; they
// are never selected, only kept defined.
constexpr uint32_t kPad = 64;

// floor(x / d) == (x * m) >> (32 + s) for every x up to f^2 x 65535. With
// m = ceil(2^k / d) and e = m d - 2^k (0 <= e < d), x m / 2^k = x / d + x e / (d 2^k),
// which stays below the next integer whenever x e < 2^k; checking that bound for
// the largest sum covers every sum.
struct Divider {
  uint32_t m;
  int s;
};
constexpr Divider FindDivider(uint32_t d, uint64_t maxSum) {
  for (int s = 0; s < 32; ++s) {
    const uint64_t k = uint64_t{1} << (32 + s);
    const uint64_t m = (k + d - 1) / d;
    if (m > 0xFFFFFFFFu) break;
    if ((m * d - k) * maxSum < k) return {uint32_t(m), s};
  }
  return {0, -1};
}

template <uint32_t F, uint8_t A>
__attribute__((target("avx2"))) inline __m256i StoreValues(__m256i sums, __m256i limit) {
  if constexpr (A == kBinSaturatingSum || A == kBinUnclippedSum) {
    return _mm256_min_epu32(sums, limit);
  } else if constexpr (F == 2 || F == 4 || F == 8) {
    return _mm256_srli_epi32(sums, F == 2 ? 2 : F == 4 ? 4 : 6);
  } else {
    constexpr Divider div = FindDivider(F * F, uint64_t{F} * F * 65535);
    static_assert(div.s >= 0, "no exact 32-bit divider");
    const __m256i m = _mm256_set1_epi32(int32_t(div.m));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(sums, m), 32 + div.s);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sums, 32), m),
                                          div.s);
    return _mm256_blend_epi32(even, odd, 0xAA);
  }
}

template <uint32_t F, uint8_t A>
inline uint16_t StoreOne(uint32_t sum, uint32_t limit) {
  if constexpr (A == kBinSaturatingSum || A == kBinUnclippedSum)
    return uint16_t(std::min(sum, limit));
  else
    return uint16_t(sum / (F * F));
}

__attribute__((target("avx2"))) inline __m256i Widen32(const uint16_t* p) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sum of the 8 samples at p + k * rowStep over k < F, widened to 32 bits; the row
// loop is unrolled so the rows' loads are all in flight at once.
template <uint32_t F>
__attribute__((target("avx2"))) inline __m256i ColumnSums32(const uint16_t* p, size_t rowStep) {
  __m256i acc = Widen32(p);
#pragma GCC unroll 8
  for (uint32_t k = 1; k < F; ++k) acc = _mm256_add_epi32(acc, Widen32(p + k * rowStep));
  return acc;
}

__attribute__((target("avx2"))) inline __m256i Load(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// sums[c] = sum over k < F of src[k * rowStep + c], c < columns.
template <uint32_t F>
__attribute__((target("avx2"))) void SumRows(uint32_t* sums, const uint16_t* src,
                                             size_t rowStep, size_t columns) {
  size_t c = 0;
  for (; c + 16 <= columns; c += 16) {
    const __m256i lo = ColumnSums32<F>(src + c, rowStep);
    const __m256i hi = ColumnSums32<F>(src + c + 8, rowStep);
    Store(sums + c, lo);
    Store(sums + c + 8, hi);
  }
  for (; c + 8 <= columns; c += 8) Store(sums + c, ColumnSums32<F>(src + c, rowStep));
  for (; c < columns; ++c) {
    uint32_t s = 0;
    for (uint32_t k = 0; k < F; ++k) s += src[k * rowStep + c];
    sums[c] = s;
  }
}

// First column sum of output j's block within its chunk.
template <uint32_t F, bool Colour>
constexpr size_t BlockStart(uint32_t j) {
  return Colour ? size_t(F) * (j & ~1u) + (j & 1u) : size_t(F) * j;
}

// Window sums (F column sums from each start) needed for one group of 8 outputs:
// enough 8-column vectors to cover the last block start of the group.
template <uint32_t F, bool Colour>
constexpr uint32_t kWindowVectors = uint32_t(BlockStart<F, Colour>(kGroup - 1) / 8 + 1);

// For window vector v: the lane each output takes (permutevar8x32 indices) and
// which outputs come from v (blend mask).
template <uint32_t F, bool Colour>
constexpr std::array<std::array<int32_t, 8>, kWindowVectors<F, Colour>> PickIndices() {
  std::array<std::array<int32_t, 8>, kWindowVectors<F, Colour>> t{};
  for (uint32_t v = 0; v < kWindowVectors<F, Colour>; ++v)
    for (uint32_t j = 0; j < kGroup; ++j) t[v][j] = int32_t(BlockStart<F, Colour>(j) % 8);
  return t;
}
template <uint32_t F, bool Colour>
constexpr uint32_t PickMask(uint32_t v) {
  uint32_t mask = 0;
  for (uint32_t j = 0; j < kGroup; ++j)
    if (BlockStart<F, Colour>(j) / 8 == v) mask |= 1u << j;
  return mask;
}

// Window sums of vector V (and on): each output whose block starts there takes the
// window sum at its start.
template <uint32_t F, bool Colour, uint32_t V>
__attribute__((target("avx2"))) inline __m256i PickWindows(const uint32_t* s, __m256i result) {
  if constexpr (V == kWindowVectors<F, Colour>) {
    return result;
  } else {
    constexpr size_t step = Colour ? 2 : 1;
    constexpr uint32_t mask = PickMask<F, Colour>(V);
    if constexpr (mask != 0) {
      alignas(32) static constexpr auto kIndices = PickIndices<F, Colour>();
      __m256i w = Load(s + 8 * V);
#pragma GCC unroll 8
      for (uint32_t k = 1; k < F; ++k) w = _mm256_add_epi32(w, Load(s + 8 * V + k * step));
      const __m256i picked = _mm256_permutevar8x32_epi32(
          w, _mm256_load_si256(reinterpret_cast<const __m256i*>(kIndices[V].data())));
      result = _mm256_blend_epi32(result, picked, mask);
    }
    return PickWindows<F, Colour, V + 1>(s, result);
  }
}

// 8 block sums, in output order, from the column sums of 8 outputs starting at s.
// Monochrome F = 2, 4, 8 and Bayer F = 2, 4, 8 add as trees of horizontal steps;
// the other factors take window sums at every column and pick the block starts.
template <uint32_t F, bool Colour>
__attribute__((target("avx2"))) inline __m256i BlockSums(const uint32_t* s) {
  if constexpr (!Colour && F == 2) {
    return _mm256_permute4x64_epi64(_mm256_hadd_epi32(Load(s), Load(s + 8)), 0xD8);
  } else if constexpr (!Colour && F == 4) {
    const __m256i ab = _mm256_hadd_epi32(Load(s), Load(s + 8));
    const __m256i cd = _mm256_hadd_epi32(Load(s + 16), Load(s + 24));
    return _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(ab, cd),
                                       _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  } else if constexpr (!Colour && F == 8) {
    // Per 128-bit lane the hadd steps leave blocks 0..3 (then 4..7) split in halves.
    const __m256i ab = _mm256_hadd_epi32(Load(s), Load(s + 8));
    const __m256i cd = _mm256_hadd_epi32(Load(s + 16), Load(s + 24));
    const __m256i ef = _mm256_hadd_epi32(Load(s + 32), Load(s + 40));
    const __m256i gh = _mm256_hadd_epi32(Load(s + 48), Load(s + 56));
    const __m256i lo = _mm256_hadd_epi32(ab, cd);
    const __m256i hi = _mm256_hadd_epi32(ef, gh);
    return _mm256_add_epi32(_mm256_permute2x128_si256(lo, hi, 0x20),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
  } else if constexpr (Colour && F == 2) {
    // Phase pairs as 64-bit lanes: output pair J = pair 2J + pair 2J + 1.
    const __m256i a = Load(s), b = Load(s + 8);
    return _mm256_permute4x64_epi64(
        _mm256_add_epi32(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)), 0xD8);
  } else if constexpr (Colour && F == 4) {
    const __m256i a = Load(s), b = Load(s + 8), c = Load(s + 16), d = Load(s + 24);
    const __m256i x = _mm256_add_epi32(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    const __m256i y = _mm256_add_epi32(_mm256_unpacklo_epi64(c, d), _mm256_unpackhi_epi64(c, d));
    return _mm256_add_epi32(_mm256_permute2x128_si256(x, y, 0x20),
                            _mm256_permute2x128_si256(x, y, 0x31));
  } else if constexpr (Colour && F == 8) {
    // Output pair J: the 8 phase pairs of column sums s[16J .. 16J + 15].
    __m256i v[4];
    for (int J = 0; J < 4; ++J) v[J] = _mm256_add_epi32(Load(s + 16 * J), Load(s + 16 * J + 8));
    const __m256i x =
        _mm256_add_epi32(_mm256_unpacklo_epi64(v[0], v[1]), _mm256_unpackhi_epi64(v[0], v[1]));
    const __m256i y =
        _mm256_add_epi32(_mm256_unpacklo_epi64(v[2], v[3]), _mm256_unpackhi_epi64(v[2], v[3]));
    return _mm256_add_epi32(_mm256_permute2x128_si256(x, y, 0x20),
                            _mm256_permute2x128_si256(x, y, 0x31));
  } else {
    return PickWindows<F, Colour, 0>(s, _mm256_setzero_si256());
  }
}

template <uint32_t F, bool Colour>
inline uint32_t BlockSumScalar(const uint32_t* sums, uint32_t j) {
  const uint32_t* p = sums + BlockStart<F, Colour>(j);
  uint32_t s = 0;
  for (uint32_t k = 0; k < F; ++k) s += p[k * (Colour ? 2 : 1)];
  return s;
}

__attribute__((target("avx2"))) inline __m128i Narrow(__m256i v) {
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08));
}

template <uint32_t F, uint8_t A, bool Colour>
__attribute__((target("avx2"))) void RawRow(uint16_t* out, const uint16_t* src, size_t rowStep,
                                            uint32_t outWidth, uint32_t limit, uint32_t* sums) {
  const __m256i lim = _mm256_set1_epi32(int32_t(limit));
  for (uint32_t j0 = 0; j0 < outWidth; j0 += kChunk) {
    const uint32_t n = std::min(kChunk, outWidth - j0);
    SumRows<F>(sums, src + size_t(F) * j0, rowStep, size_t(F) * n);
    uint16_t* o = out + j0;
    uint32_t j = 0;
    for (; j + 2 * kGroup <= n; j += 2 * kGroup) {
      const __m256i v0 = StoreValues<F, A>(BlockSums<F, Colour>(sums + size_t(F) * j), lim);
      const __m256i v1 =
          StoreValues<F, A>(BlockSums<F, Colour>(sums + size_t(F) * (j + kGroup)), lim);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + j),
                          _mm256_permute4x64_epi64(_mm256_packus_epi32(v0, v1), 0xD8));
    }
    for (; j + kGroup <= n; j += kGroup) {
      const __m256i v = StoreValues<F, A>(BlockSums<F, Colour>(sums + size_t(F) * j), lim);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + j), Narrow(v));
    }
    for (; j < n; ++j) o[j] = StoreOne<F, A>(BlockSumScalar<F, Colour>(sums, j), limit);
  }
}

template <uint32_t F, uint8_t A, bool Colour>
void RawRows(uint16_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
             uint32_t limit) {
  // Zeroed once so every column sum a window may read is defined.
  alignas(32) uint32_t sums[F * kChunk + kPad] = {};
  const size_t pitch = width;
  for (uint32_t i = 0; i < outHeight; ++i) {
    const size_t firstRow = Colour ? size_t(F) * i - size_t(F - 1) * (i & 1) : size_t(F) * i;
    RawRow<F, A, Colour>(samples + size_t(i) * outWidth, samples + firstRow * pitch,
                         Colour ? 2 * pitch : pitch, outWidth, limit, sums);
  }
}

// Adapts the row kernels to the shared selection table.
template <uint32_t F, uint8_t A, bool Colour>
struct RowKernel {
  static void Run(uint16_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                  uint32_t limit) {
    RawRows<F, A, Colour>(samples, width, outWidth, outHeight, limit);
  }
};

}  // namespace

void BinRaw16Rows256(uint16_t* samples, uint32_t width, uint32_t outWidth, uint32_t outHeight,
                     uint32_t factor, uint8_t method, bool colour, uint32_t limit) {
  RunBinRows<uint16_t, RowKernel>(samples, width, outWidth, outHeight, factor, method, colour, limit);
}

}  // namespace ostrel::binning_detail
