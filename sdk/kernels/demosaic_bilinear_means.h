// The bilinear demosaic's truncated means in 256-bit lanes of its own sample width,
// without widening: avg_epu8 and avg_epu16 round up (they sum one bit wider), so the
// truncated mean of two is theirs less the sum's low bit; of four, the two pairs'
// truncated means', which rounds up exactly when both pairs' sums were odd. `one`
// holds 1 in every lane.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "kernels/simd_lanes.h"

namespace ostrel::bilinear_means {

template <typename T>
OSTREL_TARGET_AVX2 inline __m256i RoundedUpMean(__m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1) return _mm256_avg_epu8(a, b);
  else return _mm256_avg_epu16(a, b);
}

template <typename T>
OSTREL_TARGET_AVX2 inline __m256i Less(__m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1) return _mm256_sub_epi8(a, b);
  else return _mm256_sub_epi16(a, b);
}

// (a + b) >> 1.
template <typename T>
OSTREL_TARGET_AVX2 inline __m256i Half(__m256i a, __m256i b, __m256i one) {
  return Less<T>(RoundedUpMean<T>(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), one));
}

// (a + b + c + d) >> 2.
template <typename T>
OSTREL_TARGET_AVX2 inline __m256i Quarter(__m256i a, __m256i b, __m256i c, __m256i d, __m256i one) {
  const __m256i ab = Half<T>(a, b, one), cd = Half<T>(c, d, one);
  const __m256i bothOdd = _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d));
  const __m256i roundedUp = _mm256_andnot_si256(bothOdd, _mm256_and_si256(_mm256_xor_si256(ab, cd), one));
  return Less<T>(RoundedUpMean<T>(ab, cd), roundedUp);
}

}  // namespace ostrel::bilinear_means
