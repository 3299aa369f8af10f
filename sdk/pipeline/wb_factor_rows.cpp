#include "pipeline/wb_factor_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

inline uint32_t Balanced(uint32_t sample, uint32_t multiplier, uint8_t shift, uint32_t top) {
  return uint32_t(std::min<uint64_t>(top, (uint64_t{sample} * multiplier) >> shift));
}

template <typename S>
void PlainRow(const WbFactorRow<S>& r, int32_t from) {
  int32_t x = from;
  for (; x + 1 < r.width; x += 2) {
    const S a = r.src[x], b = r.src[x + 1];
    r.dst[x] = S(Balanced(a, r.even, r.shift, r.top));
    r.dst[x + 1] = S(Balanced(b, r.odd, r.shift, r.top));
  }
  if (x < r.width) r.dst[x] = S(Balanced(r.src[x], r.even, r.shift, r.top));
}

// Eight samples in 32-bit lanes, even columns in the even lanes: each lane's 64-bit
// product shifted, then limited to top.
__attribute__((target("avx2"), always_inline)) inline __m256i Balance8(__m256i samples, __m256i even, __m256i odd,
                                                                       __m128i shift, __m256i top) {
  const __m256i low = _mm256_srl_epi64(_mm256_mul_epu32(samples, even), shift);
  const __m256i high = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(samples, 32), odd), shift);
  // Results are below 2^32 (FindMultipliers keeps the shift at 16 or more).
  const __m256i both = _mm256_blend_epi32(low, _mm256_slli_epi64(high, 32), 0xAA);
  return _mm256_min_epu32(both, top);
}

// Eight 8-bit samples in 32-bit lanes: their products fit 32 bits (FindMultipliers
// keeps 255 x multiplier below 2^32), one multiply for eight.
__attribute__((target("avx2"), always_inline)) inline __m256i Balance8Narrow(__m256i samples, __m256i multipliers,
                                                                             __m128i shift, __m256i top) {
  return _mm256_min_epu32(_mm256_srl_epi32(_mm256_mullo_epi32(samples, multipliers), shift), top);
}

template <typename S>
__attribute__((target("avx2"))) void VectorRow(const WbFactorRow<S>& r) {
  const __m256i even = _mm256_set1_epi64x(r.even), odd = _mm256_set1_epi64x(r.odd);
  const __m256i both = _mm256_setr_epi32(int32_t(r.even), int32_t(r.odd), int32_t(r.even), int32_t(r.odd),
                                         int32_t(r.even), int32_t(r.odd), int32_t(r.even), int32_t(r.odd));
  const __m128i shift = _mm_cvtsi32_si128(r.shift);
  const __m256i top = _mm256_set1_epi32(int32_t(r.top));
  int32_t x = 0;
  // Sixteen samples a step from an even column; all are read before any is written.
  for (; x + 16 <= r.width; x += 16) {
    __m256i a, b;
    if constexpr (sizeof(S) == 1) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.src + x));
      a = Balance8Narrow(_mm256_cvtepu8_epi32(v), both, shift, top);
      b = Balance8Narrow(_mm256_cvtepu8_epi32(_mm_srli_si128(v, 8)), both, shift, top);
    } else {
      a = Balance8(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.src + x))), even, odd,
                   shift, top);
      b = Balance8(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.src + x + 8))), even,
                   odd, shift, top);
    }
    // Within top, so the packs saturate nothing; they work per 128-bit half.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    if constexpr (sizeof(S) == 1) {
      const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.dst + x), bytes);
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.dst + x), packed);
    }
  }
  PlainRow(r, x);
}

template <typename S>
void ApplyRow(const WbFactorRow<S>& r, SimdLevel level) {
  if (r.width <= 0) return;
  if (level == SimdLevel::k256 && CpuSupportsSimdLevel(SimdLevel::k256)) VectorRow(r);
  else PlainRow(r, 0);
}

template <typename S>
bool FindMultipliers(const double* factors, uint32_t top, const S* const* tables, size_t entries, uint32_t* m,
                     uint8_t* shift) {
  const double largest = std::max({factors[0], factors[1], factors[2]});
  if (!(largest >= 1.0) || !(largest < (sizeof(S) == 1 ? 255.0 : 65535.0))) return false;
  // The most fraction bits that keep every multiplier below 2^32, and an 8-bit
  // sample's product too: 16 at least, so a 16-bit sample's result stays below 2^32.
  const double limit = sizeof(S) == 1 ? 4294967296.0 / 256.0 : 4294967296.0;
  int s = 32;
  while (s > 0 && std::ceil(std::ldexp(largest, s)) >= limit) --s;
  for (int c = 0; c < 3; ++c) {
    // Rounded up: a product the factor makes whole stays whole.
    m[c] = uint32_t(std::ceil(std::ldexp(factors[c], s)));
    // Past the checked entries the formula grows from top + 1 on and is held at top.
    if (entries <= top || tables[c][top] != top) return false;
    for (size_t i = 0; i < entries; ++i) {
      if (Balanced(uint32_t(i), m[c], uint8_t(s), top) != tables[c][i]) return false;
    }
  }
  *shift = uint8_t(s);
  return true;
}

}  // namespace

void ApplyWbFactorRow(const WbFactorRow<uint8_t>& row, SimdLevel level) { ApplyRow(row, level); }
void ApplyWbFactorRow(const WbFactorRow<uint16_t>& row, SimdLevel level) { ApplyRow(row, level); }

bool FindWbMultipliers(const double* factors, uint32_t top, const uint8_t* const* tables, size_t entries,
                       uint32_t* multipliers, uint8_t* shift) {
  return FindMultipliers(factors, top, tables, entries, multipliers, shift);
}
bool FindWbMultipliers(const double* factors, uint32_t top, const uint16_t* const* tables, size_t entries,
                       uint32_t* multipliers, uint8_t* shift) {
  return FindMultipliers(factors, top, tables, entries, multipliers, shift);
}

}  // namespace ostrel
