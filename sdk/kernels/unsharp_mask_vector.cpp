// The 128-bit (SSSE3) and 256-bit (AVX2) forms of the unsharp mask's blur kernels.
// Only the functions marked so are compiled for those instruction sets; they run only
// when the processor has them. Unaligned loads throughout; the tail of a run goes
// through the plain form.
#include <immintrin.h>

#include "kernels/unsharp_mask.h"

// The attribute raises the instruction set per function, so the rest of the file keeps the build's
// baseline. A helper such as Load128 carries the same attribute as its callers, since these
// intrinsics cannot be inlined into a function compiled without their instruction set.
#define OSTREL_SSSE3 __attribute__((target("ssse3")))
// The avx2 target does not by itself enable fused multiply-add. That matters to TapsDoubleV256: a
// fused step rounds once where a separate multiply and add round twice, so the last bits could
// differ from the 128-bit form.
#define OSTREL_AVX2 __attribute__((target("avx2")))

namespace ostrel {
namespace {

// Samples [i, n) of a run through the plain kernel `plain`.
template <class T, class Kernel, class Weights, class Scale>
void PlainTail(Kernel plain, const T* const* src, const Weights* w, size_t k, Scale scale, T* dst,
               size_t i, size_t n) {
  // A run that ends exactly on a block boundary leaves nothing over, so the plain kernel is not
  // called with length 0.
  if (i >= n) return;
  // The advanced row pointers go into a local array because the caller's is const. It has room for
  // kUsmMaxTaps entries, so k must not exceed that; entries from k on stay unset.
  const T* rest[kUsmMaxTaps];
  for (size_t j = 0; j < k; ++j) rest[j] = src[j] + i;
  plain(rest, w, k, scale, dst + i, n - i);
}

// Tap pair p, (coef[2p], coef[2p + 1]) with an odd last tap paired with weight 0, as
// the byte pair maddubs takes (bits 8) or the word pair madd takes (bits 16).
int32_t TapPair(const int16_t* coef, size_t k, size_t p, int bits) {
  const int32_t second = 2 * p + 1 < k ? coef[2 * p + 1] : 0;
  // The OR is a clean join only while the first coefficient is not negative, as sign extension
  // would overwrite the second. With coef = {16, 32, 16} and bits 8, pair 0 is 16 | 32 << 8 = 8208
  // and pair 1 is 16 with partner 0.
  return coef[2 * p] | second << bits;
}

// ---- 128-bit ----


OSTREL_SSSE3 inline __m128i Load128(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// 8-bit samples, tap pairs through maddubs: sums stay below 64 x 255, inside signed 16
// bits.
OSTREL_SSSE3 void TapsFixed8V128(const uint8_t* const* src, const int16_t* coef, size_t k,
                             int32_t shift, uint8_t* dst, size_t n) {
  // Counts full pairs only, while the weights array is filled for (k + 1) / 2, so weights[pairs]
  // is set exactly when k is odd.
  const size_t pairs = k / 2;
  __m128i weights[(kUsmMaxTaps + 1) / 2];
  for (size_t p = 0; p < (k + 1) / 2; ++p)
    weights[p] = _mm_set1_epi16(static_cast<int16_t>(TapPair(coef, k, p, 8)));
  // Starting the sum at half of 2^shift makes the final shift round to nearest; the test avoids an
  // undefined shift by -1. Weights 16, 32, 16 with shift 6 on a flat 100 give 32 + 6400 = 6432,
  // and 6432 >> 6 = 100.
  const __m128i half = _mm_set1_epi16(static_cast<int16_t>(shift > 0 ? 1 << (shift - 1) : 0));
  const __m128i count = _mm_cvtsi32_si128(shift);
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i lo = half, hi = half;
    for (size_t p = 0; p < pairs; ++p) {
      const __m128i a = Load128(src[2 * p] + i), b = Load128(src[2 * p + 1] + i);
      // Interleaving puts the two taps' samples side by side in the byte order of TapPair. maddubs
      // reads its first operand as unsigned and its second as signed bytes, so the samples must
      // come first; swapped, a sample above 127 would count as negative.
      lo = _mm_add_epi16(lo, _mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weights[p]));
      hi = _mm_add_epi16(hi, _mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weights[p]));
    }
    if (k & 1) {
      const __m128i a = Load128(src[k - 1] + i);
      lo = _mm_add_epi16(lo, _mm_maddubs_epi16(_mm_unpacklo_epi8(a, zero), weights[pairs]));
      hi = _mm_add_epi16(hi, _mm_maddubs_epi16(_mm_unpackhi_epi8(a, zero), weights[pairs]));
    }
    // lo holds samples 0..7 and hi 8..15, so packing them in this order restores the sequence.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                   _mm_packus_epi16(_mm_srl_epi16(lo, count), _mm_srl_epi16(hi, count)));
  }
  PlainTail(UsmBlurFormsFor(SimdLevel::kPlain).taps_fixed8, src, coef, k, shift, dst, i, n);
}

// Samples biased to signed (s - 32768) so madd takes tap pairs; the sum then carries
// -32768 x 2^shift, which the arithmetic shift turns into exactly -32768, undone after
// the signed pack.
OSTREL_SSSE3 void TapsFixed16V128(const uint16_t* const* src, const int16_t* coef, size_t k,
                              int32_t shift, uint16_t* dst, size_t n) {
  const size_t pairs = k / 2;
  __m128i weights[(kUsmMaxTaps + 1) / 2];
  // One 32-bit lane holds a whole pair, the even tap in the low word, because madd adds
  // neighbouring word products into 32 bits.
  for (size_t p = 0; p < (k + 1) / 2; ++p) weights[p] = _mm_set1_epi32(TapPair(coef, k, p, 16));
  const __m128i half = _mm_set1_epi32(shift > 0 ? 1 << (shift - 1) : 0);
  const __m128i count = _mm_cvtsi32_si128(shift);
  const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i lo = half, hi = half;
    for (size_t p = 0; p < pairs; ++p) {
      // Flipping the top bit equals subtracting 32768 once the word is read as signed: 40000
      // becomes 7232 and 0 becomes -32768.
      const __m128i a = _mm_xor_si128(Load128(src[2 * p] + i), bias);
      const __m128i b = _mm_xor_si128(Load128(src[2 * p + 1] + i), bias);
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights[p]));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights[p]));
    }
    if (k & 1) {
      const __m128i a = _mm_xor_si128(Load128(src[k - 1] + i), bias);
      // The second copy of the row meets the weight 0 from TapPair, so its value does not matter
      // and no zero vector is needed.
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, a), weights[pairs]));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, a), weights[pairs]));
    }
    // The shift must be arithmetic because biased sums can be negative. Weights 1, 2, 1 with shift
    // 2 on a flat 40000 give 4 x 7232 + 2 = 28930, then 7232, and the flip restores 40000. A flat
    // 0 gives -131070, which rounds down to -32768 and so back to 0.
    const __m128i packed = _mm_packs_epi32(_mm_sra_epi32(lo, count), _mm_sra_epi32(hi, count));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(packed, bias));
  }
  PlainTail(UsmBlurFormsFor(SimdLevel::kPlain).taps_fixed16, src, coef, k, shift, dst, i, n);
}

// 8 samples widened to four vectors of two doubles.
OSTREL_SSSE3 inline void WidenHalves128(__m128i lo, __m128i hi, __m128d v[4]) {
  // The conversion reads just the two low integers of its input, so the upper two are moved down
  // by 8 bytes for the next vector.
  v[0] = _mm_cvtepi32_pd(lo);
  v[1] = _mm_cvtepi32_pd(_mm_srli_si128(lo, 8));
  v[2] = _mm_cvtepi32_pd(hi);
  v[3] = _mm_cvtepi32_pd(_mm_srli_si128(hi, 8));
}
OSTREL_SSSE3 inline void Widen128(const uint8_t* p, __m128d v[4]) {
  const __m128i zero = _mm_setzero_si128();
  // Loads exactly 8 bytes, the size of one block, so nothing beyond the block is read.
  // Interleaving with zero widens without a sign, here to 16 and in the next step to 32 bits.
  const __m128i x = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  WidenHalves128(_mm_unpacklo_epi16(x, zero), _mm_unpackhi_epi16(x, zero), v);
}
OSTREL_SSSE3 inline void Widen128(const uint16_t* p, __m128d v[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  WidenHalves128(_mm_unpacklo_epi16(x, zero), _mm_unpackhi_epi16(x, zero), v);
}

// The same operations in the same order as the plain form, two samples per
// instruction: a product per tap, added to the sum tap by tap, then the division,
// the half and truncation.
template <class T>
OSTREL_SSSE3 void TapsDoubleV128(const T* const* src, const double* w, size_t k, double weightSum,
                              T* dst, size_t n) {
  // The sum is divided by weightSum rather than multiplied by its reciprocal, which would round
  // differently from the plain form.
  const __m128d ws = _mm_set1_pd(weightSum), half = _mm_set1_pd(0.5);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128d sum[4], v[4];
    // Tap 0 starts the sum outside the loop, so src[0] and w[0] are read whatever k is; k must be
    // at least 1 once a block runs.
    Widen128(src[0] + i, v);
    const __m128d w0 = _mm_set1_pd(w[0]);
    for (int q = 0; q < 4; ++q) sum[q] = _mm_mul_pd(w0, v[q]);
    // Taps are added in ascending order because floating-point addition is not associative;
    // regrouping them could change a result that lies near a rounding step.
    for (size_t j = 1; j < k; ++j) {
      Widen128(src[j] + i, v);
      const __m128d wj = _mm_set1_pd(w[j]);
      for (int q = 0; q < 4; ++q) sum[q] = _mm_add_pd(sum[q], _mm_mul_pd(wj, v[q]));
    }
    __m128i r[4];
    // Adding a half and truncating rounds non-negative values to nearest: samples 10, 11, 11 with
    // weights 1, 2, 1 sum to 43, then 43 / 4 + 0.5 = 11.25 gives 11.
    for (int q = 0; q < 4; ++q)
      r[q] = _mm_cvttpd_epi32(_mm_add_pd(_mm_div_pd(sum[q], ws), half));
    // Two results per vector: gather the eight into two vectors of four.
    const __m128i lo = _mm_unpacklo_epi64(r[0], r[1]), hi = _mm_unpacklo_epi64(r[2], r[3]);
    if constexpr (sizeof(T) == 1) {
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), bytes);
    } else {
      // Values up to 65535: pack biased to signed, then undo the bias.
      const __m128i b32 = _mm_set1_epi32(32768), b16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
      // SSSE3 has no unsigned pack from 32 to 16 bits, and the signed one would cap values at
      // 32767. Biased, 65535 passes as 32767 and the flip turns it back into 65535.
      const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, b32), _mm_sub_epi32(hi, b32));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(packed, b16));
    }
  }
  const UsmBlurForms& plain = UsmBlurFormsFor(SimdLevel::kPlain);
  // The choice has to be made at compile time, since the branch for the other sample width would
  // not compile with this T.
  if constexpr (sizeof(T) == 1) PlainTail(plain.taps_double8, src, w, k, weightSum, dst, i, n);
  else PlainTail(plain.taps_double16, src, w, k, weightSum, dst, i, n);
}

// ---- 256-bit ----


OSTREL_AVX2 inline __m256i Load256(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// The 128-bit kernels' arithmetic at twice the width.
OSTREL_AVX2 void TapsFixed8V256(const uint8_t* const* src, const int16_t* coef, size_t k,
                             int32_t shift, uint8_t* dst, size_t n) {
  const size_t pairs = k / 2;
  __m256i weights[(kUsmMaxTaps + 1) / 2];
  for (size_t p = 0; p < (k + 1) / 2; ++p)
    weights[p] = _mm256_set1_epi16(static_cast<int16_t>(TapPair(coef, k, p, 8)));
  const __m256i half = _mm256_set1_epi16(static_cast<int16_t>(shift > 0 ? 1 << (shift - 1) : 0));
  const __m128i count = _mm_cvtsi32_si128(shift);
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  // Up to 31 samples are left for the plain tail, so a run shorter than 32 is done entirely there.
  for (; i + 32 <= n; i += 32) {
    __m256i lo = half, hi = half;
    for (size_t p = 0; p < pairs; ++p) {
      const __m256i a = Load256(src[2 * p] + i), b = Load256(src[2 * p + 1] + i);
      // The 256-bit unpack works inside each 128-bit half, so lo holds samples 0..7 and 16..23 and
      // hi holds 8..15 and 24..31.
      lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights[p]));
      hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights[p]));
    }
    if (k & 1) {
      const __m256i a = Load256(src[k - 1] + i);
      lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, zero), weights[pairs]));
      hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, zero), weights[pairs]));
    }
    // The pack also works per 128-bit half, which exactly undoes the split made by the unpack, so
    // no permute is needed to get samples 0..31 in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_packus_epi16(_mm256_srl_epi16(lo, count), _mm256_srl_epi16(hi, count)));
  }
  PlainTail(UsmBlurFormsFor(SimdLevel::kPlain).taps_fixed8, src, coef, k, shift, dst, i, n);
}

// Same bias scheme as TapsFixed16V128. Here lo carries samples 0..3 and 8..11 and hi 4..7 and
// 12..15, and the per-half signed pack puts them back in order.
OSTREL_AVX2 void TapsFixed16V256(const uint16_t* const* src, const int16_t* coef, size_t k,
                              int32_t shift, uint16_t* dst, size_t n) {
  const size_t pairs = k / 2;
  __m256i weights[(kUsmMaxTaps + 1) / 2];
  for (size_t p = 0; p < (k + 1) / 2; ++p) weights[p] = _mm256_set1_epi32(TapPair(coef, k, p, 16));
  const __m256i half = _mm256_set1_epi32(shift > 0 ? 1 << (shift - 1) : 0);
  const __m128i count = _mm_cvtsi32_si128(shift);
  const __m256i bias = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i lo = half, hi = half;
    for (size_t p = 0; p < pairs; ++p) {
      const __m256i a = _mm256_xor_si256(Load256(src[2 * p] + i), bias);
      const __m256i b = _mm256_xor_si256(Load256(src[2 * p + 1] + i), bias);
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights[p]));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights[p]));
    }
    if (k & 1) {
      const __m256i a = _mm256_xor_si256(Load256(src[k - 1] + i), bias);
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, a), weights[pairs]));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, a), weights[pairs]));
    }
    const __m256i packed = _mm256_packs_epi32(_mm256_sra_epi32(lo, count), _mm256_sra_epi32(hi, count));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_xor_si256(packed, bias));
  }
  PlainTail(UsmBlurFormsFor(SimdLevel::kPlain).taps_fixed16, src, coef, k, shift, dst, i, n);
}

// 16 samples widened to four vectors of four doubles.
OSTREL_AVX2 inline void Widen256(const uint8_t* p, __m256d v[4]) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Unlike the unpacks above, this widening crosses the 128-bit halves, so v[0] to v[3] hold
  // samples 0..3, 4..7, 8..11 and 12..15 in plain order.
  const __m256i a = _mm256_cvtepu8_epi32(x), b = _mm256_cvtepu8_epi32(_mm_srli_si128(x, 8));
  v[0] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(a));
  v[1] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1));
  v[2] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(b));
  v[3] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(b, 1));
}
OSTREL_AVX2 inline void Widen256(const uint16_t* p, __m256d v[4]) {
  const __m256i a = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  const __m256i b = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
  v[0] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(a));
  v[1] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1));
  v[2] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(b));
  v[3] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(b, 1));
}

// Follows TapsDoubleV128 step by step, including its tap order and the need for at least one tap,
// so that both widths round alike. Each converted vector fills four integers, so the results need
// no gathering before the pack.
template <class T>
OSTREL_AVX2 void TapsDoubleV256(const T* const* src, const double* w, size_t k, double weightSum,
                             T* dst, size_t n) {
  const __m256d ws = _mm256_set1_pd(weightSum), half = _mm256_set1_pd(0.5);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256d sum[4], v[4];
    Widen256(src[0] + i, v);
    const __m256d w0 = _mm256_set1_pd(w[0]);
    for (int q = 0; q < 4; ++q) sum[q] = _mm256_mul_pd(w0, v[q]);
    for (size_t j = 1; j < k; ++j) {
      Widen256(src[j] + i, v);
      const __m256d wj = _mm256_set1_pd(w[j]);
      for (int q = 0; q < 4; ++q) sum[q] = _mm256_add_pd(sum[q], _mm256_mul_pd(wj, v[q]));
    }
    __m128i r[4];
    for (int q = 0; q < 4; ++q)
      r[q] = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_div_pd(sum[q], ws), half));
    if constexpr (sizeof(T) == 1) {
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), bytes);
    } else {
      // Values up to 65535: pack biased to signed, then undo the bias.
      const __m128i b32 = _mm_set1_epi32(32768), b16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
      // Each round packs two vectors into 8 samples: q = 0 writes at dst + i and q = 2 at dst + i
      // + 8, which is where 4 * q comes from.
      for (int q = 0; q < 4; q += 2) {
        const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(r[q], b32), _mm_sub_epi32(r[q + 1], b32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4 * q), _mm_xor_si128(packed, b16));
      }
    }
  }
  const UsmBlurForms& plain = UsmBlurFormsFor(SimdLevel::kPlain);
  if constexpr (sizeof(T) == 1) PlainTail(plain.taps_double8, src, w, k, weightSum, dst, i, n);
  else PlainTail(plain.taps_double16, src, w, k, weightSum, dst, i, n);
}

}  // namespace

// A const object at namespace scope has internal linkage by default; declaring it extern first
// lets other source files refer to these tables.
extern const UsmBlurForms kUsmBlur128;
extern const UsmBlurForms kUsmBlur256;
const UsmBlurForms kUsmBlur128 = {
    .level = SimdLevel::k128,
    .taps_fixed8 = TapsFixed8V128,
    .taps_fixed16 = TapsFixed16V128,
    .taps_double8 = TapsDoubleV128<uint8_t>,
    .taps_double16 = TapsDoubleV128<uint16_t>,
};
// Choosing this table commits the caller to AVX2 for any of its kernels. Their tails still go
// through the kPlain table, so that one has to be reachable as well.
const UsmBlurForms kUsmBlur256 = {
    .level = SimdLevel::k256,
    .taps_fixed8 = TapsFixed8V256,
    .taps_fixed16 = TapsFixed16V256,
    .taps_double8 = TapsDoubleV256<uint8_t>,
    .taps_double16 = TapsDoubleV256<uint16_t>,
};

}  // namespace ostrel
