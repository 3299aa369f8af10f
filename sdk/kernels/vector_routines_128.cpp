// The 128-bit form (SSSE3). Only the functions here are compiled for SSSE3; they run
// only when the processor has it. Unaligned loads and stores throughout, the tail of
// a run goes through the shared per-sample loops.
#include <immintrin.h>

#include "kernels/vector_routines_forms.h"

#define OSTREL_SSSE3 __attribute__((target("ssse3")))

namespace ostrel::vector_detail {
namespace {

OSTREL_SSSE3 inline __m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
OSTREL_SSSE3 inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

OSTREL_SSSE3 void Negate8V(uint8_t* p, size_t n) {
  const __m128i ones = _mm_set1_epi8(-1);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) Store(p + i, _mm_xor_si128(Load(p + i), ones));
  Negate8(p + i, n - i);
}

OSTREL_SSSE3 void Negate16V(uint16_t* p, size_t n, uint16_t max) {
  const __m128i m = _mm_set1_epi16(static_cast<int16_t>(max));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store(p + i, _mm_sub_epi16(m, Load(p + i)));
  Negate16(p + i, n - i, max);
}

OSTREL_SSSE3 void SubtractWrap8V(uint8_t* p, size_t n, uint8_t value) {
  const __m128i v = _mm_set1_epi8(static_cast<int8_t>(value));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) Store(p + i, _mm_sub_epi8(Load(p + i), v));
  SubtractWrap<uint8_t>(p + i, n - i, value);
}

OSTREL_SSSE3 void SubtractWrap16V(uint16_t* p, size_t n, uint16_t value) {
  const __m128i v = _mm_set1_epi16(static_cast<int16_t>(value));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store(p + i, _mm_sub_epi16(Load(p + i), v));
  SubtractWrap<uint16_t>(p + i, n - i, value);
}

OSTREL_SSSE3 void SubtractSat8V(uint8_t* p, size_t n, uint8_t value) {
  const __m128i v = _mm_set1_epi8(static_cast<int8_t>(value));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) Store(p + i, _mm_subs_epu8(Load(p + i), v));
  SubtractSat<uint8_t>(p + i, n - i, value);
}

OSTREL_SSSE3 void SubtractSat16V(uint16_t* p, size_t n, uint16_t value) {
  const __m128i v = _mm_set1_epi16(static_cast<int16_t>(value));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) Store(p + i, _mm_subs_epu16(Load(p + i), v));
  SubtractSat<uint16_t>(p + i, n - i, value);
}

OSTREL_SSSE3 void Shift16V(uint16_t* p, size_t n, int32_t count) {
  size_t i = 0;
  if (count > 0) {
    const __m128i c = _mm_cvtsi32_si128(count);
    for (; i + 8 <= n; i += 8) Store(p + i, _mm_sll_epi16(Load(p + i), c));
  } else {
    const __m128i c = _mm_cvtsi32_si128(-count);
    for (; i + 8 <= n; i += 8) Store(p + i, _mm_srl_epi16(Load(p + i), c));
  }
  Shift16(p + i, n - i, count);
}

OSTREL_SSSE3 void Narrow16To8V(const uint16_t* src, uint8_t* dst, size_t n, int32_t shift) {
  const __m128i c = _mm_cvtsi32_si128(shift);
  const __m128i low = _mm_set1_epi16(0xFF);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_and_si128(_mm_srl_epi16(Load(src + i), c), low);
    const __m128i b = _mm_and_si128(_mm_srl_epi16(Load(src + i + 8), c), low);
    Store(dst + i, _mm_packus_epi16(a, b));
  }
  Narrow16To8(src + i, dst + i, n - i, shift);
}

// Low 32 bits of the lane products (SSE4.1's mullo_epi32 from two 32x32->64 products).
OSTREL_SSSE3 inline __m128i MulLo32(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// o + ((amount x d) >> 7) where |d| > threshold, else o; 32-bit lanes, unclamped.
OSTREL_SSSE3 inline __m128i Sharpen32(__m128i o, __m128i b, __m128i amount, __m128i threshold) {
  const __m128i d = _mm_sub_epi32(o, b);
  const __m128i v = _mm_add_epi32(o, _mm_srai_epi32(MulLo32(amount, d), 7));
  const __m128i use = _mm_cmpgt_epi32(_mm_abs_epi32(d), threshold);
  return _mm_or_si128(_mm_and_si128(use, v), _mm_andnot_si128(use, o));
}

// Every fourth lane of the given lane width set: the alpha samples to keep.
OSTREL_SSSE3 inline __m128i AlphaMask8(bool skipAlpha) {
  return skipAlpha ? _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)) : _mm_setzero_si128();
}
OSTREL_SSSE3 inline __m128i AlphaMask16(bool skipAlpha) {
  return skipAlpha ? _mm_set1_epi64x(static_cast<int64_t>(0xFFFF000000000000u))
                   : _mm_setzero_si128();
}

OSTREL_SSSE3 void UsmCombine8V(const uint8_t* orig, const uint8_t* blur, uint8_t* dst, size_t n,
                               bool skipAlpha, int32_t amount, int32_t threshold, uint8_t max) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi32(amount);
  const __m128i t = _mm_set1_epi32(threshold);
  const __m128i m = _mm_set1_epi8(static_cast<int8_t>(max));
  const __m128i keep = AlphaMask8(skipAlpha);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i o = Load(orig + i);
    const __m128i b = Load(blur + i);
    const __m128i olo = _mm_unpacklo_epi8(o, zero), ohi = _mm_unpackhi_epi8(o, zero);
    const __m128i blo = _mm_unpacklo_epi8(b, zero), bhi = _mm_unpackhi_epi8(b, zero);
    const __m128i r0 = Sharpen32(_mm_unpacklo_epi16(olo, zero), _mm_unpacklo_epi16(blo, zero), a, t);
    const __m128i r1 = Sharpen32(_mm_unpackhi_epi16(olo, zero), _mm_unpackhi_epi16(blo, zero), a, t);
    const __m128i r2 = Sharpen32(_mm_unpacklo_epi16(ohi, zero), _mm_unpacklo_epi16(bhi, zero), a, t);
    const __m128i r3 = Sharpen32(_mm_unpackhi_epi16(ohi, zero), _mm_unpackhi_epi16(bhi, zero), a, t);
    // Saturating packs clamp to 0..255 on the way down; then the image's maximum.
    __m128i r = _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3));
    r = _mm_min_epu8(r, m);
    r = _mm_or_si128(_mm_andnot_si128(keep, r), _mm_and_si128(keep, Load(dst + i)));
    Store(dst + i, r);
  }
  UsmCombine<uint8_t>(orig + i, blur + i, dst + i, n - i, i, skipAlpha, amount, threshold, max);
}

OSTREL_SSSE3 inline __m128i Clamp32(__m128i v, __m128i max) {
  v = _mm_andnot_si128(_mm_srai_epi32(v, 31), v);
  const __m128i above = _mm_cmpgt_epi32(v, max);
  return _mm_or_si128(_mm_and_si128(above, max), _mm_andnot_si128(above, v));
}

// Packs 0..65535 in 32-bit lanes to 16 bits (no unsigned 32-bit pack before SSE4.1).
OSTREL_SSSE3 inline __m128i PackU32(__m128i lo, __m128i hi) {
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i p = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
  return _mm_xor_si128(p, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

OSTREL_SSSE3 void UsmCombine16V(const uint16_t* orig, const uint16_t* blur, uint16_t* dst, size_t n,
                                bool skipAlpha, int32_t amount, int32_t threshold, uint16_t max) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi32(amount);
  const __m128i t = _mm_set1_epi32(threshold);
  const __m128i m = _mm_set1_epi32(max);
  const __m128i keep = AlphaMask16(skipAlpha);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i o = Load(orig + i);
    const __m128i b = Load(blur + i);
    const __m128i r0 = Clamp32(Sharpen32(_mm_unpacklo_epi16(o, zero), _mm_unpacklo_epi16(b, zero), a, t), m);
    const __m128i r1 = Clamp32(Sharpen32(_mm_unpackhi_epi16(o, zero), _mm_unpackhi_epi16(b, zero), a, t), m);
    __m128i r = PackU32(r0, r1);
    r = _mm_or_si128(_mm_andnot_si128(keep, r), _mm_and_si128(keep, Load(dst + i)));
    Store(dst + i, r);
  }
  UsmCombine<uint16_t>(orig + i, blur + i, dst + i, n - i, i, skipAlpha, amount, threshold, max);
}

OSTREL_SSSE3 void Clamp16V(uint16_t* p, size_t n, uint16_t max) {
  const __m128i m = _mm_set1_epi16(static_cast<int16_t>(max));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s = Load(p + i);
    // s - (s -sat max) is min(s, max) without SSE4.1's unsigned minimum.
    Store(p + i, _mm_sub_epi16(s, _mm_subs_epu16(s, m)));
  }
  Clamp16(p + i, n - i, max);
}

}  // namespace

const VectorForms k128Forms = {
    .level = SimdLevel::k128,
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
