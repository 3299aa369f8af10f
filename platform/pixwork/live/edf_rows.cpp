/*
 * Computes bands of rows for focus stacking: a whole-pixel shift with repeated edges and a
 * majority vote over 5 x 5 windows. Both read source rows outside their band but write only inside
 * it, so bands can run in parallel if source and destination are separate and each concurrent vote
 * has its own `counts`.
 */
#include "pixwork/live/edf_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixwork::live {

void ShiftReplicated(const cv::Mat& src, int dx, int dy, int y0, int y1, cv::Mat& dst) {
  const size_t pixel = src.elemSize();
  const int width = src.cols;
  // Columns [x0, x1) read inside the row; those left of it repeat its first pixel,
  // those right of it its last.
  const int x0 = std::clamp(-dx, 0, width);
  // With width 10 and dx 3, x0 is 0 and x1 is 7: columns 0..6 copy 3..9 and 7..9 repeat pixel 9.
  // Clamping to x0 keeps the middle part empty, never negative, when the shift exceeds the width.
  const int x1 = std::clamp(width - dx, x0, width);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* from = src.ptr(std::clamp(y + dy, 0, src.rows - 1));
    uint8_t* to = dst.ptr(y);
    for (int x = 0; x < x0; ++x) std::memcpy(to + size_t(x) * pixel, from, pixel);
    if (x1 > x0) std::memcpy(to + size_t(x0) * pixel, from + size_t(x0 + dx) * pixel, size_t(x1 - x0) * pixel);
    for (int x = x1; x < width; ++x) std::memcpy(to + size_t(x) * pixel, from + size_t(width - 1) * pixel, pixel);
  }
}

void MajorityOf5x5(const cv::Mat& take, int y0, int y1, uint8_t* counts, cv::Mat& vote) {
  const int width = take.cols;
  const int last = take.rows - 1;
  // The box mean of 25 values of 0 or 255 rounds above 127 from 13 of them on.
  constexpr int kMajority = 13;
  uint8_t* column = counts + 2;  // 5-row counts, two repeated entries beyond each end
  for (int y = y0; y < y1; ++y) {
    const uint8_t* r0 = take.ptr(std::clamp(y - 2, 0, last));
    const uint8_t* r1 = take.ptr(std::clamp(y - 1, 0, last));
    const uint8_t* r2 = take.ptr(y);
    const uint8_t* r3 = take.ptr(std::min(y + 1, last));
    const uint8_t* r4 = take.ptr(std::min(y + 2, last));
    int x = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    // The low bit turns 0 or 255 into 0 or 1, so a column sum is at most 5 and a window sum at
    // most 25, well inside a signed byte.
    const auto bit = [&](const uint8_t* row) {
      return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), one);
    };
    for (; x + 16 <= width; x += 16) {
      const __m128i sum = _mm_add_epi8(_mm_add_epi8(_mm_add_epi8(bit(r0), bit(r1)), _mm_add_epi8(bit(r2), bit(r3))), bit(r4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(column + x), sum);
    }
#endif
    for (; x < width; ++x) column[x] = uint8_t((r0[x] & 1) + (r1[x] & 1) + (r2[x] & 1) + (r3[x] & 1) + (r4[x] & 1));
    // Must follow the whole column pass and precede the row pass, which reads two entries beyond
    // each end.
    column[-2] = column[-1] = column[0];
    column[width] = column[width + 1] = column[width - 1];
    uint8_t* out = vote.ptr(y);
    x = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(kMajority - 1);
    const auto at = [&](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + x + offset)); };
    // The furthest load ends at column x + 17, at most width + 1, the last scratch entry.
    for (; x + 16 <= width; x += 16) {
      const __m128i sum = _mm_add_epi8(_mm_add_epi8(_mm_add_epi8(at(-2), at(-1)), _mm_add_epi8(at(0), at(1))), at(2));
      // The comparison sets all bits of a byte where it holds, which is the 255 the map needs.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_cmpgt_epi8(sum, below));
    }
#endif
    for (; x < width; ++x) {
      const int sum = column[x - 2] + column[x - 1] + column[x] + column[x + 1] + column[x + 2];
      out[x] = sum >= kMajority ? 255 : 0;
    }
  }
}

}  // namespace pixwork::live
