#pragma once
// Visits the colours of an image the way the point operations change them:
// palette images through their colour table, true-colour images pixel by pixel.
// Internal to the library.

#include <cstdint>

#include "dib.h"
#include "dib_pixels.h"

namespace kestrix::pixels {

// Calls `fn(uint8_t* bgr)` for every colour-table entry of a palette image, every
// pixel of a 24-bit image and, when `with32`, every pixel of a 32-bit image.
// False (nothing visited) for other forms.
template <typename Fn>
bool ForEachColour(Dib& dib, bool with32, Fn fn) {
  if (!dib) return false;
  if (RGBQUAD* table = DibColours(dib)) {
    for (unsigned i = 0; i < DibPaletteCount(dib); ++i) fn(reinterpret_cast<uint8_t*>(&table[i]));
    return true;
  }
  const int bits = dib.bitCount();
  if (bits != 24 && !(with32 && bits == 32)) return false;
  const size_t bytes = PixelBytes(bits), stride = DibStride(dib), w = dib.width();
  uint8_t* base = DibGetBits(dib);
  for (size_t y = 0; y < dib.height(); ++y) {
    uint8_t* row = Row(base, stride, y);
    for (size_t x = 0; x < w; ++x) fn(row + x * bytes);
  }
  return true;
}

// Calls `fn(uint16_t samples[3] as B, G, R)` through read/modify/write of every
// pixel of a deep image, each sample first limited to the form's maximum so
// tables indexed by it stay inside. False for other forms.
template <typename Fn>
bool ForEachDeepPixel(Dib& dib, Fn fn) {
  if (!DibIsDeep(dib)) return false;
  const unsigned max = DeepMax(dib.bitCount());
  const size_t stride = DibStride(dib), w = dib.width();
  uint8_t* base = DibGetBits(dib);
  for (size_t y = 0; y < dib.height(); ++y) {
    uint8_t* row = Row(base, stride, y);
    for (size_t x = 0; x < w; ++x) {
      uint8_t* p = row + 6 * x;
      unsigned s[3];
      for (int c = 0; c < 3; ++c) s[c] = ReadSample(p + 2 * c) > max ? max : ReadSample(p + 2 * c);
      fn(s);
      for (int c = 0; c < 3; ++c) WriteSample(p + 2 * c, s[c]);
    }
  }
  return true;
}

}  // namespace kestrix::pixels
