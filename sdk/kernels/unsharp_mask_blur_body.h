// The vector forms of the unsharp mask's blur kernels, written once over a lane type
// (kernels/simd_lanes.h). The including file defines OSTREL_LANES_TARGET as its
// instruction set's target attribute and instantiates UsmBlurFormsOf<Lanes> there.
// Unaligned loads throughout; the tail of a run goes through the plain form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/simd_lanes.h"
#include "kernels/unsharp_mask.h"

#ifndef OSTREL_LANES_TARGET
#error "define OSTREL_LANES_TARGET before including the blur body"
#endif

namespace ostrel::usm_detail {
namespace {

// Samples [i, n) of a run through the plain kernel `plain`.
template <class T, class Kernel, class Weights, class Scale>
void PlainTail(Kernel plain, const T* const* src, const Weights* w, size_t k, Scale scale, T* dst,
               size_t i, size_t n) {
  if (i >= n) return;
  const T* rest[kUsmMaxTaps];
  for (size_t j = 0; j < k; ++j) rest[j] = src[j] + i;
  plain(rest, w, k, scale, dst + i, n - i);
}

// Tap pair p, (coef[2p], coef[2p + 1]) with an odd last tap paired with weight 0, as
// the byte pair maddubs takes (bits 8) or the word pair madd takes (bits 16).
inline int32_t TapPair(const int16_t* coef, size_t k, size_t p, int bits) {
  const int32_t second = 2 * p + 1 < k ? coef[2 * p + 1] : 0;
  return coef[2 * p] | second << bits;
}

// 8-bit samples, tap pairs through maddubs: sums stay below 64 x 255, inside signed 16
// bits.
template <class L>
OSTREL_LANES_TARGET void TapsFixed8V(const uint8_t* const* src, const int16_t* coef, size_t k,
                                     int32_t shift, uint8_t* dst, size_t n) {
  using V = typename L::V;
  const size_t pairs = k / 2;
  V weights[(kUsmMaxTaps + 1) / 2];
  for (size_t p = 0; p < (k + 1) / 2; ++p)
    weights[p] = L::Set16(static_cast<uint16_t>(TapPair(coef, k, p, 8)));
  const V half = L::Set16(static_cast<uint16_t>(shift > 0 ? 1 << (shift - 1) : 0));
  const __m128i count = _mm_cvtsi32_si128(shift);
  const V zero = L::Zero();
  size_t i = 0;
  for (; i + L::kBytes <= n; i += L::kBytes) {
    V lo = half, hi = half;
    for (size_t p = 0; p < pairs; ++p) {
      const V a = L::Load(src[2 * p] + i), b = L::Load(src[2 * p + 1] + i);
      lo = L::Add16(lo, L::MaddUbs(L::UnpackLo8(a, b), weights[p]));
      hi = L::Add16(hi, L::MaddUbs(L::UnpackHi8(a, b), weights[p]));
    }
    if (k & 1) {
      const V a = L::Load(src[k - 1] + i);
      lo = L::Add16(lo, L::MaddUbs(L::UnpackLo8(a, zero), weights[pairs]));
      hi = L::Add16(hi, L::MaddUbs(L::UnpackHi8(a, zero), weights[pairs]));
    }
    L::Store(dst + i, L::PackU16Unpacked(L::Srl16(lo, count), L::Srl16(hi, count)));
  }
  PlainTail(UsmBlurFormsFor(SimdLevel::kPlain).taps_fixed8, src, coef, k, shift, dst, i, n);
}

// Samples biased to signed (s - 32768) so madd takes tap pairs; the sum then carries
// -32768 x 2^shift, which the arithmetic shift turns into exactly -32768, undone after
// the signed pack.
template <class L>
OSTREL_LANES_TARGET void TapsFixed16V(const uint16_t* const* src, const int16_t* coef, size_t k,
                                      int32_t shift, uint16_t* dst, size_t n) {
  using V = typename L::V;
  const size_t pairs = k / 2;
  V weights[(kUsmMaxTaps + 1) / 2];
  for (size_t p = 0; p < (k + 1) / 2; ++p) weights[p] = L::Set32(TapPair(coef, k, p, 16));
  const V half = L::Set32(shift > 0 ? 1 << (shift - 1) : 0);
  const __m128i count = _mm_cvtsi32_si128(shift);
  const V bias = L::Set16(0x8000);
  size_t i = 0;
  for (; i + L::kBytes / 2 <= n; i += L::kBytes / 2) {
    V lo = half, hi = half;
    for (size_t p = 0; p < pairs; ++p) {
      const V a = L::Xor(L::Load(src[2 * p] + i), bias);
      const V b = L::Xor(L::Load(src[2 * p + 1] + i), bias);
      lo = L::Add32(lo, L::Madd16(L::UnpackLo16(a, b), weights[p]));
      hi = L::Add32(hi, L::Madd16(L::UnpackHi16(a, b), weights[p]));
    }
    if (k & 1) {
      const V a = L::Xor(L::Load(src[k - 1] + i), bias);
      lo = L::Add32(lo, L::Madd16(L::UnpackLo16(a, a), weights[pairs]));
      hi = L::Add32(hi, L::Madd16(L::UnpackHi16(a, a), weights[pairs]));
    }
    const V packed = L::PackS32Unpacked(L::Sra32(lo, count), L::Sra32(hi, count));
    L::Store(dst + i, L::Xor(packed, bias));
  }
  PlainTail(UsmBlurFormsFor(SimdLevel::kPlain).taps_fixed16, src, coef, k, shift, dst, i, n);
}

// The same operations in the same order as the plain form, several samples per
// instruction: a product per tap, added to the sum tap by tap, then the division,
// the half and truncation.
template <class L, class T>
OSTREL_LANES_TARGET void TapsDoubleV(const T* const* src, const double* w, size_t k,
                                     double weightSum, T* dst, size_t n) {
  using D = typename L::D;
  constexpr size_t kStep = L::kBytes / 2;  // four vectors of doubles
  const D ws = L::SetD(weightSum), half = L::SetD(0.5);
  size_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    D sum[4], v[4];
    L::WidenToDouble(src[0] + i, v);
    const D w0 = L::SetD(w[0]);
    for (int q = 0; q < 4; ++q) sum[q] = L::MulD(w0, v[q]);
    for (size_t j = 1; j < k; ++j) {
      L::WidenToDouble(src[j] + i, v);
      const D wj = L::SetD(w[j]);
      for (int q = 0; q < 4; ++q) sum[q] = L::AddD(sum[q], L::MulD(wj, v[q]));
    }
    for (int q = 0; q < 4; ++q) sum[q] = L::AddD(L::DivD(sum[q], ws), half);
    L::StoreTruncated(dst + i, sum);
  }
  const UsmBlurForms& plain = UsmBlurFormsFor(SimdLevel::kPlain);
  if constexpr (sizeof(T) == 1) PlainTail(plain.taps_double8, src, w, k, weightSum, dst, i, n);
  else PlainTail(plain.taps_double16, src, w, k, weightSum, dst, i, n);
}

}  // namespace

template <class L>
constexpr UsmBlurForms UsmBlurFormsOf(SimdLevel level) {
  return UsmBlurForms{
      .level = level,
      .taps_fixed8 = TapsFixed8V<L>,
      .taps_fixed16 = TapsFixed16V<L>,
      .taps_double8 = TapsDoubleV<L, uint8_t>,
      .taps_double16 = TapsDoubleV<L, uint16_t>,
  };
}

}  // namespace ostrel::usm_detail
