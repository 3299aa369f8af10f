#include "camsim/frame_pattern.h"

namespace camsim {

namespace {

uint16_t Rotr16(uint16_t v, unsigned n) { return uint16_t((v >> n) | (v << (16u - n))); }

}  // namespace

uint16_t PatternSample(uint32_t x, uint32_t y, uint32_t channel, uint64_t frame, uint8_t bits) {
  // Distinct along rows, columns, channels and frames, without period in the usual
  // sizes: a shifted or mirrored window never matches by chance.
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (channel + 1) * 0xC2B2AE3Du ^
               uint32_t(frame) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  const uint32_t mask = bits >= 16 ? 0xFFFFu : (1u << bits) - 1u;
  return uint16_t(h & mask);
}

size_t PixelBytes(const FrameGeometry& g) {
  const size_t pixels = size_t(g.width) * g.height;
  switch (g.encoding) {
    case PixelEncoding::kRaw8: return pixels;
    case PixelEncoding::kRaw16:
    case PixelEncoding::kRaw16Rotated: return pixels * 2;
    // Pixel pairs per row; an odd width ends its rows with half a pair.
    case PixelEncoding::kUyvy:
    case PixelEncoding::kVuyy: return size_t(g.width + 1) / 2 * 4 * g.height;
    case PixelEncoding::kRaw12Packed: return (size_t(g.width + 1) / 2 * 3 * g.height + 15) & ~size_t{15};
    case PixelEncoding::kRgb888: return pixels * 3;
  }
  return 0;
}

size_t RowBytes(const FrameGeometry& g) {
  if (g.encoding == PixelEncoding::kRaw12Packed) return size_t(g.width + 1) / 2 * 3;
  return PixelBytes({g.width, 1, g.encoding, g.bits});
}

namespace {

// Encodes the samples `sample(x, y, channel, bits)` of `g`.
template <typename Sample>
std::vector<uint8_t> Encode(const FrameGeometry& g, Sample&& sample) {
  std::vector<uint8_t> out(PixelBytes(g));  // the packing filler stays 0
  uint8_t* p = out.data();
  for (uint32_t y = 0; y < g.height; ++y) {
    for (uint32_t x = 0; x < g.width; ++x) {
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
              p[0] = c1, p[1] = c2, p[2] = y1, p[3] = y0;
            }
            p += 4;
          }
          break;
      }
    }
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodePattern(const FrameGeometry& g, uint64_t frame) {
  return Encode(g, [frame](uint32_t x, uint32_t y, uint32_t channel, uint8_t bits) {
    return PatternSample(x, y, channel, frame, bits);
  });
}

std::vector<uint8_t> EncodeBand(const FrameGeometry& g) {
  const bool yuv = g.encoding == PixelEncoding::kUyvy || g.encoding == PixelEncoding::kVuyy;
  return Encode(g, [yuv](uint32_t, uint32_t, uint32_t channel, uint8_t bits) {
    const uint16_t full = uint16_t(bits >= 16 ? 0xFFFFu : (1u << bits) - 1u);
    return yuv && channel != 0 ? uint16_t(full / 2 + 1) : full;
  });
}

}  // namespace camsim
