// Lane types for width-generic vector kernels: one struct per instruction set with the
// same static operations, so a kernel body written once over `L` compiles to the
// 128-bit (SSSE3) and the 256-bit (AVX2) form.
//
// Every operation works within the vector as a whole: where AVX2 works per 128-bit half
// (packs), the 256-bit operation restores element order, so both structs give the same
// lanes in the same order. Each function carries its instruction set; a kernel body
// instantiated over one of them must be compiled for the same set, which the body
// headers do through the OSTREL_LANES_TARGET macro their including file defines.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define OSTREL_TARGET_SSSE3 __attribute__((target("ssse3"), always_inline))
#define OSTREL_TARGET_AVX2 __attribute__((target("avx2"), always_inline))
#define OSTREL_LANE_INLINE __attribute__((always_inline))

namespace ostrel::simd {

// One 32-bit lane: the plain form of kernels written over 32-bit lanes, and the tail
// of a row that is not a whole vector. Masks are all ones or all zeros as in the
// vector structs, so a body gives the same results over every lane type.
struct LanesScalar {
  using V = int32_t;
  static constexpr size_t kBytes = 4;

  OSTREL_LANE_INLINE static inline V Load(const void* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  OSTREL_LANE_INLINE static inline void Store(void* p, V v) { __builtin_memcpy(p, &v, sizeof v); }
  OSTREL_LANE_INLINE static inline V Zero() { return 0; }
  OSTREL_LANE_INLINE static inline V Set32(int32_t v) { return v; }
  OSTREL_LANE_INLINE static inline V And(V a, V b) { return a & b; }
  OSTREL_LANE_INLINE static inline V AndNot(V a, V b) { return ~a & b; }
  OSTREL_LANE_INLINE static inline V Or(V a, V b) { return a | b; }
  OSTREL_LANE_INLINE static inline V Select(V mask, V a, V b) { return (mask & a) | (~mask & b); }
  OSTREL_LANE_INLINE static inline V Add32(V a, V b) { return a + b; }
  OSTREL_LANE_INLINE static inline V Sub32(V a, V b) { return a - b; }
  OSTREL_LANE_INLINE static inline V Abs32(V a) { return a < 0 ? -a : a; }
  OSTREL_LANE_INLINE static inline V Srai32(V a, int n) { return a >> n; }
  OSTREL_LANE_INLINE static inline V Slli32(V a, int n) { return static_cast<V>(static_cast<uint32_t>(a) << n); }
  OSTREL_LANE_INLINE static inline V CmpGt32(V a, V b) { return a > b ? -1 : 0; }
  OSTREL_LANE_INLINE static inline V CmpEq32(V a, V b) { return a == b ? -1 : 0; }
  OSTREL_LANE_INLINE static inline V Min32(V a, V b) { return a < b ? a : b; }
  OSTREL_LANE_INLINE static inline V Max32(V a, V b) { return a > b ? a : b; }
  OSTREL_LANE_INLINE static inline V DivSmall32(V a, V b) { return a / b; }
  OSTREL_LANE_INLINE static inline V MulDiv32(V a, V b, V d) {
    return static_cast<V>(int64_t{a} * b / d);
  }
  OSTREL_LANE_INLINE static inline V MulDivSmall32(V a, V b, V d) { return a * b / d; }
};

struct Lanes128 {
  using V = __m128i;
  using D = __m128d;  // doubles
  using F = __m128;   // floats
  static constexpr size_t kBytes = 16;

  OSTREL_TARGET_SSSE3 static inline V Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
  }
  OSTREL_TARGET_SSSE3 static inline void Store(void* p, V v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
  }
  OSTREL_TARGET_SSSE3 static inline V Zero() { return _mm_setzero_si128(); }
  OSTREL_TARGET_SSSE3 static inline V Set8(uint8_t v) { return _mm_set1_epi8(static_cast<int8_t>(v)); }
  OSTREL_TARGET_SSSE3 static inline V Set16(uint16_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
  OSTREL_TARGET_SSSE3 static inline V Set32(int32_t v) { return _mm_set1_epi32(v); }
  OSTREL_TARGET_SSSE3 static inline V Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<int64_t>(v)); }

  OSTREL_TARGET_SSSE3 static inline V And(V a, V b) { return _mm_and_si128(a, b); }
  OSTREL_TARGET_SSSE3 static inline V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  OSTREL_TARGET_SSSE3 static inline V Or(V a, V b) { return _mm_or_si128(a, b); }
  OSTREL_TARGET_SSSE3 static inline V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  // mask ? a : b, mask lanes all ones or all zeros.
  OSTREL_TARGET_SSSE3 static inline V Select(V mask, V a, V b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
  }

  OSTREL_TARGET_SSSE3 static inline V Sub8(V a, V b) { return _mm_sub_epi8(a, b); }
  OSTREL_TARGET_SSSE3 static inline V SubSatU8(V a, V b) { return _mm_subs_epu8(a, b); }
  OSTREL_TARGET_SSSE3 static inline V MinU8(V a, V b) { return _mm_min_epu8(a, b); }
  OSTREL_TARGET_SSSE3 static inline V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
  OSTREL_TARGET_SSSE3 static inline V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
  OSTREL_TARGET_SSSE3 static inline V MaddUbs(V a, V b) { return _mm_maddubs_epi16(a, b); }

  OSTREL_TARGET_SSSE3 static inline V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  OSTREL_TARGET_SSSE3 static inline V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  OSTREL_TARGET_SSSE3 static inline V SubSatU16(V a, V b) { return _mm_subs_epu16(a, b); }
  // s - (s -sat m) is min(s, m) without SSE4.1's unsigned minimum.
  OSTREL_TARGET_SSSE3 static inline V MinU16(V a, V b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  OSTREL_TARGET_SSSE3 static inline V Sll16(V a, __m128i c) { return _mm_sll_epi16(a, c); }
  OSTREL_TARGET_SSSE3 static inline V Srl16(V a, __m128i c) { return _mm_srl_epi16(a, c); }
  OSTREL_TARGET_SSSE3 static inline V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  OSTREL_TARGET_SSSE3 static inline V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  OSTREL_TARGET_SSSE3 static inline V Madd16(V a, V b) { return _mm_madd_epi16(a, b); }
  // Unsigned saturation of two runs of 16-bit lanes to one run of bytes, in order.
  OSTREL_TARGET_SSSE3 static inline V PackU16(V a, V b) { return _mm_packus_epi16(a, b); }
  // The same for a and b made by UnpackLo and UnpackHi of the same vectors: packing
  // per 128-bit half already restores their order.
  OSTREL_TARGET_SSSE3 static inline V PackU16Unpacked(V a, V b) { return _mm_packus_epi16(a, b); }
  OSTREL_TARGET_SSSE3 static inline V PackS32Unpacked(V a, V b) { return _mm_packs_epi32(a, b); }

  OSTREL_TARGET_SSSE3 static inline V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  OSTREL_TARGET_SSSE3 static inline V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
  OSTREL_TARGET_SSSE3 static inline V Abs32(V a) { return _mm_abs_epi32(a); }
  OSTREL_TARGET_SSSE3 static inline V Srai32(V a, int n) { return _mm_srai_epi32(a, n); }
  OSTREL_TARGET_SSSE3 static inline V Sra32(V a, __m128i c) { return _mm_sra_epi32(a, c); }
  OSTREL_TARGET_SSSE3 static inline V Slli32(V a, int n) { return _mm_slli_epi32(a, n); }
  OSTREL_TARGET_SSSE3 static inline V CmpGt32(V a, V b) { return _mm_cmpgt_epi32(a, b); }
  OSTREL_TARGET_SSSE3 static inline V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
  OSTREL_TARGET_SSSE3 static inline V Min32(V a, V b) { return Select(_mm_cmpgt_epi32(a, b), b, a); }
  OSTREL_TARGET_SSSE3 static inline V Max32(V a, V b) { return Select(_mm_cmpgt_epi32(a, b), a, b); }
  // Low 32 bits of the lane products (SSE4.1's mullo_epi32 from two 32x32->64 products).
  OSTREL_TARGET_SSSE3 static inline V MulLo32(V a, V b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
  }
  // Signed saturation of two runs of 32-bit lanes to 16 bits, in order.
  OSTREL_TARGET_SSSE3 static inline V PackS32(V a, V b) { return _mm_packs_epi32(a, b); }
  // Four runs of 32-bit lanes to bytes, in order: signed saturation to 16 bits, then
  // unsigned to 8 (an unsigned first step would turn 32768..65535 negative).
  OSTREL_TARGET_SSSE3 static inline V PackS32ToU8(V a, V b, V c, V d) {
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
  }
  // Two runs of 32-bit lanes holding 0..65535 to 16 bits, in order (no unsigned
  // 32-bit pack before SSE4.1: biased to signed and back).
  OSTREL_TARGET_SSSE3 static inline V PackU32(V a, V b) {
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i p = _mm_packs_epi32(_mm_sub_epi32(a, bias), _mm_sub_epi32(b, bias));
    return _mm_xor_si128(p, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
  }

  // The kBytes samples at p widened to 32-bit lanes, in order (out[kBytes / 4]).
  OSTREL_TARGET_SSSE3 static inline void Widen8To32(const uint8_t* p, V out[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = Load(p);
    const __m128i lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
    out[0] = _mm_unpacklo_epi16(lo, zero);
    out[1] = _mm_unpackhi_epi16(lo, zero);
    out[2] = _mm_unpacklo_epi16(hi, zero);
    out[3] = _mm_unpackhi_epi16(hi, zero);
  }
  // The kBytes / 2 samples at p widened to 32-bit lanes, in order (out[2]).
  OSTREL_TARGET_SSSE3 static inline void Widen16To32(const uint16_t* p, V out[2]) {
    const __m128i x = Load(p);
    out[0] = _mm_unpacklo_epi16(x, _mm_setzero_si128());
    out[1] = _mm_unpackhi_epi16(x, _mm_setzero_si128());
  }
  // kBytes / 4 samples at p, one per 32-bit lane.
  OSTREL_TARGET_SSSE3 static inline V Load32From8(const uint8_t* p) {
    int32_t bits;
    __builtin_memcpy(&bits, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero);
  }
  OSTREL_TARGET_SSSE3 static inline V Load32From16(const uint16_t* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(p))),
                              _mm_setzero_si128());
  }

  // Truncating signed division of 32-bit lanes whose quotient is exact in single
  // precision (|a| < 2^20, 1 <= b <= 8: the rounding error stays below the distance
  // 1/b to the next integer).
  OSTREL_TARGET_SSSE3 static inline V DivSmall32(V a, V b) {
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(a), _mm_cvtepi32_ps(b)));
  }

  // Truncated a x b / d in double precision, exact for |a|, |b| <= 65535 and a
  // quotient below 2^16 (the product is exact, the rounding error far below 1 / |d|).
  // d must not be 0.
  OSTREL_TARGET_SSSE3 static inline V MulDiv32(V a, V b, V d) {
    const __m128i ah = _mm_srli_si128(a, 8), bh = _mm_srli_si128(b, 8), dh = _mm_srli_si128(d, 8);
    const __m128d lo = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(a), _mm_cvtepi32_pd(b)), _mm_cvtepi32_pd(d));
    const __m128d hi = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(ah), _mm_cvtepi32_pd(bh)), _mm_cvtepi32_pd(dh));
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
  }

  // The same in single precision, exact for |a|, |b| <= 255: the product stays below
  // 2^24 and the quotient below 2^8.
  OSTREL_TARGET_SSSE3 static inline V MulDivSmall32(V a, V b, V d) {
    const __m128 product = _mm_mul_ps(_mm_cvtepi32_ps(a), _mm_cvtepi32_ps(b));
    return _mm_cvttps_epi32(_mm_div_ps(product, _mm_cvtepi32_ps(d)));
  }

  // kBytes / 2 samples of p widened to doubles, in order (out[4]).
  OSTREL_TARGET_SSSE3 static inline void WidenHalves(__m128i lo, __m128i hi, D v[4]) {
    v[0] = _mm_cvtepi32_pd(lo);
    v[1] = _mm_cvtepi32_pd(_mm_srli_si128(lo, 8));
    v[2] = _mm_cvtepi32_pd(hi);
    v[3] = _mm_cvtepi32_pd(_mm_srli_si128(hi, 8));
  }
  OSTREL_TARGET_SSSE3 static inline void WidenToDouble(const uint8_t* p, D v[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_unpacklo_epi8(_mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(p))), zero);
    WidenHalves(_mm_unpacklo_epi16(x, zero), _mm_unpackhi_epi16(x, zero), v);
  }
  OSTREL_TARGET_SSSE3 static inline void WidenToDouble(const uint16_t* p, D v[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = Load(p);
    WidenHalves(_mm_unpacklo_epi16(x, zero), _mm_unpackhi_epi16(x, zero), v);
  }
  OSTREL_TARGET_SSSE3 static inline D SetD(double v) { return _mm_set1_pd(v); }
  OSTREL_TARGET_SSSE3 static inline D AddD(D a, D b) { return _mm_add_pd(a, b); }
  OSTREL_TARGET_SSSE3 static inline D MulD(D a, D b) { return _mm_mul_pd(a, b); }
  OSTREL_TARGET_SSSE3 static inline D DivD(D a, D b) { return _mm_div_pd(a, b); }
  // Truncated doubles r[0..3] (kBytes / 2 results) stored as samples, in order.
  OSTREL_TARGET_SSSE3 static inline void StoreTruncated(uint8_t* dst, const D r[4]) {
    __m128i q[4];
    for (int i = 0; i < 4; ++i) q[i] = _mm_cvttpd_epi32(r[i]);
    const __m128i lo = _mm_unpacklo_epi64(q[0], q[1]), hi = _mm_unpacklo_epi64(q[2], q[3]);
    _mm_storel_epi64(static_cast<__m128i*>(static_cast<void*>(dst)),
                     _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128()));
  }
  OSTREL_TARGET_SSSE3 static inline void StoreTruncated(uint16_t* dst, const D r[4]) {
    __m128i q[4];
    for (int i = 0; i < 4; ++i) q[i] = _mm_cvttpd_epi32(r[i]);
    Store(dst, PackU32(_mm_unpacklo_epi64(q[0], q[1]), _mm_unpacklo_epi64(q[2], q[3])));
  }
};

struct Lanes256 {
  using V = __m256i;
  using D = __m256d;
  using F = __m256;
  static constexpr size_t kBytes = 32;

  OSTREL_TARGET_AVX2 static inline V Load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
  }
  OSTREL_TARGET_AVX2 static inline void Store(void* p, V v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
  }
  OSTREL_TARGET_AVX2 static inline V Zero() { return _mm256_setzero_si256(); }
  OSTREL_TARGET_AVX2 static inline V Set8(uint8_t v) { return _mm256_set1_epi8(static_cast<int8_t>(v)); }
  OSTREL_TARGET_AVX2 static inline V Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
  OSTREL_TARGET_AVX2 static inline V Set32(int32_t v) { return _mm256_set1_epi32(v); }
  OSTREL_TARGET_AVX2 static inline V Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<int64_t>(v)); }

  OSTREL_TARGET_AVX2 static inline V And(V a, V b) { return _mm256_and_si256(a, b); }
  OSTREL_TARGET_AVX2 static inline V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  OSTREL_TARGET_AVX2 static inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
  OSTREL_TARGET_AVX2 static inline V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  OSTREL_TARGET_AVX2 static inline V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }

  OSTREL_TARGET_AVX2 static inline V Sub8(V a, V b) { return _mm256_sub_epi8(a, b); }
  OSTREL_TARGET_AVX2 static inline V SubSatU8(V a, V b) { return _mm256_subs_epu8(a, b); }
  OSTREL_TARGET_AVX2 static inline V MinU8(V a, V b) { return _mm256_min_epu8(a, b); }
  OSTREL_TARGET_AVX2 static inline V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
  OSTREL_TARGET_AVX2 static inline V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
  OSTREL_TARGET_AVX2 static inline V MaddUbs(V a, V b) { return _mm256_maddubs_epi16(a, b); }

  OSTREL_TARGET_AVX2 static inline V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  OSTREL_TARGET_AVX2 static inline V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  OSTREL_TARGET_AVX2 static inline V SubSatU16(V a, V b) { return _mm256_subs_epu16(a, b); }
  OSTREL_TARGET_AVX2 static inline V MinU16(V a, V b) { return _mm256_min_epu16(a, b); }
  OSTREL_TARGET_AVX2 static inline V Sll16(V a, __m128i c) { return _mm256_sll_epi16(a, c); }
  OSTREL_TARGET_AVX2 static inline V Srl16(V a, __m128i c) { return _mm256_srl_epi16(a, c); }
  OSTREL_TARGET_AVX2 static inline V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  OSTREL_TARGET_AVX2 static inline V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  OSTREL_TARGET_AVX2 static inline V Madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
  // The pack works per 128-bit half; the permute puts the quarters back in order.
  OSTREL_TARGET_AVX2 static inline V PackU16(V a, V b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
  }
  OSTREL_TARGET_AVX2 static inline V PackU16Unpacked(V a, V b) { return _mm256_packus_epi16(a, b); }
  OSTREL_TARGET_AVX2 static inline V PackS32Unpacked(V a, V b) { return _mm256_packs_epi32(a, b); }

  OSTREL_TARGET_AVX2 static inline V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  OSTREL_TARGET_AVX2 static inline V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
  OSTREL_TARGET_AVX2 static inline V Abs32(V a) { return _mm256_abs_epi32(a); }
  OSTREL_TARGET_AVX2 static inline V Srai32(V a, int n) { return _mm256_srai_epi32(a, n); }
  OSTREL_TARGET_AVX2 static inline V Sra32(V a, __m128i c) { return _mm256_sra_epi32(a, c); }
  OSTREL_TARGET_AVX2 static inline V Slli32(V a, int n) { return _mm256_slli_epi32(a, n); }
  OSTREL_TARGET_AVX2 static inline V CmpGt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
  OSTREL_TARGET_AVX2 static inline V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  OSTREL_TARGET_AVX2 static inline V Min32(V a, V b) { return _mm256_min_epi32(a, b); }
  OSTREL_TARGET_AVX2 static inline V Max32(V a, V b) { return _mm256_max_epi32(a, b); }
  OSTREL_TARGET_AVX2 static inline V MulLo32(V a, V b) { return _mm256_mullo_epi32(a, b); }
  OSTREL_TARGET_AVX2 static inline V PackS32(V a, V b) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
  }
  OSTREL_TARGET_AVX2 static inline V PackS32ToU8(V a, V b, V c, V d) {
    const __m256i r = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    return _mm256_permutevar8x32_epi32(r, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  }
  OSTREL_TARGET_AVX2 static inline V PackU32(V a, V b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
  }

  OSTREL_TARGET_AVX2 static inline void Widen8To32(const uint8_t* p, V out[4]) {
    for (int i = 0; i < 4; ++i)
      out[i] = _mm256_cvtepu8_epi32(_mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(p + 8 * i))));
  }
  OSTREL_TARGET_AVX2 static inline void Widen16To32(const uint16_t* p, V out[2]) {
    for (int i = 0; i < 2; ++i)
      out[i] = _mm256_cvtepu16_epi32(_mm_loadu_si128(static_cast<const __m128i*>(static_cast<const void*>(p + 8 * i))));
  }
  OSTREL_TARGET_AVX2 static inline V Load32From8(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(p))));
  }
  OSTREL_TARGET_AVX2 static inline V Load32From16(const uint16_t* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(static_cast<const __m128i*>(static_cast<const void*>(p))));
  }

  OSTREL_TARGET_AVX2 static inline V DivSmall32(V a, V b) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(a), _mm256_cvtepi32_ps(b)));
  }

  OSTREL_TARGET_AVX2 static inline __m128i MulDivHalf(__m128i a, __m128i b, __m128i d) {
    return _mm256_cvttpd_epi32(
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(a), _mm256_cvtepi32_pd(b)), _mm256_cvtepi32_pd(d)));
  }
  OSTREL_TARGET_AVX2 static inline V MulDiv32(V a, V b, V d) {
    const __m128i lo = MulDivHalf(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b),
                                  _mm256_castsi256_si128(d));
    const __m128i hi = MulDivHalf(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1),
                                  _mm256_extracti128_si256(d, 1));
    return _mm256_setr_m128i(lo, hi);
  }

  OSTREL_TARGET_AVX2 static inline V MulDivSmall32(V a, V b, V d) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(a, b)), _mm256_cvtepi32_ps(d)));
  }

  OSTREL_TARGET_AVX2 static inline void WidenHalves(__m256i a, __m256i b, D v[4]) {
    v[0] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(a));
    v[1] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1));
    v[2] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(b));
    v[3] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(b, 1));
  }
  OSTREL_TARGET_AVX2 static inline void WidenToDouble(const uint8_t* p, D v[4]) {
    const __m128i x = _mm_loadu_si128(static_cast<const __m128i*>(static_cast<const void*>(p)));
    WidenHalves(_mm256_cvtepu8_epi32(x), _mm256_cvtepu8_epi32(_mm_srli_si128(x, 8)), v);
  }
  OSTREL_TARGET_AVX2 static inline void WidenToDouble(const uint16_t* p, D v[4]) {
    WidenHalves(_mm256_cvtepu16_epi32(_mm_loadu_si128(static_cast<const __m128i*>(static_cast<const void*>(p)))),
                _mm256_cvtepu16_epi32(_mm_loadu_si128(static_cast<const __m128i*>(static_cast<const void*>(p + 8)))), v);
  }
  OSTREL_TARGET_AVX2 static inline D SetD(double v) { return _mm256_set1_pd(v); }
  OSTREL_TARGET_AVX2 static inline D AddD(D a, D b) { return _mm256_add_pd(a, b); }
  OSTREL_TARGET_AVX2 static inline D MulD(D a, D b) { return _mm256_mul_pd(a, b); }
  OSTREL_TARGET_AVX2 static inline D DivD(D a, D b) { return _mm256_div_pd(a, b); }
  OSTREL_TARGET_AVX2 static inline void StoreTruncated(uint8_t* dst, const D r[4]) {
    __m128i q[4];
    for (int i = 0; i < 4; ++i) q[i] = _mm256_cvttpd_epi32(r[i]);
    _mm_storeu_si128(static_cast<__m128i*>(static_cast<void*>(dst)),
                     _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3])));
  }
  OSTREL_TARGET_AVX2 static inline void StoreTruncated(uint16_t* dst, const D r[4]) {
    __m128i q[4];
    for (int i = 0; i < 4; ++i) q[i] = _mm256_cvttpd_epi32(r[i]);
    const __m128i b32 = _mm_set1_epi32(32768), b16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    for (int i = 0; i < 4; i += 2) {
      const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(q[i], b32), _mm_sub_epi32(q[i + 1], b32));
      _mm_storeu_si128(static_cast<__m128i*>(static_cast<void*>(dst + 4 * i)), _mm_xor_si128(packed, b16));
    }
  }
};

}  // namespace ostrel::simd
