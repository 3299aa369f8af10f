#include "kernels/bayer_border.h"

namespace ostrel {
namespace {

// sum / count; the counts a 3 x 3 neighbourhood gives divide by constants.
inline uint32_t Mean(uint32_t sum, uint32_t count) {
  switch (count) {
    case 1: return sum;
    case 2: return sum / 2;
    case 3: return sum / 3;
    case 4: return sum / 4;
    default: return sum / count;
  }
}

template <typename T>
void FillPixel(const DemosaicArgs<T>& a, int32_t x, int32_t y, const T* const* rows, T* out, int32_t max) {
  // Every neighbour is summed by its colour, the own colour's too (the pixel itself
  // included): that sum is not used, and the loop needs no unpredictable branch.
  uint32_t sum[3] = {0, 0, 0};
  uint32_t count[3] = {0, 0, 0};
  const uint8_t own = a.Colour(x, y);
  for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
    if (ny < 0 || ny >= a.height) continue;
    const T* row = rows[ny - y + 1];
    for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
      if (nx < 0 || nx >= a.width) continue;
      const uint8_t k = a.Colour(nx, ny);
      sum[k] += row[nx];
      ++count[k];
    }
  }
  T* px = out + size_t(x) * a.out_channels;
  px[own] = rows[1][x];
  for (uint8_t k = 0; k < 3; ++k) {
    if (k == own) continue;
    // A valid Bayer table gives every cell of a frame of at least 4 x 4 pixels a
    // neighbour of each other colour, so count is never 0 here. The truncated mean,
    // limited to max: with at most 8 neighbours the integer quotient is exactly the
    // truncated quotient in double precision, and it exceeds max exactly when that does.
    const uint32_t mean = Mean(sum[k], count[k]);
    px[k] = T(mean > uint32_t(max) ? uint32_t(max) : mean);
  }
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
