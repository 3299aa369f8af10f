// The 128-bit (SSSE3) and 256-bit (AVX2) forms of the bilinear demosaic's inner row.
// Only the functions here are compiled for those instruction sets; they run only when
// the processor has them. They compute 16 pixels at a time (the 256-bit form of 8-bit
// rows 32), both kinds of cell for every pixel, then keep the green cell's results in
// the green lanes; the plain form finishes each row. 8-bit samples are summed in 16-bit
// lanes (the 256-bit form averages bytes), 16-bit samples in 32-bit lanes (sums of four
// samples fit).
#include <immintrin.h>

#include <array>

#include "kernels/demosaic_bilinear.h"
#include "kernels/demosaic_bilinear_means.h"

#define OSTREL_SSSE3 __attribute__((target("ssse3")))
#define OSTREL_AVX2 __attribute__((target("avx2")))

namespace ostrel {
namespace {

constexpr int32_t kStep = 16;

// pshufb masks that interleave three planes of 16 bytes into 48 bytes of
// three-sample pixels: output vector o takes from plane c the bytes at the positions
// j with (16 o + j) mod 3 = c.
constexpr std::array<std::array<int8_t, 16>, 9> InterleaveMasks() {
  std::array<std::array<int8_t, 16>, 9> m{};
  for (int o = 0; o < 3; ++o)
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 16; ++j) {
        const int byte = 16 * o + j;
        m[3 * o + c][j] = byte % 3 == c ? static_cast<int8_t>(byte / 3) : int8_t{-128};
      }
  return m;
}
constexpr auto kInterleave = InterleaveMasks();

// The same for planes of eight 16-bit samples (two bytes per sample).
constexpr std::array<std::array<int8_t, 16>, 9> InterleaveMasks16() {
  std::array<std::array<int8_t, 16>, 9> m{};
  for (int o = 0; o < 3; ++o)
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 16; ++j) {
        const int sample = 8 * o + j / 2;
        m[3 * o + c][j] = sample % 3 == c ? static_cast<int8_t>(2 * (sample / 3) + j % 2) : int8_t{-128};
      }
  return m;
}
constexpr auto kInterleave16 = InterleaveMasks16();

OSTREL_SSSE3 inline __m128i Mask(const std::array<std::array<int8_t, 16>, 9>& masks, int i) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks[i].data()));
}

// Three 48-byte runs of three-sample pixels from three planes, through `masks`.
OSTREL_SSSE3 inline void Interleave3(void* out, const std::array<std::array<int8_t, 16>, 9>& masks,
                                     __m128i p0, __m128i p1, __m128i p2) {
  for (int o = 0; o < 3; ++o) {
    const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p0, Mask(masks, 3 * o)),
                                                _mm_shuffle_epi8(p1, Mask(masks, 3 * o + 1))),
                                   _mm_shuffle_epi8(p2, Mask(masks, 3 * o + 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + o, v);
  }
}

// Stores four-sample pixels `px` over `p`, keeping the bytes that `keep` marks.
OSTREL_SSSE3 inline void StoreKeeping(void* p, __m128i keep, __m128i px) {
  __m128i* q = reinterpret_cast<__m128i*>(p);
  _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), keep), px));
}

// Writes 8 pixels of 16-bit samples: samples 0, 1, 2 from p0, p1, p2; a fourth
// sample keeps its value.
template <int C>
OSTREL_SSSE3 inline void StorePixels16(uint16_t* out, __m128i p0, __m128i p1, __m128i p2) {
  if constexpr (C == 3) {
    Interleave3(out, kInterleave16, p0, p1, p2);
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi64x(static_cast<int64_t>(0xFFFF000000000000u));
    const __m128i lo01 = _mm_unpacklo_epi16(p0, p1), hi01 = _mm_unpackhi_epi16(p0, p1);
    const __m128i lo2 = _mm_unpacklo_epi16(p2, zero), hi2 = _mm_unpackhi_epi16(p2, zero);
    StoreKeeping(out, keep, _mm_unpacklo_epi32(lo01, lo2));
    StoreKeeping(out + 8, keep, _mm_unpackhi_epi32(lo01, lo2));
    StoreKeeping(out + 16, keep, _mm_unpacklo_epi32(hi01, hi2));
    StoreKeeping(out + 24, keep, _mm_unpackhi_epi32(hi01, hi2));
  }
}

// Writes 16 pixels: samples 0, 1, 2 from p0, p1, p2; a fourth sample keeps its value.
template <int C>
OSTREL_SSSE3 inline void StorePixels(uint8_t* out, __m128i p0, __m128i p1, __m128i p2) {
  if constexpr (C == 3) {
    Interleave3(out, kInterleave, p0, p1, p2);
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i lo01 = _mm_unpacklo_epi8(p0, p1), hi01 = _mm_unpackhi_epi8(p0, p1);
    const __m128i lo2 = _mm_unpacklo_epi8(p2, zero), hi2 = _mm_unpackhi_epi8(p2, zero);
    const __m128i px[4] = {_mm_unpacklo_epi16(lo01, lo2), _mm_unpackhi_epi16(lo01, lo2),
                           _mm_unpacklo_epi16(hi01, hi2), _mm_unpackhi_epi16(hi01, hi2)};
    for (int q = 0; q < 4; ++q) StoreKeeping(out + 16 * q, keep, px[q]);
  }
}

template <int C>
OSTREL_SSSE3 inline void StoreCells(uint8_t* out, int32_t own, __m128i ownColour, __m128i green,
                                    __m128i otherColour) {
  if (own == 0) StorePixels<C>(out, ownColour, green, otherColour);
  else StorePixels<C>(out, otherColour, green, ownColour);
}
template <int C>
OSTREL_SSSE3 inline void StoreCells(uint16_t* out, int32_t own, __m128i ownColour, __m128i green,
                                    __m128i otherColour) {
  if (own == 0) StorePixels16<C>(out, ownColour, green, otherColour);
  else StorePixels16<C>(out, otherColour, green, ownColour);
}

OSTREL_SSSE3 inline __m128i Widen8(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
OSTREL_SSSE3 inline __m128i Select(__m128i greenLanes, __m128i ifGreen, __m128i otherwise) {
  return _mm_or_si128(_mm_and_si128(greenLanes, ifGreen), _mm_andnot_si128(greenLanes, otherwise));
}

// Eight pixels from x in 16-bit lanes: the own colour, green and the other colour.
OSTREL_SSSE3 inline void Cells8(const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                                int32_t x, __m128i greenLanes, __m128i out[3]) {
  const __m128i m = Widen8(mid + x), ml = Widen8(mid + x - 1), mr = Widen8(mid + x + 1);
  const __m128i u = Widen8(up + x), ul = Widen8(up + x - 1), ur = Widen8(up + x + 1);
  const __m128i d = Widen8(down + x), dl = Widen8(down + x - 1), dr = Widen8(down + x + 1);
  const __m128i across = _mm_add_epi16(ml, mr), upDown = _mm_add_epi16(u, d);
  const __m128i diagonals = _mm_add_epi16(_mm_add_epi16(ul, ur), _mm_add_epi16(dl, dr));
  out[0] = Select(greenLanes, _mm_srli_epi16(across, 1), m);
  out[1] = Select(greenLanes, _mm_srli_epi16(_mm_add_epi16(m, ul), 1),
                  _mm_srli_epi16(_mm_add_epi16(across, upDown), 2));
  out[2] = Select(greenLanes, _mm_srli_epi16(upDown, 1), _mm_srli_epi16(diagonals, 2));
}

// Each form runs whole steps of 16 pixels and answers where it stopped.
template <int C>
OSTREL_SSSE3 int32_t Row128(const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                            uint8_t* out, int32_t x, int32_t xEnd, bool firstGreen, int32_t own) {
  // x is even, so lane parity is column parity.
  const __m128i greenLanes = _mm_set1_epi32(firstGreen ? 0x0000FFFF : static_cast<int32_t>(0xFFFF0000u));
  for (; x + kStep <= xEnd; x += kStep) {
    __m128i lo[3], hi[3];
    Cells8(up, mid, down, x, greenLanes, lo);
    Cells8(up, mid, down, x + 8, greenLanes, hi);
    StoreCells<C>(out + size_t(x) * C, own, _mm_packus_epi16(lo[0], hi[0]),
                  _mm_packus_epi16(lo[1], hi[1]), _mm_packus_epi16(lo[2], hi[2]));
  }
  return x;
}

// ---- 256-bit: 32 pixels a step, in bytes (the means of demosaic_bilinear_means.h) ----

using bilinear_means::Half;
using bilinear_means::Quarter;

OSTREL_AVX2 inline __m256i Load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 96 bytes of three-sample pixels from three planes of 32 bytes: each 128-bit half
// interleaves its 16 pixels through the 128-bit masks, giving output vector o of the
// first 16 pixels low and of the next 16 high; the stores put the halves in order.
OSTREL_AVX2 inline __m256i Mask256(int i) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kInterleave[i].data())));
}

OSTREL_AVX2 inline void Interleave3x256(uint8_t* out, __m256i p0, __m256i p1, __m256i p2) {
  __m256i v[3];
  for (int o = 0; o < 3; ++o) {
    v[o] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(p0, Mask256(3 * o)), _mm256_shuffle_epi8(p1, Mask256(3 * o + 1))),
                           _mm256_shuffle_epi8(p2, Mask256(3 * o + 2)));
  }
  __m256i* q = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(q, _mm256_permute2x128_si256(v[0], v[1], 0x20));
  _mm256_storeu_si256(q + 1, _mm256_permute2x128_si256(v[2], v[0], 0x30));
  _mm256_storeu_si256(q + 2, _mm256_permute2x128_si256(v[1], v[2], 0x31));
}

template <int C>
OSTREL_AVX2 int32_t Row256(const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                           uint8_t* out, int32_t x, int32_t xEnd, bool firstGreen, int32_t own) {
  // x is even, so byte parity is column parity.
  const __m256i greenLanes = _mm256_set1_epi16(firstGreen ? 0x00FF : static_cast<int16_t>(0xFF00u));
  const __m256i one = _mm256_set1_epi8(1);
  for (; x + 2 * kStep <= xEnd; x += 2 * kStep) {
    // The output lines a few steps ahead, so that their first stores do not wait for
    // them (a prefetch never faults, past the row's end either).
    __builtin_prefetch(out + size_t(x) * C + 1536, 1);
    __builtin_prefetch(out + size_t(x) * C + 1600, 1);
    const __m256i m = Load256(mid + x), ml = Load256(mid + x - 1), mr = Load256(mid + x + 1);
    const __m256i u = Load256(up + x), ul = Load256(up + x - 1), ur = Load256(up + x + 1);
    const __m256i d = Load256(down + x), dl = Load256(down + x - 1), dr = Load256(down + x + 1);
    const __m256i ownColour = _mm256_blendv_epi8(m, Half<uint8_t>(ml, mr, one), greenLanes);
    const __m256i green = _mm256_blendv_epi8(Quarter<uint8_t>(ml, mr, u, d, one), Half<uint8_t>(m, ul, one), greenLanes);
    const __m256i otherColour =
        _mm256_blendv_epi8(Quarter<uint8_t>(ul, ur, dl, dr, one), Half<uint8_t>(u, d, one), greenLanes);
    if constexpr (C == 3) {
      if (own == 0) Interleave3x256(out + size_t(x) * C, ownColour, green, otherColour);
      else Interleave3x256(out + size_t(x) * C, otherColour, green, ownColour);
    } else {
      StoreCells<C>(out + size_t(x) * C, own, _mm256_castsi256_si128(ownColour), _mm256_castsi256_si128(green),
                    _mm256_castsi256_si128(otherColour));
      StoreCells<C>(out + size_t(x + kStep) * C, own, _mm256_extracti128_si256(ownColour, 1),
                    _mm256_extracti128_si256(green, 1), _mm256_extracti128_si256(otherColour, 1));
    }
  }
  return x;
}

// 16-bit samples: eight pixels from x in 32-bit lanes.
OSTREL_AVX2 inline __m256i Widen32(const uint16_t* p) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

OSTREL_AVX2 inline void Cells16(const uint16_t* up, const uint16_t* mid, const uint16_t* down,
                                int32_t x, __m256i greenLanes, __m256i out[3]) {
  const __m256i m = Widen32(mid + x), ml = Widen32(mid + x - 1), mr = Widen32(mid + x + 1);
  const __m256i u = Widen32(up + x), ul = Widen32(up + x - 1), ur = Widen32(up + x + 1);
  const __m256i d = Widen32(down + x), dl = Widen32(down + x - 1), dr = Widen32(down + x + 1);
  const __m256i across = _mm256_add_epi32(ml, mr), upDown = _mm256_add_epi32(u, d);
  const __m256i diagonals = _mm256_add_epi32(_mm256_add_epi32(ul, ur), _mm256_add_epi32(dl, dr));
  out[0] = _mm256_blendv_epi8(m, _mm256_srli_epi32(across, 1), greenLanes);
  out[1] = _mm256_blendv_epi8(_mm256_srli_epi32(_mm256_add_epi32(across, upDown), 2),
                              _mm256_srli_epi32(_mm256_add_epi32(m, ul), 1), greenLanes);
  out[2] = _mm256_blendv_epi8(_mm256_srli_epi32(diagonals, 2), _mm256_srli_epi32(upDown, 1), greenLanes);
}

// Two runs of eight 32-bit results as sixteen 16-bit samples in order, split into
// their halves.
OSTREL_AVX2 inline void Narrow32(__m256i lo, __m256i hi, __m128i& first, __m128i& second) {
  const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
  first = _mm256_castsi256_si128(v);
  second = _mm256_extracti128_si256(v, 1);
}

template <int C>
OSTREL_AVX2 int32_t Row256x16(const uint16_t* up, const uint16_t* mid, const uint16_t* down,
                              uint16_t* out, int32_t x, int32_t xEnd, bool firstGreen,
                              int32_t own) {
  const __m256i greenLanes =
      _mm256_set1_epi64x(firstGreen ? 0x00000000FFFFFFFF : static_cast<int64_t>(0xFFFFFFFF00000000u));
  for (; x + kStep <= xEnd; x += kStep) {
    // As in the 8-bit rows (96 output bytes a step here too).
    __builtin_prefetch(out + size_t(x) * C + 1536, 1);
    __builtin_prefetch(out + size_t(x) * C + 1600, 1);
    __m256i lo[3], hi[3];
    Cells16(up, mid, down, x, greenLanes, lo);
    Cells16(up, mid, down, x + 8, greenLanes, hi);
    __m128i first[3], second[3];
    for (int k = 0; k < 3; ++k) Narrow32(lo[k], hi[k], first[k], second[k]);
    StoreCells<C>(out + size_t(x) * C, own, first[0], first[1], first[2]);
    StoreCells<C>(out + size_t(x + 8) * C, own, second[0], second[1], second[2]);
  }
  return x;
}

template <typename T>
using VectorRow = int32_t (*)(const T*, const T*, const T*, T*, int32_t, int32_t, bool, int32_t);

// A form's row: its vector steps of Step pixels for three or four samples per pixel;
// the pixels they do not cover by one more step ending at the row's end where the row
// holds one (it writes some pixels again, from the raw rows, the same), else through the
// plain form.
template <typename T, int32_t Step, VectorRow<T> Row3, VectorRow<T> Row4>
void RowWithTail(const T* up, const T* mid, const T* down, T* out, int32_t xBegin, int32_t xEnd,
                 bool firstGreen, int32_t own, int32_t channels) {
  const VectorRow<T> row = channels == 4 ? Row4 : Row3;
  int32_t x = row(up, mid, down, out, xBegin, xEnd, firstGreen, own);
  // xEnd and Step are even, so the last step starts on the column parity of xBegin.
  if (x < xEnd && xEnd - xBegin >= Step) x = row(up, mid, down, out, xEnd - Step, xEnd, firstGreen, own);
  if (x >= xEnd) return;
  const BilinearRowForms& plain = BilinearRowFormsFor(SimdLevel::kPlain);
  if constexpr (sizeof(T) == 1) plain.row8(up, mid, down, out, x, xEnd, firstGreen, own, channels);
  else plain.row16(up, mid, down, out, x, xEnd, firstGreen, own, channels);
}

// The 128-bit form of 16-bit rows: the plain one.
void PlainRow16(const uint16_t* up, const uint16_t* mid, const uint16_t* down, uint16_t* out,
                int32_t xBegin, int32_t xEnd, bool firstGreen, int32_t own, int32_t channels) {
  BilinearRowFormsFor(SimdLevel::kPlain).row16(up, mid, down, out, xBegin, xEnd, firstGreen, own, channels);
}

}  // namespace

extern const BilinearRowForms kBilinearRow128;
extern const BilinearRowForms kBilinearRow256;
const BilinearRowForms kBilinearRow128 = {SimdLevel::k128,
                                          RowWithTail<uint8_t, kStep, Row128<3>, Row128<4>>, PlainRow16};
const BilinearRowForms kBilinearRow256 = {SimdLevel::k256, RowWithTail<uint8_t, 2 * kStep, Row256<3>, Row256<4>>,
                                          RowWithTail<uint16_t, kStep, Row256x16<3>, Row256x16<4>>};

}  // namespace ostrel
