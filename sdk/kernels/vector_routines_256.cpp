// The 256-bit form (AVX2). Only the functions here are compiled for AVX2; they run
// only when the processor has it. Unaligned loads and stores throughout, the tail of
// a run goes through the shared per-sample loops.
#include <immintrin.h>

#include "kernels/vector_routines_forms.h"

#define OSTREL_AVX2 __attribute__((target("avx2")))

namespace ostrel::vector_detail {
namespace {

OSTREL_AVX2 inline __m256i Load(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
OSTREL_AVX2 inline void Store(void* p, __m256i v) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

OSTREL_AVX2 void Negate8V(uint8_t* p, size_t n) {
  const __m256i ones = _mm256_set1_epi8(-1);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) Store(p + i, _mm256_xor_si256(Load(p + i), ones));
  Negate8(p + i, n - i);
}

OSTREL_AVX2 void Negate16V(uint16_t* p, size_t n, uint16_t max) {
  const __m256i m = _mm256_set1_epi16(static_cast<int16_t>(max));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) Store(p + i, _mm256_sub_epi16(m, Load(p + i)));
  Negate16(p + i, n - i, max);
}

OSTREL_AVX2 void SubtractWrap8V(uint8_t* p, size_t n, uint8_t value) {
  const __m256i v = _mm256_set1_epi8(static_cast<int8_t>(value));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) Store(p + i, _mm256_sub_epi8(Load(p + i), v));
  SubtractWrap<uint8_t>(p + i, n - i, value);
}

OSTREL_AVX2 void SubtractWrap16V(uint16_t* p, size_t n, uint16_t value) {
  const __m256i v = _mm256_set1_epi16(static_cast<int16_t>(value));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) Store(p + i, _mm256_sub_epi16(Load(p + i), v));
  SubtractWrap<uint16_t>(p + i, n - i, value);
}

OSTREL_AVX2 void SubtractSat8V(uint8_t* p, size_t n, uint8_t value) {
  const __m256i v = _mm256_set1_epi8(static_cast<int8_t>(value));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) Store(p + i, _mm256_subs_epu8(Load(p + i), v));
  SubtractSat<uint8_t>(p + i, n - i, value);
}

OSTREL_AVX2 void SubtractSat16V(uint16_t* p, size_t n, uint16_t value) {
  const __m256i v = _mm256_set1_epi16(static_cast<int16_t>(value));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) Store(p + i, _mm256_subs_epu16(Load(p + i), v));
  SubtractSat<uint16_t>(p + i, n - i, value);
}

OSTREL_AVX2 void Shift16V(uint16_t* p, size_t n, int32_t count) {
  size_t i = 0;
  if (count > 0) {
    const __m128i c = _mm_cvtsi32_si128(count);
    for (; i + 16 <= n; i += 16) Store(p + i, _mm256_sll_epi16(Load(p + i), c));
  } else {
    const __m128i c = _mm_cvtsi32_si128(-count);
    for (; i + 16 <= n; i += 16) Store(p + i, _mm256_srl_epi16(Load(p + i), c));
  }
  Shift16(p + i, n - i, count);
}

OSTREL_AVX2 void Narrow16To8V(const uint16_t* src, uint8_t* dst, size_t n, int32_t shift) {
  const __m128i c = _mm_cvtsi32_si128(shift);
  const __m256i low = _mm256_set1_epi16(0xFF);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_and_si256(_mm256_srl_epi16(Load(src + i), c), low);
    const __m256i b = _mm256_and_si256(_mm256_srl_epi16(Load(src + i + 16), c), low);
    // The pack works per 128-bit half; the permute puts the quarters back in order.
    Store(dst + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
  }
  Narrow16To8(src + i, dst + i, n - i, shift);
}

// o + ((amount x d) >> 7) where |d| > threshold, else o; 32-bit lanes, unclamped.
OSTREL_AVX2 inline __m256i Sharpen32(__m256i o, __m256i b, __m256i amount, __m256i threshold) {
  const __m256i d = _mm256_sub_epi32(o, b);
  const __m256i v = _mm256_add_epi32(o, _mm256_srai_epi32(_mm256_mullo_epi32(amount, d), 7));
  const __m256i use = _mm256_cmpgt_epi32(_mm256_abs_epi32(d), threshold);
  return _mm256_blendv_epi8(o, v, use);
}

OSTREL_AVX2 inline __m256i Widen8(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
OSTREL_AVX2 inline __m256i Widen16(const uint16_t* p) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

OSTREL_AVX2 void UsmCombine8V(const uint8_t* orig, const uint8_t* blur, uint8_t* dst, size_t n,
                              bool skipAlpha, int32_t amount, int32_t threshold, uint8_t max) {
  const __m256i a = _mm256_set1_epi32(amount);
  const __m256i t = _mm256_set1_epi32(threshold);
  const __m256i m = _mm256_set1_epi8(static_cast<int8_t>(max));
  const __m256i keep = skipAlpha ? _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u))
                                 : _mm256_setzero_si256();
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i r0 = Sharpen32(Widen8(orig + i), Widen8(blur + i), a, t);
    const __m256i r1 = Sharpen32(Widen8(orig + i + 8), Widen8(blur + i + 8), a, t);
    const __m256i r2 = Sharpen32(Widen8(orig + i + 16), Widen8(blur + i + 16), a, t);
    const __m256i r3 = Sharpen32(Widen8(orig + i + 24), Widen8(blur + i + 24), a, t);
    // Signed saturating packs clamp to 0..255 (per 128-bit half; an unsigned first
    // step would turn 32768..65535 negative); the permute restores the order.
    __m256i r = _mm256_packus_epi16(_mm256_packs_epi32(r0, r1), _mm256_packs_epi32(r2, r3));
    r = _mm256_permutevar8x32_epi32(r, order);
    r = _mm256_min_epu8(r, m);
    Store(dst + i, _mm256_blendv_epi8(r, Load(dst + i), keep));
  }
  UsmCombine<uint8_t>(orig + i, blur + i, dst + i, n - i, i, skipAlpha, amount, threshold, max);
}

OSTREL_AVX2 void UsmCombine16V(const uint16_t* orig, const uint16_t* blur, uint16_t* dst, size_t n,
                               bool skipAlpha, int32_t amount, int32_t threshold, uint16_t max) {
  const __m256i a = _mm256_set1_epi32(amount);
  const __m256i t = _mm256_set1_epi32(threshold);
  const __m256i m = _mm256_set1_epi32(max);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i keep = skipAlpha ? _mm256_set1_epi64x(static_cast<int64_t>(0xFFFF000000000000u))
                                 : _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i r0 = Sharpen32(Widen16(orig + i), Widen16(blur + i), a, t);
    __m256i r1 = Sharpen32(Widen16(orig + i + 8), Widen16(blur + i + 8), a, t);
    r0 = _mm256_min_epi32(_mm256_max_epi32(r0, zero), m);
    r1 = _mm256_min_epi32(_mm256_max_epi32(r1, zero), m);
    const __m256i r = _mm256_permute4x64_epi64(_mm256_packus_epi32(r0, r1), 0xD8);
    Store(dst + i, _mm256_blendv_epi8(r, Load(dst + i), keep));
  }
  UsmCombine<uint16_t>(orig + i, blur + i, dst + i, n - i, i, skipAlpha, amount, threshold, max);
}

OSTREL_AVX2 void Clamp16V(uint16_t* p, size_t n, uint16_t max) {
  const __m256i m = _mm256_set1_epi16(static_cast<int16_t>(max));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) Store(p + i, _mm256_min_epu16(Load(p + i), m));
  Clamp16(p + i, n - i, max);
}

}  // namespace

const VectorForms k256Forms = {
    .level = SimdLevel::k256,
    .negate8 = Negate8V,
    .negate16 = Negate16V,
    .subtract_wrap8 = SubtractWrap8V,
    .subtract_wrap16 = SubtractWrap16V,
    .subtract_sat8 = SubtractSat8V,
    .subtract_sat16 = SubtractSat16V,
    .shift16 = Shift16V,
    .narrow16to8 = Narrow16To8V,
    .usm_combine8 = UsmCombine8V,
    .usm_combine16 = UsmCombine16V,
    .clamp16 = Clamp16V,
};

}  // namespace ostrel::vector_detail
