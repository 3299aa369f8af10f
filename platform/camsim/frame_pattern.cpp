#include "camsim/frame_pattern.h"

#include <algorithm>

#include "camsim/frame_encode.h"

namespace camsim {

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

std::vector<uint8_t> EncodePattern(const FrameGeometry& g, uint64_t frame) {
  return EncodeSamples(g, [frame](uint32_t x, uint32_t y, uint32_t channel, uint8_t bits) {
    return PatternSample(x, y, channel, frame, bits);
  });
}

std::vector<uint8_t> EncodeBand(const FrameGeometry& g, float light) {
  const bool yuv = g.encoding == PixelEncoding::kUyvy || g.encoding == PixelEncoding::kVuyy;
  const float lit = std::clamp(light, 0.0f, 1.0f);
  return EncodeSamples(g, [yuv, lit](uint32_t, uint32_t, uint32_t channel, uint8_t bits) {
    const uint16_t full = uint16_t(bits >= 16 ? 0xFFFFu : (1u << bits) - 1u);
    return yuv && channel != 0 ? uint16_t(full / 2 + 1) : uint16_t(float(full) * lit + 0.5f);
  });
}

}  // namespace camsim
