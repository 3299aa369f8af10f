/*
 * Scales the blue, green and red samples of a channel's rows by a dye colour, and counts a
 * picture's pixels into 256 luminance bins. Both functions step through rows padded to 4 bytes
 * using the same stride helper, and read 16-bit samples through the same loader. They share no
 * state and can be called in any order.
 */
#include "channel_colour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrix {

namespace {

// Rounds the row's bits up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
// = 3 units, so 12 bytes.
size_t RowStride(int width, int bits) { return (size_t(width) * size_t(bits) + 31) / 32 * 4; }

double Luminance(double blue, double green, double red) { return 0.587 * green + 0.299 * red + 0.114 * blue; }

// Clamps before the cast, which then drops the fraction: 119.64 falls in bin 119.
int ByteBin(double y) { return int(std::min(std::max(y, 0.0), 255.0)); }

// Copying the two bytes avoids reading a uint16_t through a byte pointer that may not be aligned
// for it.
uint16_t LoadSample(const uint8_t* p) {
  uint16_t s;
  std::memcpy(&s, p, 2);
  return s;
}

}  // namespace

void ApplyChannelColor(void* rows, int width, int height, int channelBits, uint32_t colour) {
  // The top byte is masked off, so it cannot keep white from being recognised.
  if ((colour & 0xFFFFFF) == 0xFFFFFF || !rows || width <= 0 || height <= 0) return;
  // Samples are stored blue, green, red.
  const uint32_t factor[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
  const bool bytes = channelBits == 8;
  const size_t stride = RowStride(width, bytes ? 24 : 48);
  const uint32_t maximum = bytes ? 255 : (channelBits >= 16 ? 0xFFFF : (1u << std::max(channelBits, 0)) - 1);
  auto* base = static_cast<uint8_t*>(rows);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = base + size_t(y) * stride;
    for (size_t i = 0; i < size_t(width) * 3; ++i) {
      const uint32_t f = factor[i % 3];
      if (bytes) {
        row[i] = uint8_t(row[i] * f / 255);
      } else {
        // The limit applies after scaling. With 12 bits, a sample of 5000 and a factor of 255
        // stays 5000 and is then cut to 4095.
        const uint16_t s = uint16_t(std::min(maximum, LoadSample(row + i * 2) * f / 255));
        std::memcpy(row + i * 2, &s, 2);
      }
    }
  }
}

bool ComputeLuminanceHistogram(const Dib* picture, int32_t counts[256]) {
  if (!picture || picture->empty()) return false;
  std::fill(counts, counts + 256, 0);
  const int bits = picture->bitCount();
  const int width = int(picture->header().biWidth), height = int(picture->header().biHeight);
  // A picture without pixels still reports whether its form is supported, with all counts 0.
  if (width <= 0 || height <= 0) return bits == 8 || bits == 24 || DibIsDeepBitCount(bits);
  const uint8_t* rows = DibGetBits(*picture);
  if (bits == 8) {
    const RGBQUAD* table = DibColours(*picture);
    const size_t stride = RowStride(width, 8);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const RGBQUAD& c = table[rows[size_t(y) * stride + size_t(x)]];
        ++counts[ByteBin(Luminance(c.rgbBlue, c.rgbGreen, c.rgbRed))];
      }
    return true;
  }
  if (bits == 24) {
    const size_t stride = RowStride(width, 24);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = rows + size_t(y) * stride + size_t(x) * 3;
        ++counts[ByteBin(Luminance(p[0], p[1], p[2]))];
      }
    return true;
  }
  if (!DibIsDeepBitCount(bits)) return false;
  // The bit count covers three channels, so 36 means 12 significant bits each, although a sample
  // still takes 16 bits in the row.
  const int k = bits / 3;
  const double top = double((1u << k) - 1);
  const size_t stride = RowStride(width, 48);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = rows + size_t(y) * stride + size_t(x) * 6;
      const double luminance = Luminance(LoadSample(p), LoadSample(p + 2), LoadSample(p + 4));
      const uint32_t v = uint32_t(std::min(std::max(std::trunc(luminance), 0.0), top));
      // Shifts away all but the top 8 bits. Without the clamp above, a 12-bit value of 4096 would
      // give 256 and wrap to bin 0.
      ++counts[(v >> (k - 8)) & 0xFF];
    }
  return true;
}

}  // namespace kestrix
