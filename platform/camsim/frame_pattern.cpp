#include "camsim/frame_pattern.h"

#include <algorithm>
#include <list>
#include <mutex>

#include "camsim/frame_encode.h"

namespace camsim {

namespace {

// A sample is its column's term mixed with its row's: the row term (row, channel and
// frame) is the same along a row, so a frame computes it once per row.
uint32_t RowTerm(uint32_t y, uint32_t channel, uint64_t frame) {
  return (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (channel + 1) * 0xC2B2AE3Du ^ uint32_t(frame) * 0x27D4EB2Fu;
}

uint16_t Mix(uint32_t x, uint32_t row_term, uint8_t bits) {
  // Distinct along rows, columns, channels and frames, without period in the usual
  // sizes: a shifted or mirrored window never matches by chance.
  uint32_t h = x * 0x9E3779B1u ^ row_term;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  const uint32_t mask = bits >= 16 ? 0xFFFFu : (1u << bits) - 1u;
  return uint16_t(h & mask);
}

}  // namespace

uint16_t PatternSample(uint32_t x, uint32_t y, uint32_t channel, uint64_t frame, uint8_t bits) {
  return Mix(x, RowTerm(y, channel, frame), bits);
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
  std::vector<uint8_t> out(PixelBytes(g));  // the packing filler stays 0
  const size_t row_bytes = RowBytes(g);
  for (uint32_t y = 0; y < g.height; ++y) {
    const uint32_t terms[3] = {RowTerm(y, 0, frame), RowTerm(y, 1, frame), RowTerm(y, 2, frame)};
    EncodeRowSpan(g, y, 0, g.width, out.data() + size_t(y) * row_bytes,
                  [&terms](uint32_t x, uint32_t, uint32_t channel, uint8_t bits) { return Mix(x, terms[channel], bits); });
  }
  return out;
}

std::shared_ptr<const std::vector<uint8_t>> SharedPattern(const FrameGeometry& g, uint64_t frame) {
  // A few large frames: enough for the cameras of one sensor size opened one after
  // another, small beside what a program streaming a simulated camera holds anyway.
  constexpr size_t kBudgetBytes = size_t{128} << 20;
  struct Entry {
    FrameGeometry geometry;
    uint64_t frame;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
  };
  static std::mutex mutex;
  static std::list<Entry> kept;  // most recently asked for first
  static size_t kept_bytes = 0;
  {
    std::lock_guard lock(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->geometry == g && it->frame == frame) {
        kept.splice(kept.begin(), kept, it);
        return kept.front().bytes;
      }
    }
  }
  // Encoded outside the lock: two threads asking for one new picture both encode it.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(EncodePattern(g, frame));
  std::lock_guard lock(mutex);
  kept.push_front({g, frame, bytes});
  kept_bytes += bytes->size();
  while (kept_bytes > kBudgetBytes && kept.size() > 1) {
    kept_bytes -= kept.back().bytes->size();
    kept.pop_back();
  }
  return bytes;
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
