#include "kernels/bayer_border.h"

namespace ostrel {
namespace {

// ceil(2^32 / count): (sum x it) >> 32 is sum / count truncated for every sum below 2^20
// (eight 16-bit samples stay below it) and count 1 .. 8, checked for all of them. The
// count changes from pixel to pixel: a jump per count and colour cost the border more
// than its arithmetic. Count 0 (only the own colour, whose mean is not kept) gives 0.
constexpr uint64_t kReciprocal[9] = {0,          4294967296, 2147483648, 1431655766, 1073741824,
                                     858993460,  715827883,  613566757,  536870912};

inline uint32_t Mean(uint32_t sum, uint32_t count) {
  return uint32_t((uint64_t{sum} * kReciprocal[count]) >> 32);
}

template <typename T>
void FillPixel(const DemosaicArgs<T>& a, int32_t x, int32_t y, const T* const* rows, T* out, int32_t max) {
  // In a Bayer mosaic the left and right neighbours share a colour, as do the upper and
  // lower ones and the four diagonal ones: each group is summed on its own and then
  // added to its colour's sum, three updates instead of nine.
  const bool left = x > 0, right = x + 1 < a.width, above = y > 0, below = y + 1 < a.height;
  const T* up = rows[0];
  const T* mid = rows[1];
  const T* down = rows[2];
  uint32_t across = 0, vertical = 0, diagonal = 0;
  uint32_t nAcross = 0, nVertical = 0, nDiagonal = 0;
  if (left) across += mid[x - 1], ++nAcross;
  if (right) across += mid[x + 1], ++nAcross;
  if (above) {
    vertical += up[x], ++nVertical;
    if (left) diagonal += up[x - 1], ++nDiagonal;
    if (right) diagonal += up[x + 1], ++nDiagonal;
  }
  if (below) {
    vertical += down[x], ++nVertical;
    if (left) diagonal += down[x - 1], ++nDiagonal;
    if (right) diagonal += down[x + 1], ++nDiagonal;
  }
  uint32_t sum[3] = {0, 0, 0};
  uint32_t count[3] = {0, 0, 0};
  const uint8_t own = a.Colour(x, y);
  sum[a.Colour(x + 1, y)] += across;
  count[a.Colour(x + 1, y)] += nAcross;
  sum[a.Colour(x, y + 1)] += vertical;
  count[a.Colour(x, y + 1)] += nVertical;
  sum[a.Colour(x + 1, y + 1)] += diagonal;
  count[a.Colour(x + 1, y + 1)] += nDiagonal;
  T* px = out + size_t(x) * a.out_channels;
  // Every position's mean, limited to max, then the own colour's raw sample over its
  // own: no branch on the colour. A valid Bayer table gives every cell of a frame of
  // at least 4 x 4 pixels a neighbour of each other colour. With at most 8 neighbours
  // the integer quotient is exactly the truncated quotient in double precision, and it
  // exceeds max exactly when that does.
  for (uint8_t k = 0; k < 3; ++k) {
    const uint32_t mean = Mean(sum[k], count[k]);
    px[k] = T(mean > uint32_t(max) ? uint32_t(max) : mean);
  }
  px[own] = mid[x];
}

// What is the same for every pixel of one column parity of a row that is not on the
// left or right edge: which colour each group of neighbours adds to, and the reciprocal
// of each colour's count.
struct SpanParity {
  uint8_t own, across, vertical, diagonal;
  uint64_t reciprocal[3];
};

// Pixels [x0, x1) of row y, each with a left and a right neighbour (0 < x0, x1 < width):
// FillPixel's results without its branches. Above and Below: whether rows y - 1 and
// y + 1 lie in the frame; parity[x & 1] describes pixel x.
template <typename T, bool Above, bool Below>
void FillSpan(const DemosaicArgs<T>& a, const SpanParity (&parity)[2], int32_t x0, int32_t x1,
              const T* const* rows, T* out, int32_t max) {
  const T* up = rows[0];
  const T* mid = rows[1];
  const T* down = rows[2];
  for (int32_t x = x0; x < x1; ++x) {
    const SpanParity& q = parity[x & 1];
    uint32_t vertical = 0, diagonal = 0;
    if constexpr (Above) vertical += up[x], diagonal += uint32_t(up[x - 1]) + up[x + 1];
    if constexpr (Below) vertical += down[x], diagonal += uint32_t(down[x - 1]) + down[x + 1];
    uint32_t sum[3] = {0, 0, 0};
    sum[q.across] += uint32_t(mid[x - 1]) + mid[x + 1];
    sum[q.vertical] += vertical;
    sum[q.diagonal] += diagonal;
    T* px = out + size_t(x) * a.out_channels;
    for (int32_t k = 0; k < 3; ++k) {
      const uint32_t mean = uint32_t((uint64_t{sum[k]} * q.reciprocal[k]) >> 32);
      px[k] = T(mean > uint32_t(max) ? uint32_t(max) : mean);
    }
    px[q.own] = mid[x];
  }
}

template <typename T, bool Above, bool Below>
void FillRowOf(const DemosaicArgs<T>& a, int32_t y, const T* const* rows, T* out, int32_t max) {
  constexpr uint32_t kVertical = uint32_t(Above) + uint32_t(Below);
  SpanParity parity[2];
  for (int32_t p = 0; p < 2; ++p) {
    SpanParity& q = parity[p];
    q.own = a.Colour(p, y);
    q.across = a.Colour(p + 1, y);
    q.vertical = a.Colour(p, y + 1);
    q.diagonal = a.Colour(p + 1, y + 1);
    uint32_t count[3] = {0, 0, 0};
    count[q.across] += 2;
    count[q.vertical] += kVertical;
    count[q.diagonal] += 2 * kVertical;
    for (int32_t k = 0; k < 3; ++k) q.reciprocal[k] = kReciprocal[count[k]];
  }
  // The outermost columns through the general form, the others (whole rows at the top
  // and bottom, else columns 1 and width - 2) in spans.
  FillPixel(a, 0, y, rows, out, max);
  if (y < 2 || y >= a.height - 2) {
    FillSpan<T, Above, Below>(a, parity, 1, a.width - 1, rows, out, max);
  } else {
    FillSpan<T, Above, Below>(a, parity, 1, 2, rows, out, max);
    FillSpan<T, Above, Below>(a, parity, a.width - 2, a.width - 1, rows, out, max);
  }
  FillPixel(a, a.width - 1, y, rows, out, max);
}

template <typename T>
void FillRow(const DemosaicArgs<T>& a, int32_t y, const T* const* rows, T* out) {
  const int32_t max = SampleMax<T>(a.bit_depth);
  // Frames of at least 4 rows: every row has one above or below it.
  if (y > 0 && y + 1 < a.height) FillRowOf<T, true, true>(a, y, rows, out, max);
  else if (y > 0) FillRowOf<T, true, false>(a, y, rows, out, max);
  else FillRowOf<T, false, true>(a, y, rows, out, max);
}

template <typename T>
void Fill(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  for (int32_t y = 0; y < a.height; ++y) {
    // Rows outside the frame are never read: any pointer serves.
    const T* rows[3] = {a.RawRow(y > 0 ? y - 1 : y), a.RawRow(y), a.RawRow(y + 1 < a.height ? y + 1 : y)};
    FillRow(a, y, rows, a.OutRow(y));
  }
}

}  // namespace

void FillBayerBorder(const DemosaicArgs8& args) { Fill(args); }
void FillBayerBorder16(const DemosaicArgs16& args) { Fill(args); }
void FillBayerBorderRow(const DemosaicArgs8& args, int32_t y, const uint8_t* const* rows, uint8_t* out) {
  FillRow(args, y, rows, out);
}
void FillBayerBorderRow16(const DemosaicArgs16& args, int32_t y, const uint16_t* const* rows, uint16_t* out) {
  FillRow(args, y, rows, out);
}

}  // namespace ostrel
