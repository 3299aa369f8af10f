// The AVX2 interleaving of 8-bit, three-sample output pixels from column-parity result
// planes of 16-bit cells (kernels/demosaic_column_planes.h), and the splitting of 8-bit
// rows into such planes. Runs only when the processor has AVX2.
#include <immintrin.h>

#include <array>

#include "kernels/demosaic_column_planes.h"

namespace ostrel::demosaic_detail {
namespace {

// pshufb masks for 16 pixels of 3 samples (48 bytes) from three planes of 16 bytes
// (the even pixels' samples, then the odd ones'), the same in both 128-bit halves: entry
// [o][c] is what output vector o (bytes 16 o .. 16 o + 15 of the half's pixels) takes
// from plane c.
constexpr std::array<std::array<std::array<int8_t, 32>, 3>, 3> Masks() {
  std::array<std::array<std::array<int8_t, 32>, 3>, 3> m{};
  for (int o = 0; o < 3; ++o)
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 32; ++i) {
        const int byte = 16 * o + i % 16, pixel = byte / 3;
        m[o][c][i] = byte % 3 == c ? int8_t((pixel & 1) * 8 + pixel / 2) : int8_t(-128);
      }
  return m;
}
constexpr auto kMasks = Masks();

// Samples k of pixels 2j .. 2j + 31 as bytes: those of pixels 2j .. 2j + 15 in the low
// half, the next 16 in the high one (packing works per half), each half the even
// pixels' eight and then the odd ones'; the masks put them in order.
__attribute__((target("avx2"))) inline __m256i Bytes(const int16_t* even16, const int16_t* odd16, size_t j) {
  const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(even16 + j));
  const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(odd16 + j));
  return _mm256_packus_epi16(even, odd);
}

}  // namespace

__attribute__((target("avx2"))) size_t StorePairs8x3Vector256(uint8_t* out, const int16_t* const r[2][3],
                                                              size_t j, size_t end) {
  // The planes in locals: the stores may alias anything, so pointers read through `r`
  // would be read again after each of them.
  const int16_t* const e0 = r[0][0], *const e1 = r[0][1], *const e2 = r[0][2];
  const int16_t* const o0 = r[1][0], *const o1 = r[1][1], *const o2 = r[1][2];
  for (; j + 16 <= end; j += 16) {
    const __m256i p[3] = {Bytes(e0, o0, j), Bytes(e1, o1, j), Bytes(e2, o2, j)};
    __m256i v[3];
#pragma GCC unroll 3
    for (int o = 0; o < 3; ++o) {
      __m256i bytes = _mm256_setzero_si256();
      for (int c = 0; c < 3; ++c)
        bytes = _mm256_or_si256(bytes, _mm256_shuffle_epi8(p[c], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMasks[o][c].data()))));
      v[o] = bytes;
    }
    // v[o] holds output bytes 16 o .. 16 o + 15 of the first 16 pixels low and of the
    // next 16 high: 96 bytes in order are v0 low, v1 low, v2 low, v0 high, v1 high, v2 high.
    __m256i* o = reinterpret_cast<__m256i*>(out + 6 * j);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(v[0], v[1], 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(v[2], v[0], 0x30));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(v[1], v[2], 0x31));
  }
  return j;
}

__attribute__((target("avx2"))) size_t SplitBytes256(const uint8_t* samples, int16_t* even, int16_t* odd,
                                                     size_t pairs) {
  // A 16-bit lane holds an even sample low and the next odd one high, in order.
  const __m256i low = _mm256_set1_epi16(0x00FF);
  size_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 2 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(even + i), _mm256_and_si256(x, low));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(odd + i), _mm256_srli_epi16(x, 8));
  }
  return i;
}

}  // namespace ostrel::demosaic_detail
