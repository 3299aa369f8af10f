// Live frames inside the engine: what a source hands over (`SourceFrame`, as
// received) and what the engine publishes (`Frame`, converted). Published frames are
// shared read-only between the source thread that made them and the user-interface
// thread that draws and grabs them, so they are reference-counted and never changed
// after publication.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ostrel.h"

namespace vgrab {

// How a source's bytes are laid out.
enum class PixelForm : uint8_t {
  kBgr24,  // 3 bytes a pixel, blue first
  kBgr48,  // 3 little-endian 16-bit samples a pixel, blue first
  kYuyv,   // 4:2:2, Y0 U Y1 V
  kNv12,   // Y plane, then interleaved U V at half resolution
  kGrey,   // 1 byte a pixel
  kMjpeg,  // one JPEG picture; width and height as the source announced them
};

// Four-character codes as the capability records and V4L2 spell them.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Raw sensor samples kept beside the picture of a source that streams raw, for RAW
// grabs: top-down rows of `width` samples, one byte a sample at 8 bits, two
// (little-endian) above.
struct RawSamples {
  uint32_t fourcc = 0;  // the Bayer pattern's code, e.g. FourCc('G','B','R','G')
  int32_t bits = 0;     // sample depth, 8..16; 0 when the frame has no raw samples
  std::vector<uint8_t> data;
};

// A frame as a source received it. `data` holds `height` rows of `stride` bytes
// (top-down unless `bottom_up`), or for kMjpeg the compressed bytes. The converter
// checks every size against `data`: a source passes on what the device said.
struct SourceFrame {
  PixelForm form = PixelForm::kBgr24;
  int32_t width = 0;
  int32_t height = 0;
  size_t stride = 0;  // 0: packed rows
  bool bottom_up = false;
  bool grey = false;  // every channel equal: the picture of a monochrome sensor
  std::vector<uint8_t> data;
  RawSamples raw;
  FrameInfo info{};  // sequence and time stamp (microseconds) when the source has them
};

// A converted frame: bottom-up rows padded to 4 bytes, blue, green, red, 24 or 48
// bits a pixel (the packed-bitmap form every consumer of the engine takes).
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 24;  // 24 or 48
  size_t stride = 0;
  std::vector<uint8_t> rows;
  RawSamples raw;
  FrameInfo info{};
  uint64_t number = 0;  // 1 for the engine's first published frame
};
using FramePtr = std::shared_ptr<const Frame>;

// Bytes of one bitmap row of `width` pixels of `bits` each, padded to 4.
constexpr size_t BitmapStride(int64_t width, int bits) { return size_t((width * bits + 31) / 32 * 4); }

// Mirrors `height` rows `stride` bytes apart, each of `width` pixels of `pixel` bytes:
// left to right when `across`, top to bottom when `down`.
inline void MirrorPixels(uint8_t* rows, size_t stride, int32_t width, int32_t height, size_t pixel, bool across,
                         bool down) {
  if (across) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = rows + size_t(y) * stride;
      for (size_t l = 0, r = size_t(width) - 1; l < r; ++l, --r)
        std::swap_ranges(row + l * pixel, row + (l + 1) * pixel, row + r * pixel);
    }
  }
  if (down) {
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(rows + size_t(top) * stride, rows + size_t(top) * stride + size_t(width) * pixel,
                       rows + size_t(bottom) * stride);
  }
}

}  // namespace vgrab
