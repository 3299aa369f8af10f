// The encodings of simulated frames on the wire, over any sample function: the hash
// pattern and the test chart share them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "camsim/frame_pattern.h"

namespace camsim {

inline uint16_t Rotr16(uint16_t v, unsigned n) { return uint16_t((v >> n) | (v << (16u - n))); }

// Encodes the samples `sample(x, y, channel, bits)` of columns [x0, x1) of row `y` of
// `g` into `row` (the row's first byte). The pair encodings (RAW12PACK, UYVY, VUYY)
// take an even `x0`. The encoding is chosen once per span, not per pixel: the
// simulator encodes every frame it sends, and a branch per pixel made that most of a
// streaming test's time in the instrumented trees.
template <typename Sample>
void EncodeRowSpan(const FrameGeometry& g, uint32_t y, uint32_t x0, uint32_t x1, uint8_t* row, Sample&& sample) {
  switch (g.encoding) {
    case PixelEncoding::kRaw8: {
      uint8_t* p = row + x0;
      for (uint32_t x = x0; x < x1; ++x) *p++ = uint8_t(sample(x, y, 0, 8));
      break;
    }
    case PixelEncoding::kRaw16:
    case PixelEncoding::kRaw16Rotated: {
      const bool rotated = g.encoding == PixelEncoding::kRaw16Rotated;
      uint8_t* p = row + size_t(x0) * 2;
      for (uint32_t x = x0; x < x1; ++x, p += 2) {
        uint16_t v = sample(x, y, 0, g.bits);
        if (rotated) v = Rotr16(v, 4);
        const uint8_t le[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::memcpy(p, le, 2);
      }
      break;
    }
    case PixelEncoding::kRaw12Packed: {
      uint8_t* p = row + size_t(x0) / 2 * 3;
      for (uint32_t x = x0; x < x1; x += 2, p += 3) {
        const uint16_t a = sample(x, y, 0, 12);
        const uint16_t b = x + 1 < g.width ? sample(x + 1, y, 0, 12) : 0;
        const uint8_t packed[3] = {uint8_t(a), uint8_t((a >> 8) | ((b & 0x0F) << 4)), uint8_t(b >> 4)};
        std::memcpy(p, packed, 3);
      }
      break;
    }
    case PixelEncoding::kRgb888: {
      uint8_t* p = row + size_t(x0) * 3;
      for (uint32_t x = x0; x < x1; ++x, p += 3) {
        const uint8_t rgb[3] = {uint8_t(sample(x, y, 0, 8)), uint8_t(sample(x, y, 1, 8)), uint8_t(sample(x, y, 2, 8))};
        std::memcpy(p, rgb, 3);
      }
      break;
    }
    case PixelEncoding::kUyvy:
    case PixelEncoding::kVuyy: {
      const bool uyvy = g.encoding == PixelEncoding::kUyvy;
      uint8_t* p = row + size_t(x0) / 2 * 4;
      for (uint32_t x = x0; x < x1; x += 2, p += 4) {
        const uint8_t c1 = uint8_t(sample(x, y, 1, 8));
        const uint8_t c2 = uint8_t(sample(x, y, 2, 8));
        const uint8_t y0 = uint8_t(sample(x, y, 0, 8));
        const uint8_t y1 = x + 1 < g.width ? uint8_t(sample(x + 1, y, 0, 8)) : 0;
        const uint8_t pair[4] = {uyvy ? c1 : c2, uyvy ? y0 : c1, uyvy ? c2 : y1, uyvy ? y1 : y0};
        std::memcpy(p, pair, 4);
      }
      break;
    }
  }
}

// Encodes the samples `sample(x, y, channel, bits)` of `g`.
template <typename Sample>
std::vector<uint8_t> EncodeSamples(const FrameGeometry& g, Sample&& sample) {
  std::vector<uint8_t> out(PixelBytes(g));  // the packing filler stays 0
  const size_t row_bytes = RowBytes(g);
  for (uint32_t y = 0; y < g.height; ++y) EncodeRowSpan(g, y, 0, g.width, out.data() + size_t(y) * row_bytes, sample);
  return out;
}

}  // namespace camsim
