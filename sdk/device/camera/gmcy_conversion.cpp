#include "device/camera/gmcy_conversion.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel {
namespace {

constexpr uint32_t kMinWidth = 4, kMinHeight = 6;

// Halving toward minus infinity (an arithmetic shift).
constexpr int32_t Half(int32_t v) { return v >> 1; }

// One result sample at column j. X and Y are the differences of the rows the row
// index names; odd columns use them negated.
template <typename T>
inline T Sample(const T* top, const T* bottom, uint32_t j, bool swap, bool odd_row, int32_t max) {
  const int32_t t = (int32_t(top[j - 1]) + top[j + 1]) / 2 - top[j];
  const int32_t u = (int32_t(bottom[j - 1]) + bottom[j + 1]) / 2 - bottom[j];
  const int32_t h = (int32_t(top[j]) + top[j + 1] + bottom[j] + bottom[j + 1]) / 4;
  int32_t x = swap ? u : t, y = swap ? t : u;
  const bool odd_column = (j & 1) != 0;
  if (odd_column) {
    x = -x;
    y = -y;
  }
  int32_t v;
  if (odd_row && odd_column)
    v = h - 2 * y - Half(x);
  else if (odd_row || odd_column)
    v = 2 * h - x + y;
  else
    v = h + Half(y) + 2 * x;
  return T(std::clamp(v, 0, max));
}

#if defined(__SSE2__)
// Eight samples as 16-bit lanes (12-bit samples and every sum below fit in them).
inline __m128i Load(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
inline __m128i Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
}
inline void Store(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Eight result samples from column j (odd) on: lanes 0, 2, 4, 6 are odd columns. Both
// parities' formulas (the odd ones with the negation folded in) are computed and the
// lane picks its own.
template <typename T>
inline void EightSamples(const T* top, const T* bottom, T* out, uint32_t j, bool swap, bool odd_row, __m128i max) {
  const __m128i tc = Load(top + j), tn = Load(top + j + 1), bc = Load(bottom + j), bn = Load(bottom + j + 1);
  const __m128i t = _mm_sub_epi16(_mm_srai_epi16(_mm_add_epi16(Load(top + j - 1), tn), 1), tc);
  const __m128i u = _mm_sub_epi16(_mm_srai_epi16(_mm_add_epi16(Load(bottom + j - 1), bn), 1), bc);
  const __m128i h = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(tc, tn), _mm_add_epi16(bc, bn)), 2);
  const __m128i x = swap ? u : t, y = swap ? t : u;
  const __m128i h2 = _mm_add_epi16(h, h);
  __m128i odd, even;
  if (odd_row) {
    // c = h + 2Y - (-X) / 2;  b = 2h - X + Y
    const __m128i half_neg_x = _mm_srai_epi16(_mm_sub_epi16(_mm_setzero_si128(), x), 1);
    odd = _mm_sub_epi16(_mm_add_epi16(h, _mm_add_epi16(y, y)), half_neg_x);
    even = _mm_add_epi16(_mm_sub_epi16(h2, x), y);
  } else {
    // b = 2h + X - Y;  a = h + Y / 2 + 2X
    odd = _mm_sub_epi16(_mm_add_epi16(h2, x), y);
    even = _mm_add_epi16(_mm_add_epi16(h, _mm_srai_epi16(y, 1)), _mm_add_epi16(x, x));
  }
  const __m128i odd_lanes = _mm_set_epi16(0, -1, 0, -1, 0, -1, 0, -1);
  __m128i v = _mm_or_si128(_mm_and_si128(odd_lanes, odd), _mm_andnot_si128(odd_lanes, even));
  v = _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), max);
  Store(out + j, v);
}
#endif

template <typename T>
void ConvertRow(const T* top, const T* bottom, T* out, uint32_t width, uint32_t row, int32_t max) {
  const bool swap = row % 4 == 0 || row % 4 == 3;
  const bool odd_row = (row & 1) != 0;
  uint32_t j = 1;
#if defined(__SSE2__)
  // Blocks of eight from an odd column, each reading up to column j + 8.
  // Sums of 12-bit samples fit the 16-bit lanes; deeper maxima take the plain path.
  if (max <= 4095) {
    const __m128i max_lanes = _mm_set1_epi16(int16_t(max));
    for (; j + 9 <= width; j += 8) EightSamples(top, bottom, out, j, swap, odd_row, max_lanes);
  }
#endif
  for (; j + 1 < width; ++j) out[j] = Sample(top, bottom, j, swap, odd_row, max);
  out[0] = out[2];
  out[width - 1] = out[width - 3];
}

template <typename T>
bool Convert(T* frame, T* scratch, uint32_t width, uint32_t height, int32_t max) {
  if (frame == nullptr || scratch == nullptr || width < kMinWidth || height < kMinHeight) return false;
  const size_t w = width;
  for (uint32_t i = 0; i + 2 < height; ++i) ConvertRow(frame + i * w, frame + (i + 2) * w, scratch + i * w, width, i, max);
  const size_t row_bytes = w * sizeof(T);
  std::memcpy(scratch, scratch + 2 * w, 2 * row_bytes);
  std::memcpy(scratch + (height - 2) * w, scratch + (height - 4) * w, 2 * row_bytes);
  std::memcpy(frame, scratch, row_bytes * height);
  return true;
}

}  // namespace

bool ConvertGmcy(uint8_t* frame, uint8_t* scratch, uint32_t width, uint32_t height, int32_t max) {
  return Convert(frame, scratch, width, height, max);
}

bool ConvertGmcy(uint16_t* frame, uint16_t* scratch, uint32_t width, uint32_t height, int32_t max) {
  return Convert(frame, scratch, width, height, max);
}

}  // namespace ostrel
