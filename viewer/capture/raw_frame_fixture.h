#pragma once
// Tests' raw frame records: a 40-byte header (the format code in its compression
// field) and width x height samples, 16-bit above 8 bits, all zero.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rastio/dib_layout.h"

namespace kestrix::testing {

inline std::vector<uint8_t> RawFrameRecord(int32_t width, int32_t height, uint16_t bits, const char* code) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  std::memcpy(&h.biCompression, code, 4);
  std::vector<uint8_t> frame(sizeof h + size_t(width) * size_t(height) * (bits > 8 ? 2 : 1));
  std::memcpy(frame.data(), &h, sizeof h);
  return frame;
}

}  // namespace kestrix::testing
