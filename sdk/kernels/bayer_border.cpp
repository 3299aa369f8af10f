#include "kernels/bayer_border.h"

namespace ostrel {
namespace {

template <typename T>
void FillPixel(const DemosaicArgs<T>& a, int32_t x, int32_t y, int32_t max) {
  uint32_t sum[3] = {0, 0, 0};
  uint32_t count[3] = {0, 0, 0};
  const uint8_t own = a.Colour(x, y);
  for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
    if (ny < 0 || ny >= a.height) continue;
    const T* row = a.RawRow(ny);
    for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
      if (nx < 0 || nx >= a.width) continue;
      const uint8_t k = a.Colour(nx, ny);
      if (k == own) continue;  // also skips the pixel itself
      sum[k] += row[nx];
      ++count[k];
    }
  }
  T* px = a.OutRow(y) + size_t(x) * a.out_channels;
  px[own] = a.RawRow(y)[x];
  for (uint8_t k = 0; k < 3; ++k) {
    if (k == own) continue;
    // A valid Bayer table gives every cell of a frame of at least 4 x 4 pixels a
    // neighbour of each other colour, so count is never 0 here.
    const double mean = double(sum[k]) / double(count[k]);
    px[k] = mean > double(max) ? T(max) : T(uint32_t(mean));
  }
}

template <typename T>
void Fill(const DemosaicArgs<T>& a) {
  if (!DemosaicArgsUsable(a)) return;
  const int32_t max = SampleMax<T>(a.bit_depth);
  for (int32_t y = 0; y < a.height; ++y) {
    if (y < 2 || y >= a.height - 2) {
      for (int32_t x = 0; x < a.width; ++x) FillPixel(a, x, y, max);
    } else {
      for (int32_t x : {0, 1, a.width - 2, a.width - 1}) FillPixel(a, x, y, max);
    }
  }
}

}  // namespace

void FillBayerBorder(const DemosaicArgs8& args) { Fill(args); }
void FillBayerBorder16(const DemosaicArgs16& args) { Fill(args); }

}  // namespace ostrel
