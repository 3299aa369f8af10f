// Internal to the vector routines: the per-sample loops every form shares (the plain
// form is made of them; the vector forms run them for the tail of a run) and the
// three form tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kernels/vector_routines.h"

namespace ostrel::vector_detail {

extern const VectorForms kPlainForms;
extern const VectorForms k128Forms;
extern const VectorForms k256Forms;

inline void Negate8(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
}
inline void Negate16(uint16_t* p, size_t n, uint16_t max) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(max - p[i]);
}
template <class T>
inline void SubtractWrap(T* p, size_t n, T value) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(p[i] - value);
}
template <class T>
inline void SubtractSat(T* p, size_t n, T value) {
  for (size_t i = 0; i < n; ++i) p[i] = p[i] > value ? static_cast<T>(p[i] - value) : T{0};
}
inline void Shift16(uint16_t* p, size_t n, int32_t count) {
  if (count > 0) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(p[i] << count);
  } else {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(p[i] >> -count);
  }
}
inline void Narrow16To8(const uint16_t* src, uint8_t* dst, size_t n, int32_t shift) {
  for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] >> shift);
}
// `first` is the index of p[0] within the run, so a tail keeps the alpha positions.
template <class T>
inline void UsmCombine(const T* orig, const T* blur, T* dst, size_t n, size_t first,
                       bool skipAlpha, int32_t amount, int32_t threshold, T max) {
  for (size_t i = 0; i < n; ++i) {
    if (skipAlpha && ((first + i) & 3) == 3) continue;
    const int32_t o = orig[i];
    const int32_t d = o - static_cast<int32_t>(blur[i]);
    int32_t v = std::abs(d) > threshold ? o + ((amount * d) >> 7) : o;
    if (v < 0) v = 0;
    if (v > max) v = max;
    dst[i] = static_cast<T>(v);
  }
}
inline void Clamp16(uint16_t* p, size_t n, uint16_t max) {
  for (size_t i = 0; i < n; ++i) p[i] = p[i] > max ? max : p[i];
}
// `pixels` grey samples to pixels of `channels` samples: 1 copies, 3 repeats the
// sample, 4 repeats it and adds a zero fourth sample.
template <class T>
inline void ExpandGrey(const T* src, T* dst, size_t pixels, uint8_t channels) {
  if (channels == 1) {
    for (size_t i = 0; i < pixels; ++i) dst[i] = src[i];
  } else if (channels == 3) {
    for (size_t i = 0; i < pixels; ++i) dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i];
  } else {
    for (size_t i = 0; i < pixels; ++i) {
      dst[4 * i] = dst[4 * i + 1] = dst[4 * i + 2] = src[i];
      dst[4 * i + 3] = 0;
    }
  }
}

}  // namespace ostrel::vector_detail
