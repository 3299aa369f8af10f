// The encodings of simulated frames on the wire, over any sample function: the hash
// pattern and the test chart share them.
#pragma once

#include <cstdint>
#include <vector>

#include "camsim/frame_pattern.h"

namespace camsim {

inline uint16_t Rotr16(uint16_t v, unsigned n) { return uint16_t((v >> n) | (v << (16u - n))); }

// Encodes the samples `sample(x, y, channel, bits)` of columns [x0, x1) of row `y` of
// `g` into `row` (the row's first byte). The pair encodings (RAW12PACK, UYVY, VUYY)
// take an even `x0`.
template <typename Sample>
void EncodeRowSpan(const FrameGeometry& g, uint32_t y, uint32_t x0, uint32_t x1, uint8_t* row, Sample&& sample) {
  uint8_t* p = row;
  switch (g.encoding) {
    case PixelEncoding::kRaw8: p += x0; break;
    case PixelEncoding::kRaw16:
    case PixelEncoding::kRaw16Rotated: p += size_t(x0) * 2; break;
    case PixelEncoding::kRaw12Packed: p += size_t(x0) / 2 * 3; break;
    case PixelEncoding::kRgb888: p += size_t(x0) * 3; break;
    case PixelEncoding::kUyvy:
    case PixelEncoding::kVuyy: p += size_t(x0) / 2 * 4; break;
  }
  for (uint32_t x = x0; x < x1; ++x) {
    switch (g.encoding) {
      case PixelEncoding::kRaw8: *p++ = uint8_t(sample(x, y, 0, 8)); break;
      case PixelEncoding::kRaw16:
      case PixelEncoding::kRaw16Rotated: {
        uint16_t v = sample(x, y, 0, g.bits);
        if (g.encoding == PixelEncoding::kRaw16Rotated) v = Rotr16(v, 4);
        *p++ = uint8_t(v);
        *p++ = uint8_t(v >> 8);
        break;
      }
      case PixelEncoding::kRaw12Packed:
        if ((x & 1) == 0) {
          const uint16_t a = sample(x, y, 0, 12);
          const uint16_t b = x + 1 < g.width ? sample(x + 1, y, 0, 12) : 0;
          *p++ = uint8_t(a);
          *p++ = uint8_t((a >> 8) | ((b & 0x0F) << 4));
          *p++ = uint8_t(b >> 4);
        }
        break;
      case PixelEncoding::kRgb888:
        for (uint32_t c = 0; c < 3; ++c) *p++ = uint8_t(sample(x, y, c, 8));
        break;
      case PixelEncoding::kUyvy:
      case PixelEncoding::kVuyy:
        if ((x & 1) == 0) {
          const uint8_t c1 = uint8_t(sample(x, y, 1, 8));
          const uint8_t c2 = uint8_t(sample(x, y, 2, 8));
          const uint8_t y0 = uint8_t(sample(x, y, 0, 8));
          const uint8_t y1 = x + 1 < g.width ? uint8_t(sample(x + 1, y, 0, 8)) : 0;
          if (g.encoding == PixelEncoding::kUyvy) {
            p[0] = c1, p[1] = y0, p[2] = c2, p[3] = y1;
          } else {
            p[0] = c2, p[1] = c1, p[2] = y1, p[3] = y0;
          }
          p += 4;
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
