#include "dib_equalize.h"

#include <array>
#include <cmath>

#include "dib_pixels.h"

namespace kestrix {
namespace {

enum class Mapping { kLinear, kLog, kExp, kStretch };

using Cdf = std::array<double, 256>;

// T(v) of the equalizations, neither limited nor truncated.
double Map(Mapping m, double cdf) {
  switch (m) {
    case Mapping::kLinear: return 255.0 * cdf;
    case Mapping::kLog: return 50.0 * std::log(1.0 + 163.3133 * cdf);
    default: {
      const double e = std::exp(1.0);
      return std::exp(cdf * std::log(e + 255.0)) - e;
    }
  }
}

double Luminance(const uint8_t* bgr) { return 0.299 * bgr[2] + 0.587 * bgr[1] + 0.114 * bgr[0]; }

// A rectangle of pixels: columns [x0, x1), stored rows [y0, y1).
struct Area {
  size_t x0, x1, y0, y1;
  size_t Pixels() const { return (x1 - x0) * (y1 - y0); }
};

template <typename Fn>
void ForEachPixel(Dib& dib, const Area& a, Fn fn) {
  const size_t stride = DibStride(dib), n = pixels::PixelBytes(dib.bitCount());
  uint8_t* bits = DibGetBits(dib);
  for (size_t y = a.y0; y < a.y1; ++y) {
    uint8_t* row = bits + y * stride;
    for (size_t x = a.x0; x < a.x1; ++x) fn(row + x * n);
  }
}

Cdf CdfOf(Dib& dib, const Area& a) {
  std::array<uint64_t, 256> counts{};
  if (dib.bitCount() == 8) {
    const size_t stride = DibStride(dib);
    const uint8_t* bits = DibGetBits(dib);
    for (size_t y = a.y0; y < a.y1; ++y)
      for (size_t x = a.x0; x < a.x1; ++x) ++counts[bits[y * stride + x]];
  } else {
    // The bin of a colour pixel is the integer part of its luminance.
    ForEachPixel(dib, a, [&](uint8_t* p) { ++counts[std::min(255u, unsigned(Luminance(p)))]; });
  }
  Cdf cdf{};
  uint64_t cum = 0;
  const double n = double(a.Pixels());
  for (size_t v = 0; v < 256; ++v) cdf[v] = double(cum += counts[v]) / n;
  return cdf;
}

// The stretch levels: the smallest level whose cdf is above (or, when not
// `strict`, at least) 0.03, and the largest whose cdf is below (at most) 0.97.
void GlobalStretchLevels(const Cdf& cdf, bool strict, int& low, int& high) {
  low = 0;
  high = 255;
  for (int v = 0; v < 256; ++v)
    if (strict ? cdf[size_t(v)] > 0.03 : cdf[size_t(v)] >= 0.03) {
      low = v;
      break;
    }
  for (int v = 255; v >= 0; --v)
    if (strict ? cdf[size_t(v)] < 0.97 : cdf[size_t(v)] <= 0.97) {
      high = v;
      break;
    }
}

int Global(Dib& dib, Mapping m) {
  if (!dib || (dib.bitCount() != 8 && dib.bitCount() != 24)) return 0;
  const Area all{0, dib.width(), 0, dib.height()};
  const Cdf cdf = CdfOf(dib, all);
  std::array<uint8_t, 256> table{};
  if (m == Mapping::kStretch) {
    int low, high;
    GlobalStretchLevels(cdf, dib.bitCount() == 8, low, high);
    for (int v = 0; v < 256; ++v) table[size_t(v)] = pixels::Stretch(v, low, high);
  } else {
    for (size_t v = 0; v < 256; ++v) table[v] = pixels::ClampByte(Map(m, cdf[v]));
  }
  // Each channel of a colour pixel goes through the luminance table by its own value.
  const size_t bytes = dib.width() * pixels::PixelBytes(dib.bitCount()), stride = DibStride(dib);
  uint8_t* bits = DibGetBits(dib);
  for (size_t y = 0; y < dib.height(); ++y)
    for (uint8_t *p = bits + y * stride, *end = p + bytes; p < end; ++p) *p = table[*p];
  return 1;
}

// One tile: 8-bit pixels through the table, colour pixels scaled by T(Y) / Y.
void Tile(Dib& dib, const Area& a, Mapping m) {
  const Cdf cdf = CdfOf(dib, a);
  int low = 0, high = 255;
  if (m == Mapping::kStretch) {
    low = 0;
    for (int v = 0; v < 256; ++v)
      if (cdf[size_t(v)] > 0.03) {
        low = v;
        break;
      }
    high = 0;
    for (int v = 0; v < 256; ++v)
      if (cdf[size_t(v)] >= 0.97) {
        high = std::max(0, v - 1);
        break;
      }
    if (high - low <= 4) return;
  }
  if (dib.bitCount() == 8) {
    ForEachPixel(dib, a, [&](uint8_t* p) {
      *p = m == Mapping::kStretch ? pixels::Stretch(*p, low, high) : pixels::ClampByte(Map(m, cdf[*p]));
    });
    return;
  }
  ForEachPixel(dib, a, [&](uint8_t* p) {
    const double y = Luminance(p);
    if (y <= 0.0) return;  // black stays black
    double f;
    if (m == Mapping::kStretch) {
      f = y < low ? 0.0 : y > high ? 255.0 / y : ((y - low) * 255.0 / (high - low)) / y;
    } else {
      f = Map(m, cdf[std::min<size_t>(255, size_t(y))]) / y;
    }
    for (int c = 0; c < 3; ++c) p[c] = pixels::ClampByte(p[c] * f);
  });
}

int Local(Dib& dib, int size, Mapping m) {
  if (!dib || size < 1) return 0;
  if (dib.bitCount() != 8 && dib.bitCount() != 24) return 1;
  const size_t s = size_t(size), w = dib.width(), h = dib.height();
  const size_t columns = w / s, rows = h / s;
  // Tiles from the left edge and from the top of the picture (the last stored
  // row) down; the last column and row take the remainders.
  for (size_t r = 0; r < rows; ++r) {
    const size_t y1 = h - r * s, y0 = r + 1 == rows ? 0 : h - (r + 1) * s;
    for (size_t c = 0; c < columns; ++c) {
      const size_t x0 = c * s, x1 = c + 1 == columns ? w : (c + 1) * s;
      Tile(dib, Area{x0, x1, y0, y1}, m);
    }
  }
  return 1;
}

}  // namespace

int DibEqualize(Dib& dib) noexcept { return Global(dib, Mapping::kLinear); }
int DibEqualizeLog(Dib& dib) noexcept { return Global(dib, Mapping::kLog); }
int DibEqualizeExp(Dib& dib) noexcept { return Global(dib, Mapping::kExp); }
int DibStretch(Dib& dib) noexcept { return Global(dib, Mapping::kStretch); }
int DibEqualizeLocal(Dib& dib, int tileSize) noexcept { return Local(dib, tileSize, Mapping::kLinear); }
int DibEqualizeLogLocal(Dib& dib, int tileSize) noexcept { return Local(dib, tileSize, Mapping::kLog); }
int DibEqualizeExpLocal(Dib& dib, int tileSize) noexcept { return Local(dib, tileSize, Mapping::kExp); }
int DibStretchLocal(Dib& dib, int tileSize) noexcept { return Local(dib, tileSize, Mapping::kStretch); }

}  // namespace kestrix
