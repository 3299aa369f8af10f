// The pixels of simulated frames: a deterministic pattern f(x, y, channel, frame) and
// its encodings on the wire, so that crop, binning, unpacking, rotation and flips can
// be checked downstream against PatternSample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace camsim {

enum class PixelEncoding : uint8_t {
  kRaw8,          // one byte per pixel
  kRaw16,         // 16-bit little-endian, `bits` significant bits, low-aligned
  kRaw16Rotated,  // as kRaw16, each word rotated right by 4 (the host rotates it back)
  kRaw12Packed,   // two pixels in three bytes, padded to 16 bytes
  kRgb888,        // channels 0, 1, 2 per pixel
  kUyvy,          // per pixel pair: chroma 1 (U), luma 0, chroma 2 (V), luma 1
  kVuyy,          // per pixel pair: chroma 2 (V), chroma 1 (U), luma 1, luma 0
};

struct FrameGeometry {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelEncoding encoding = PixelEncoding::kRaw8;
  uint8_t bits = 8;  // significant bits of the 16-bit encodings and of RAW12PACK (12)
  friend bool operator==(const FrameGeometry&, const FrameGeometry&) = default;
};

// The sample at (x, y) of `channel` in frame `frame`, `bits` wide. Luma is channel 0
// of the YUV encodings, U (the test chart's blue difference) channel 1 and V (its red
// difference) channel 2; the chroma of a pixel pair is that of its even pixel.
uint16_t PatternSample(uint32_t x, uint32_t y, uint32_t channel, uint64_t frame, uint8_t bits);

// Bytes of the pixel data of one frame (without trailer).
size_t PixelBytes(const FrameGeometry& geometry);

// Bytes of one row of pixel data (RAW12PACK: without the filler that ends the frame).
size_t RowBytes(const FrameGeometry& geometry);

// The encoded pixel data of frame `frame`.
std::vector<uint8_t> EncodePattern(const FrameGeometry& geometry, uint64_t frame);

// EncodePattern's bytes, shared by every simulated camera of the process: a
// catalogue-wide test opens hundreds of cameras one after another, many sending the same
// geometry, and encoding each frame again was most of its time. The last pictures asked
// for are kept while they fit in a fixed budget (the oldest go first). Thread-safe.
std::shared_ptr<const std::vector<uint8_t>> SharedPattern(const FrameGeometry& geometry, uint64_t frame);

// A flat band of `geometry.height` bright rows (mid-scale chroma in the YUV
// encodings): the bar a live stream moves over the pattern. `light` is the factor
// exposure and gain put on the scene: full scale at 1 and above, that share of it below.
std::vector<uint8_t> EncodeBand(const FrameGeometry& geometry, float light = 1.0f);

}  // namespace camsim
