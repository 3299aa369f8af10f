// The SSSE3 interleaving of 8-bit and 16-bit, three-sample output pixels from
// column-parity result planes of 32-bit cells, and of 8-bit ones from 16-bit cells (kernels/demosaic_column_planes.h). Runs only when the
// processor has SSSE3.
#include <immintrin.h>

#include <array>

#include "kernels/demosaic_column_planes.h"

namespace ostrel::demosaic_detail {
namespace {

// pshufb masks for 8 pixels of 3 samples (24 bytes) from `pairs` (samples 0 of
// pixels 0..7 in bytes 0..7, samples 1 in bytes 8..15) and `third` (samples 2 in bytes
// 0..7): entry [half][source] is the mask of output bytes 16 half .. 16 half + 15.
constexpr std::array<std::array<std::array<int8_t, 16>, 2>, 2> Masks() {
  std::array<std::array<std::array<int8_t, 16>, 2>, 2> m{};
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i < 16; ++i) {
      const int byte = 16 * half + i, pixel = byte / 3, sample = byte % 3;
      m[half][0][i] = byte < 24 && sample < 2 ? int8_t(8 * sample + pixel) : int8_t(-128);
      m[half][1][i] = byte < 24 && sample == 2 ? int8_t(pixel) : int8_t(-128);
    }
  return m;
}
constexpr auto kMasks = Masks();

// pshufb masks for 8 pixels of three 16-bit samples (48 bytes) from three planes of
// eight samples: entry [o][c] is what output vector o (bytes 16 o .. 16 o + 15) takes
// from plane c.
constexpr std::array<std::array<std::array<int8_t, 16>, 3>, 3> Masks16() {
  std::array<std::array<std::array<int8_t, 16>, 3>, 3> m{};
  for (int o = 0; o < 3; ++o)
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 16; ++i) {
        const int sample = 8 * o + i / 2;
        m[o][c][i] = sample % 3 == c ? int8_t(2 * (sample / 3) + i % 2) : int8_t(-128);
      }
  return m;
}
constexpr auto kMasks16 = Masks16();

__attribute__((target("ssse3"))) inline __m128i Mask(int half, int source) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMasks[half][source].data()));
}

// Samples k of pixels 2j .. 2j + 7 as bytes 0..7 (values are within 0..255).
__attribute__((target("ssse3"))) inline __m128i Bytes(const int32_t* const r[2][3], int k, size_t j) {
  const __m128i even = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[0][k] + j));
  const __m128i odd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[1][k] + j));
  const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi32(even, odd), _mm_unpackhi_epi32(even, odd));
  return _mm_packus_epi16(words, words);
}

// Samples k of pixels 2j .. 2j + 7 as eight 16-bit lanes (values within 0..65535; no
// unsigned 32-bit pack before SSE4.1: biased to signed and back).
__attribute__((target("ssse3"))) inline __m128i Words(const int32_t* const r[2][3], int k, size_t j) {
  const __m128i even = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[0][k] + j));
  const __m128i odd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[1][k] + j));
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(_mm_unpacklo_epi32(even, odd), bias),
                                         _mm_sub_epi32(_mm_unpackhi_epi32(even, odd), bias));
  return _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000)));
}

// pshufb masks for 16 pixels of 3 samples (48 bytes) from three planes of 16 bytes:
// entry [o][c] is what output vector o (bytes 16 o .. 16 o + 15) takes from plane c.
constexpr std::array<std::array<std::array<int8_t, 16>, 3>, 3> Masks8x16() {
  std::array<std::array<std::array<int8_t, 16>, 3>, 3> m{};
  for (int o = 0; o < 3; ++o)
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 16; ++i) {
        const int byte = 16 * o + i;
        m[o][c][i] = byte % 3 == c ? int8_t(byte / 3) : int8_t(-128);
      }
  return m;
}
constexpr auto kMasks8x16 = Masks8x16();

// Samples k of pixels 2j .. 2j + 15 from 16-bit cells as 16 bytes (values within 0..255).
__attribute__((target("ssse3"))) inline __m128i Bytes16(const int16_t* const r[2][3], int k, size_t j) {
  const __m128i even = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[0][k] + j));
  const __m128i odd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[1][k] + j));
  return _mm_packus_epi16(_mm_unpacklo_epi16(even, odd), _mm_unpackhi_epi16(even, odd));
}

}  // namespace

__attribute__((target("ssse3"))) size_t StorePairs8x3Vector(uint8_t* out, const int16_t* const r[2][3],
                                                            size_t j, size_t end) {
  for (; j + 8 <= end; j += 8) {
    const __m128i p[3] = {Bytes16(r, 0, j), Bytes16(r, 1, j), Bytes16(r, 2, j)};
    __m128i* o = reinterpret_cast<__m128i*>(out + 6 * j);
#pragma GCC unroll 3
    for (int v = 0; v < 3; ++v) {
      __m128i bytes = _mm_setzero_si128();
      for (int c = 0; c < 3; ++c)
        bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(p[c], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMasks8x16[v][c].data()))));
      _mm_storeu_si128(o + v, bytes);
    }
  }
  return j;
}

__attribute__((target("ssse3"))) size_t StorePairs16x3Vector(uint16_t* out, const int32_t* const r[2][3],
                                                             size_t j, size_t end) {
  for (; j + 4 <= end; j += 4) {
    const __m128i p[3] = {Words(r, 0, j), Words(r, 1, j), Words(r, 2, j)};
    __m128i* o = reinterpret_cast<__m128i*>(out + 6 * j);
#pragma GCC unroll 3
    for (int v = 0; v < 3; ++v) {
      __m128i word = _mm_setzero_si128();
      for (int c = 0; c < 3; ++c)
        word = _mm_or_si128(word, _mm_shuffle_epi8(p[c], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMasks16[v][c].data()))));
      _mm_storeu_si128(o + v, word);
    }
  }
  return j;
}

__attribute__((target("ssse3"))) size_t StorePairs8x3Vector(uint8_t* out, const int32_t* const r[2][3],
                                                            size_t j, size_t end) {
  for (; j + 4 <= end; j += 4) {
    const __m128i pairs = _mm_unpacklo_epi64(Bytes(r, 0, j), Bytes(r, 1, j));
    const __m128i third = Bytes(r, 2, j);
    uint8_t* o = out + 6 * j;
    const __m128i first = _mm_or_si128(_mm_shuffle_epi8(pairs, Mask(0, 0)), _mm_shuffle_epi8(third, Mask(0, 1)));
    const __m128i second = _mm_or_si128(_mm_shuffle_epi8(pairs, Mask(1, 0)), _mm_shuffle_epi8(third, Mask(1, 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), second);
  }
  return j;
}

}  // namespace ostrel::demosaic_detail
