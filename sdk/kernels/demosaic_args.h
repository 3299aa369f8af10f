// The arguments every demosaic kernel takes, and the output layout they share.
//
// Raw frame: width x height samples, `raw_stride` samples per row, row 0 first.
// Output: height rows of width pixels, `out_channels` samples each, `out_stride`
// samples per row; image row y lies in output row y when `upside_down` is set and in
// row height - 1 - y otherwise. Kernels write samples 0, 1 and 2 only: a fourth sample
// and the row padding keep what they held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/bayer_arrangement.h"

namespace ostrel {

template <typename T>
struct DemosaicArgs {
  const T* raw = nullptr;
  size_t raw_stride = 0;            // samples per raw row (usually width)
  T* out = nullptr;
  size_t out_stride = 0;            // samples per output row
  int32_t width = 0;
  int32_t height = 0;
  uint8_t bayer_index = 0;          // 0..3
  const uint8_t* arrangement = nullptr;  // 16-entry arrangement table (bayer_arrangement.h)
  uint8_t bit_depth = 8;            // significant bits; samples are clamped to 2^bit_depth - 1
  uint8_t out_channels = 3;         // 3 or 4
  bool upside_down = false;

  // Image row y of the output.
  T* OutRow(int32_t y) const {
    const size_t row = upside_down ? size_t(y) : size_t(height - 1 - y);
    return out + row * out_stride;
  }
  const T* RawRow(int32_t y) const { return raw + size_t(y) * raw_stride; }
  // Output position of the colour at (x, y).
  uint8_t Colour(int32_t x, int32_t y) const {
    return arrangement[4 * bayer_index + 2 * (x & 1) + (y & 1)];
  }
};

using DemosaicArgs8 = DemosaicArgs<uint8_t>;
using DemosaicArgs16 = DemosaicArgs<uint16_t>;

// Standard output row length in samples: 8-bit rows padded to a multiple of 4 bytes;
// 16-bit rows hold (width x channels + 1) rounded down to even samples.
constexpr size_t DemosaicOutStride8(size_t width, size_t channels) {
  return ((width * channels * 8 + 31) / 32) * 4;
}
constexpr size_t DemosaicOutStride16(size_t width, size_t channels) {
  return (width * channels + 1) & ~size_t(1);
}

// 2^bit_depth - 1 for a sample type; a depth of 0 or beyond the type means the full type.
template <typename T>
constexpr int32_t SampleMax(uint8_t bit_depth) {
  constexpr int32_t bits = int32_t(sizeof(T) * 8);
  if (bit_depth == 0 || bit_depth >= bits) return (int32_t(1) << bits) - 1;
  return (int32_t(1) << bit_depth) - 1;
}

// Whether a kernel may run at all: at least 4 x 4 pixels, buffers present, a valid
// arrangement, 3 or 4 samples per pixel and strides that hold a row. Anything else leaves the output as it is.
template <typename T>
bool DemosaicArgsUsable(const DemosaicArgs<T>& a) {
  if (a.width < 4 || a.height < 4) return false;
  if (a.raw == nullptr || a.out == nullptr) return false;
  if (a.out_channels != 3 && a.out_channels != 4) return false;
  if (!IsBayerGroup(a.arrangement, a.bayer_index)) return false;
  return a.raw_stride >= size_t(a.width) && a.out_stride >= size_t(a.width) * a.out_channels;
}

}  // namespace ostrel
