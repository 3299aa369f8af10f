#pragma once
// Pixel access shared by the Dib operations: packed palette indices, pixel moves
// between rows of the same form, and clamping to a byte. Internal to the library.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dib.h"

namespace kestrix::pixels {

// Row `y` (stored order, 0 = bottom) of a pixel area.
inline uint8_t* Row(uint8_t* bits, size_t stride, size_t y) { return bits + y * stride; }
inline const uint8_t* Row(const uint8_t* bits, size_t stride, size_t y) { return bits + y * stride; }

// Palette index of pixel x in a 1-, 4- or 8-bit row; the leftmost pixel sits in
// the most significant bits.
inline unsigned IndexAt(const uint8_t* row, int bitCount, size_t x) {
  switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
    default: return row[x];
  }
}

// Calls fn(bgr, x, y) for every pixel of a palette or 24-bit image (stored row
// order); palette pixels give their entry's colour.
template <typename Fn>
inline void ForEachPixelColour(const Dib& dib, Fn fn) {
  const RGBQUAD* table = DibColours(dib);
  const uint8_t* base = DibGetBits(dib);
  const size_t stride = DibStride(dib), w = dib.width();
  for (size_t y = 0; y < dib.height(); ++y) {
    const uint8_t* row = Row(base, stride, y);
    for (size_t x = 0; x < w; ++x) {
      const uint8_t* bgr =
          table ? reinterpret_cast<const uint8_t*>(&table[IndexAt(row, dib.bitCount(), x)]) : row + 3 * x;
      fn(bgr, x, y);
    }
  }
}

inline void SetIndex(uint8_t* row, int bitCount, size_t x, unsigned index) {
  switch (bitCount) {
    case 1: {
      const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((index & 1u) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
      break;
    }
    case 4: {
      const unsigned shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(15u << shift)) | ((index & 15u) << shift));
      break;
    }
    default: row[x] = static_cast<uint8_t>(index); break;
  }
}

// Bytes a whole pixel takes for byte-aligned forms (8, 24, 32, deep); 0 for 1 and 4.
inline size_t PixelBytes(int bitCount) {
  switch (bitCount) {
    case 8: return 1;
    case 24: return 3;
    case 32: return 4;
    case 16: return 2;
    default: return DibIsDeepBitCount(bitCount) ? 6 : 0;
  }
}

// Copies pixel `sx` of `src` to pixel `dx` of `dst`, both rows of the same form.
inline void CopyPixel(const uint8_t* src, size_t sx, uint8_t* dst, size_t dx, int bitCount) {
  const size_t bytes = PixelBytes(bitCount);
  if (bytes == 0) {
    SetIndex(dst, bitCount, dx, IndexAt(src, bitCount, sx));
  } else {
    std::memcpy(dst + dx * bytes, src + sx * bytes, bytes);
  }
}

// Copies `count` pixels starting at `sx` of `src` to the start of `dst`.
inline void CopyPixels(const uint8_t* src, size_t sx, uint8_t* dst, size_t count, int bitCount) {
  const size_t bytes = PixelBytes(bitCount);
  if (bytes != 0) {
    std::memcpy(dst, src + sx * bytes, count * bytes);
    return;
  }
  for (size_t i = 0; i < count; ++i) SetIndex(dst, bitCount, i, IndexAt(src, bitCount, sx + i));
}

// Limits to 0..255 and truncates toward zero; NaN gives 0.
inline uint8_t ClampByte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}
inline uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
inline uint8_t ClampByte(int v) { return ClampByte(static_cast<int64_t>(v)); }

// Limits to 0..max and truncates toward zero; NaN gives 0.
inline uint16_t ClampSample(double v, unsigned max) {
  if (!(v > 0.0)) return 0;
  if (v >= static_cast<double>(max)) return static_cast<uint16_t>(max);
  return static_cast<uint16_t>(v);
}

inline uint16_t ReadSample(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void WriteSample(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Largest sample value of a deep form: 2^(bitcount/3) - 1.
inline unsigned DeepMax(int bitCount) { return (1u << (bitCount / 3)) - 1u; }

// Grey level used by the tone operations: (30 R + 59 G + 11 B) / 100.
inline unsigned GreyLevel(unsigned r, unsigned g, unsigned b) { return (30 * r + 59 * g + 11 * b) / 100; }

// Stretch of a value between two bounds: 0 below `low`, 255 above `high`,
// (v - low) x 255 / (high - low) between. Bounds that coincide split the values:
// at or below the bound 0, above it 255.
inline uint8_t Stretch(int64_t v, int64_t low, int64_t high) {
  if (v < low || (v == low && low == high)) return 0;
  if (v > high) return 255;
  return ClampByte((v - low) * 255 / (high - low));
}

// A new 8-bit image of `dib`'s size whose pixel x of row y is `value(srcRow, x)`
// and whose table entry i is `entry(i)`.
template <typename Value, typename Entry>
inline Dib MakeEightBit(const Dib& dib, Value value, Entry entry) {
  Dib out = DibAllocateLike(dib, dib.width(), dib.height(), 8);
  if (!out) return out;
  out.header().biClrUsed = 0;
  out.header().biClrImportant = 0;
  RGBQUAD* table = DibColours(out);
  for (unsigned i = 0; i < 256; ++i) table[i] = entry(uint8_t(i));
  const uint8_t* sbits = DibGetBits(dib);
  uint8_t* dbits = DibGetBits(out);
  const size_t ss = DibStride(dib), ds = DibStride(out), w = dib.width();
  for (size_t y = 0; y < dib.height(); ++y) {
    const uint8_t* s = pixels::Row(sbits, ss, y);
    uint8_t* d = pixels::Row(dbits, ds, y);
    std::memset(d, 0, ds);
    for (size_t x = 0; x < w; ++x) d[x] = value(s, x);
  }
  return out;
}

}  // namespace kestrix::pixels
