// The vector forms of the pixel routines, written once over a lane type
// (kernels/simd_lanes.h). The including file defines OSTREL_LANES_TARGET as its
// instruction set's target attribute and instantiates VectorFormsOf<Lanes> there, so
// each form is compiled for its own instruction set only. Unaligned loads and stores
// throughout; the tail of a run goes through the shared per-sample loops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernels/simd_lanes.h"
#include "kernels/vector_routines_forms.h"

#ifndef OSTREL_LANES_TARGET
#error "define OSTREL_LANES_TARGET before including the vector routines body"
#endif

namespace ostrel::vector_detail {
namespace {

// p[i] = Op(p[i], value) a vector at a time, the rest through Tail.
template <class L, class T, auto Op, auto Tail>
OSTREL_LANES_TARGET void EachSample(T* p, size_t n, T value) {
  constexpr size_t kStep = L::kBytes / sizeof(T);
  const auto v = sizeof(T) == 1 ? L::Set8(static_cast<uint8_t>(value)) : L::Set16(value);
  size_t i = 0;
  for (; i + kStep <= n; i += kStep) L::Store(p + i, Op(L::Load(p + i), v));
  Tail(p + i, n - i, value);
}

template <class L>
OSTREL_LANES_TARGET inline typename L::V SubtractFrom16(typename L::V s, typename L::V m) {
  return L::Sub16(m, s);
}
inline void Negate8Tail(uint8_t* p, size_t n, uint8_t) { Negate8(p, n); }

template <class L>
OSTREL_LANES_TARGET void Negate8V(uint8_t* p, size_t n) {
  EachSample<L, uint8_t, L::Xor, Negate8Tail>(p, n, 0xFF);
}

template <class L>
OSTREL_LANES_TARGET void Shift16V(uint16_t* p, size_t n, int32_t count) {
  size_t i = 0;
  if (count > 0) {
    const __m128i c = _mm_cvtsi32_si128(count);
    for (; i + L::kBytes / 2 <= n; i += L::kBytes / 2) L::Store(p + i, L::Sll16(L::Load(p + i), c));
  } else {
    const __m128i c = _mm_cvtsi32_si128(-count);
    for (; i + L::kBytes / 2 <= n; i += L::kBytes / 2) L::Store(p + i, L::Srl16(L::Load(p + i), c));
  }
  Shift16(p + i, n - i, count);
}

template <class L>
OSTREL_LANES_TARGET void Narrow16To8V(const uint16_t* src, uint8_t* dst, size_t n, int32_t shift) {
  const __m128i c = _mm_cvtsi32_si128(shift);
  const auto low = L::Set16(0xFF);
  size_t i = 0;
  for (; i + L::kBytes <= n; i += L::kBytes) {
    const auto a = L::And(L::Srl16(L::Load(src + i), c), low);
    const auto b = L::And(L::Srl16(L::Load(src + i + L::kBytes / 2), c), low);
    L::Store(dst + i, L::PackU16(a, b));
  }
  Narrow16To8(src + i, dst + i, n - i, shift);
}

// o + ((amount x d) >> 7) where |d| > threshold, else o; 32-bit lanes, unclamped.
template <class L, class V>
OSTREL_LANES_TARGET inline V Sharpen32(V o, V b, V amount, V threshold) {
  const V d = L::Sub32(o, b);
  const V v = L::Add32(o, L::Srai32(L::MulLo32(amount, d), 7));
  return L::Select(L::CmpGt32(L::Abs32(d), threshold), v, o);
}

template <class L>
OSTREL_LANES_TARGET void UsmCombine8V(const uint8_t* orig, const uint8_t* blur, uint8_t* dst,
                                      size_t n, bool skipAlpha, int32_t amount, int32_t threshold,
                                      uint8_t max) {
  using V = typename L::V;
  const V a = L::Set32(amount), t = L::Set32(threshold), m = L::Set8(max);
  // Every fourth byte: the alpha samples to keep.
  const V keep = skipAlpha ? L::Set32(static_cast<int32_t>(0xFF000000u)) : L::Zero();
  size_t i = 0;
  for (; i + L::kBytes <= n; i += L::kBytes) {
    V o[4], b[4], r[4];
    L::Widen8To32(orig + i, o);
    L::Widen8To32(blur + i, b);
    for (int q = 0; q < 4; ++q) r[q] = Sharpen32<L>(o[q], b[q], a, t);
    // Saturating packs clamp to 0..255 on the way down; then the image's maximum.
    const V v = L::MinU8(L::PackS32ToU8(r[0], r[1], r[2], r[3]), m);
    L::Store(dst + i, L::Select(keep, L::Load(dst + i), v));
  }
  UsmCombine<uint8_t>(orig + i, blur + i, dst + i, n - i, i, skipAlpha, amount, threshold, max);
}

template <class L>
OSTREL_LANES_TARGET void UsmCombine16V(const uint16_t* orig, const uint16_t* blur, uint16_t* dst,
                                       size_t n, bool skipAlpha, int32_t amount, int32_t threshold,
                                       uint16_t max) {
  using V = typename L::V;
  const V a = L::Set32(amount), t = L::Set32(threshold), m = L::Set32(max), zero = L::Zero();
  const V keep = skipAlpha ? L::Set64(0xFFFF000000000000u) : L::Zero();
  size_t i = 0;
  for (; i + L::kBytes / 2 <= n; i += L::kBytes / 2) {
    V o[2], b[2], r[2];
    L::Widen16To32(orig + i, o);
    L::Widen16To32(blur + i, b);
    for (int q = 0; q < 2; ++q) r[q] = L::Min32(L::Max32(Sharpen32<L>(o[q], b[q], a, t), zero), m);
    L::Store(dst + i, L::Select(keep, L::Load(dst + i), L::PackU32(r[0], r[1])));
  }
  UsmCombine<uint16_t>(orig + i, blur + i, dst + i, n - i, i, skipAlpha, amount, threshold, max);
}

// Grey expansion by byte shuffles. A block is 16 bytes of grey samples (one per S-byte
// sample) and gives C output vectors of 16 bytes; output vector k takes its bytes from
// the grey block through kExpand<C, S>[k] (a zero byte for a fourth sample). For C = 1
// the copy needs no shuffle.
using ExpandMask = std::array<int8_t, 16>;

template <int C, int S>
constexpr std::array<ExpandMask, C> MakeExpandMasks() {
  std::array<ExpandMask, C> m{};
  for (int k = 0; k < C; ++k)
    for (int j = 0; j < 16; ++j) {
      const int at = 16 * k + j;
      const int pixel = at / (C * S), sample = (at / S) % C, byte = at % S;
      m[k][j] = sample == 3 ? int8_t{-128} : static_cast<int8_t>(pixel * S + byte);
    }
  return m;
}

template <int C, int S>
constexpr std::array<ExpandMask, C> kExpand = MakeExpandMasks<C, S>();

template <class L, int C, class T>
OSTREL_LANES_TARGET void ExpandGreyBlocks(const T* src, T* dst, size_t pixels) {
  constexpr int S = sizeof(T);
  constexpr size_t kPixels = L::kBytes / S;  // grey samples per step
  constexpr auto& m = kExpand<C, S>;
  size_t i = 0;
  if constexpr (L::kBytes == 16) {
    for (; i + kPixels <= pixels; i += kPixels) {
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      auto* out = reinterpret_cast<__m128i*>(dst + i * C);
      for (int k = 0; k < C; ++k)
        _mm_storeu_si128(out + k, _mm_shuffle_epi8(g, _mm_loadu_si128(reinterpret_cast<const __m128i*>(m[k].data()))));
    }
  } else {
    // The first pixels through the plain loop until the output is 32-byte aligned, where
    // that is reachable: a store across two cache lines costs twice.
    const auto at = reinterpret_cast<uintptr_t>(dst);
    size_t head = 0;
    while (head < 32 && ((at + head * C * S) & 31) != 0) ++head;
    if (head == 32) head = 0;
    head = head < pixels ? head : pixels;
    ExpandGrey<T>(src, dst, head, C);
    i = head;
    // Output 128-bit half h (0 .. 2C - 1) takes its samples from grey half h / C: the
    // first C halves from the first 16 bytes. Output vector k is halves 2k and 2k + 1,
    // so it shuffles the first half twice, both halves, or the second half twice.
    __m256i masks[C];
    for (int k = 0; k < C; ++k)
      masks[k] = _mm256_setr_m128i(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m[(2 * k) % C].data())),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m[(2 * k + 1) % C].data())));
    for (; i + kPixels <= pixels; i += kPixels) {
      const auto* g = reinterpret_cast<const __m128i*>(src + i);
      const __m256i both = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g));
      const __m256i first = _mm256_broadcastsi128_si256(_mm_loadu_si128(g));
      const __m256i second = _mm256_broadcastsi128_si256(_mm_loadu_si128(g + 1));
      auto* out = reinterpret_cast<__m256i*>(dst + i * C);
      for (int k = 0; k < C; ++k) {
        const __m256i from = 2 * k + 1 < C ? first : 2 * k >= C ? second : both;
        _mm256_storeu_si256(out + k, _mm256_shuffle_epi8(from, masks[k]));
      }
    }
  }
  ExpandGrey<T>(src + i, dst + i * C, pixels - i, C);
}

template <class L, class T>
OSTREL_LANES_TARGET void ExpandGreyV(const T* src, T* dst, size_t pixels, uint8_t channels) {
  if (channels == 3) ExpandGreyBlocks<L, 3>(src, dst, pixels);
  else if (channels == 4) ExpandGreyBlocks<L, 4>(src, dst, pixels);
  else ExpandGrey<T>(src, dst, pixels, channels);
}

}  // namespace

template <class L>
constexpr VectorForms VectorFormsOf(SimdLevel level) {
  return VectorForms{
      .level = level,
      .negate8 = Negate8V<L>,
      .negate16 = EachSample<L, uint16_t, SubtractFrom16<L>, Negate16>,
      .subtract_wrap8 = EachSample<L, uint8_t, L::Sub8, SubtractWrap<uint8_t>>,
      .subtract_wrap16 = EachSample<L, uint16_t, L::Sub16, SubtractWrap<uint16_t>>,
      .subtract_sat8 = EachSample<L, uint8_t, L::SubSatU8, SubtractSat<uint8_t>>,
      .subtract_sat16 = EachSample<L, uint16_t, L::SubSatU16, SubtractSat<uint16_t>>,
      .shift16 = Shift16V<L>,
      .narrow16to8 = Narrow16To8V<L>,
      .usm_combine8 = UsmCombine8V<L>,
      .usm_combine16 = UsmCombine16V<L>,
      .clamp16 = EachSample<L, uint16_t, L::MinU16, Clamp16>,
      .expand_grey8 = ExpandGreyV<L, uint8_t>,
      .expand_grey16 = ExpandGreyV<L, uint16_t>,
  };
}

}  // namespace ostrel::vector_detail
