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

template <typename T>
void FillRow(const DemosaicArgs<T>& a, int32_t y, const T* const* rows, T* out) {
  const int32_t max = SampleMax<T>(a.bit_depth);
  if (y < 2 || y >= a.height - 2) {
    for (int32_t x = 0; x < a.width; ++x) FillPixel(a, x, y, rows, out, max);
  } else {
    for (int32_t x : {0, 1, a.width - 2, a.width - 1}) FillPixel(a, x, y, rows, out, max);
  }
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
