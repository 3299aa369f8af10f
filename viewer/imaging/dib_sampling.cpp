#include "dib_sampling.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "dib_pixels.h"
#include "dib_vector_forms.h"

namespace kestrix {
namespace {

struct Colour {
  double b = 0, g = 0, r = 0;
};

// The source picture as the samplers read it.
struct Source {
  const uint8_t* bits;
  size_t height, width, stride;
  int bitCount;
  const RGBQUAD* table;

  Colour At(size_t x, size_t y) const {
    const uint8_t* row = pixels::Row(bits, stride, y);
    if (table != nullptr) {
      const RGBQUAD& c = table[pixels::IndexAt(row, bitCount, x)];
      return {double(c.rgbBlue), double(c.rgbGreen), double(c.rgbRed)};
    }
    return {double(row[3 * x]), double(row[3 * x + 1]), double(row[3 * x + 2])};
  }
};

bool Samplable(const Dib& src) {
  const int bits = src ? src.bitCount() : 0;
  return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

size_t Clamp(int64_t v, size_t size) {
  return v < 0 ? 0 : size_t(v) >= size ? size - 1 : size_t(v);
}

// The 2 x 2 block starting at (x0, y0); at the last column (row) it starts one
// earlier, and a picture one pixel wide (high) uses its single column (row).
Colour Bilinear(const Source& s, float x, float y, int64_t x0, int64_t y0) {
  const float fx = x - float(x0), fy = y - float(y0);
  int64_t xa = x0, ya = y0;
  if (xa + 1 >= int64_t(s.width)) xa = int64_t(s.width) - 2;
  if (ya + 1 >= int64_t(s.height)) ya = int64_t(s.height) - 2;
  const size_t c0 = Clamp(xa, s.width), c1 = Clamp(xa + 1, s.width);
  const size_t r0 = Clamp(ya, s.height), r1 = Clamp(ya + 1, s.height);
  const Colour p00 = s.At(c0, r0), p10 = s.At(c1, r0), p01 = s.At(c0, r1), p11 = s.At(c1, r1);
  const double w00 = (1.0 - fx) * (1.0 - fy), w10 = double(fx) * (1.0 - fy);
  const double w01 = (1.0 - fx) * double(fy), w11 = double(fx) * double(fy);
  return {p00.b * w00 + p10.b * w10 + p01.b * w01 + p11.b * w11,
          p00.g * w00 + p10.g * w10 + p01.g * w01 + p11.g * w11,
          p00.r * w00 + p10.r * w10 + p01.r * w01 + p11.r * w11};
}

// Columns (or rows) of the 4 x 4 block around v0 and their weights; positions
// outside are replaced by the nearest inside, the weights are not normalised.
struct Taps {
  size_t at[4];
  double weight[4];
};

Taps CubicTaps(float v, int64_t v0, size_t size) {
  const float f = v - float(v0);
  return {{Clamp(v0 - 1, size), Clamp(v0, size), Clamp(v0 + 1, size), Clamp(v0 + 2, size)},
          {CubicWeight(1.0f + f), CubicWeight(f), CubicWeight(1.0f - f), CubicWeight(2.0f - f)}};
}

Colour Bicubic(const Source& s, const Taps& columns, const Taps& rows) {
  Colour sum;
  for (int j = 0; j < 4; ++j) {
    Colour line;
    for (int i = 0; i < 4; ++i) {
      const Colour p = s.At(columns.at[i], rows.at[j]);
      line.b += columns.weight[i] * p.b;
      line.g += columns.weight[i] * p.g;
      line.r += columns.weight[i] * p.r;
    }
    sum.b += rows.weight[j] * line.b;
    sum.g += rows.weight[j] * line.g;
    sum.r += rows.weight[j] * line.r;
  }
  return sum;
}

// Blue, green and red of a colour in the lanes of one vector (the fourth unused):
// the whole-row loops below do the three channels' arithmetic at once, with the
// same operations in the same order as Bicubic above, so the bytes are the same.
// Aligned as a double: kept in vectors of doubles, four to a colour.
typedef double Lanes __attribute__((vector_size(32), aligned(alignof(double))));

// The sums of one source row across the four columns of every target column.
[[gnu::always_inline]] inline void CubicRowSumsBody(const Lanes* colours, const Taps* columns, Lanes* line,
                                                    size_t n) {
  for (size_t j = 0; j < n; ++j) {
    Lanes sum = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) sum += columns[j].weight[i] * colours[columns[j].at[i]];
    line[j] = sum;
  }
}
KX_VECTOR_FORMS(CubicRowSums, CubicRowSumsBody, (const Lanes* colours, const Taps* columns, Lanes* line, size_t n),
                (colours, columns, line, n))

// Four rows of sums weighted down the rows, for every target column.
[[gnu::always_inline]] inline void CubicColumnSumsBody(const Lanes* const* lines, const double* weights, Lanes* out,
                                                       size_t n) {
  for (size_t j = 0; j < n; ++j) {
    Lanes sum = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r) sum += weights[r] * lines[r][j];
    out[j] = sum;
  }
}
KX_VECTOR_FORMS(CubicColumnSums, CubicColumnSumsBody,
                (const Lanes* const* lines, const double* weights, Lanes* out, size_t n), (lines, weights, out, n))

// The row sums of whole source rows for every target column. A source row serves
// the several target rows whose taps reach it, with the same column taps each
// time, so its sums are computed once. The four rows of one target row are at
// most four consecutive rows (clamped ones repeat), so row r keeps slot r mod 4.
// The source row is read once into colours, not once per tap.
class CubicLines {
 public:
  bool Init(size_t sourceWidth, size_t targetWidth) {
    try {
      lines_.resize(4 * 4 * targetWidth);
      colours_.resize(4 * sourceWidth);
    } catch (...) {
      return false;
    }
    width_ = targetWidth;
    rows_.fill(SIZE_MAX);
    return true;
  }
  const Lanes* Row(const Source& s, const std::vector<Taps>& columns, size_t row) {
    Lanes* line = reinterpret_cast<Lanes*>(lines_.data()) + (row % 4) * width_;
    if (rows_[row % 4] != row) {
      Lanes* colours = reinterpret_cast<Lanes*>(colours_.data());
      for (size_t x = 0; x < s.width; ++x) {
        const Colour c = s.At(x, row);
        colours[x] = Lanes{c.b, c.g, c.r, 0};
      }
      CubicRowSums(colours, columns.data(), line, width_);
      rows_[row % 4] = row;
    }
    return line;
  }

 private:
  std::vector<double> lines_, colours_;
  size_t width_ = 0;
  std::array<size_t, 4> rows_{};
};

Colour Bicubic(const Source& s, float x, float y, int64_t x0, int64_t y0) {
  return Bicubic(s, CubicTaps(x, x0, s.width), CubicTaps(y, y0, s.height));
}

[[gnu::always_inline]] inline void Store(const Colour& c, const Source& s, const DibPalette& palette, uint8_t* dstRow, size_t column) {
  const uint8_t b = pixels::ClampByte(c.b), g = pixels::ClampByte(c.g), r = pixels::ClampByte(c.r);
  if (s.table == nullptr) {
    dstRow[3 * column] = b;
    dstRow[3 * column + 1] = g;
    dstRow[3 * column + 2] = r;
    return;
  }
  pixels::SetIndex(dstRow, s.bitCount, column, DibNearestPaletteIndex(palette, r, g, b));
}

Source SourceOf(const Dib& src, const uint8_t* bits, size_t height, size_t width, size_t stride) {
  return {bits, height, width, stride, src.bitCount(), DibColours(src)};
}

}  // namespace

double CubicWeight(float x) noexcept {
  const double t = std::fabs(double(x));
  if (t < 1.0) return 1.0 - 2.0 * t * t + t * t * t;
  if (t < 2.0) return 4.0 - 8.0 * t + 5.0 * t * t - t * t * t;
  return 0.0;
}

namespace {

// One scaled sample into pixel `column` of `dstRow`.
inline void ScaledAt(const Source& s, float x, float y, int64_t x0, int64_t y0, uint8_t* dstRow, size_t column,
                     const DibPalette& palette, int mode) {
  const int64_t cx = std::min<int64_t>(x0, int64_t(s.width) - 1), cy = std::min<int64_t>(y0, int64_t(s.height) - 1);
  const Colour c = mode == 1 ? Bilinear(s, x, y, cx, cy) : Bicubic(s, x, y, cx, cy);
  Store(c, s, palette, dstRow, column);
}

// One rotated sample into target pixel (column, row) of a dstWidth x dstHeight
// picture, or nothing when its source position lies outside the source.
inline void RotatedAt(const Source& s, float cosAngle, float sinAngle, size_t column, size_t row, size_t dstWidth,
                      size_t dstHeight, uint8_t* dstRow, const DibPalette& palette, int mode) {
  const float dx = float(int64_t(column) - int64_t(dstWidth / 2));
  const float dy = float(int64_t(dstHeight / 2) - int64_t(row));
  const float x = cosAngle * dx + sinAngle * dy + float(s.width / 2);
  const float y = float(s.height / 2) - (cosAngle * dy - sinAngle * dx);
  if (!(std::fabs(x) < float(s.width) + 1.0f) || !(std::fabs(y) < float(s.height) + 1.0f)) return;
  const int64_t x0 = int64_t(x), y0 = int64_t(y);  // toward zero
  if (x0 < 0 || y0 < 0 || x0 >= int64_t(s.width) || y0 >= int64_t(s.height)) return;
  const Colour c = mode == 0 ? Bilinear(s, x, y, x0, y0) : Bicubic(s, x, y, x0, y0);
  Store(c, s, palette, dstRow, column);
}

}  // namespace

void DibSampleScaled(float x, float y, int x0, int y0, size_t column, size_t row, const uint8_t* srcBits,
                     size_t srcHeight, size_t srcWidth, size_t srcStride, uint8_t* dstBits, size_t dstHeight,
                     size_t dstWidth, size_t dstStride, const DibPalette& palette, const Dib& src,
                     int mode) noexcept {
  if (!Samplable(src) || srcWidth == 0 || srcHeight == 0 || column >= dstWidth || row >= dstHeight) return;
  ScaledAt(SourceOf(src, srcBits, srcHeight, srcWidth, srcStride), x, y, x0, y0,
           pixels::Row(dstBits, dstStride, row), column, palette, mode);
}

void DibSampleRotated(float cosAngle, float sinAngle, const DibPalette& palette, const Dib& src, size_t column,
                      size_t row, int mode, const uint8_t* srcBits, size_t srcHeight, size_t srcWidth,
                      size_t srcStride, uint8_t* dstBits, size_t dstHeight, size_t dstWidth,
                      size_t dstStride) noexcept {
  if (!Samplable(src) || column >= dstWidth || row >= dstHeight) return;
  RotatedAt(SourceOf(src, srcBits, srcHeight, srcWidth, srcStride), cosAngle, sinAngle, column, row, dstWidth,
            dstHeight, pixels::Row(dstBits, dstStride, row), palette, mode);
}

void DibSampleScaledPicture(const Dib& src, const DibPalette& palette, int mode, uint8_t* dstBits, size_t dstHeight,
                            size_t dstWidth, size_t dstStride) noexcept {
  if (!Samplable(src)) return;
  const Source s = SourceOf(src, DibGetBits(src), src.height(), src.width(), DibStride(src));
  const float xRatio = float(s.width) / float(dstWidth), yRatio = float(s.height) / float(dstHeight);
  // The bicubic taps of a column (row) are the same all down (across) the picture:
  // computed once, they give the bytes the per-pixel sampler gives.
  std::vector<Taps> columnTaps;
  std::vector<double> sumValues;
  CubicLines lines;
  if (mode != 1) {
    try {
      columnTaps.resize(dstWidth);
      sumValues.resize(4 * dstWidth);
    } catch (...) {
      return;
    }
    if (!lines.Init(s.width, dstWidth)) return;
    for (size_t j = 0; j < dstWidth; ++j) {
      const float x = xRatio * float(j);
      columnTaps[j] = CubicTaps(x, std::min<int64_t>(int64_t(x), int64_t(s.width) - 1), s.width);
    }
  }
  for (size_t i = 0; i < dstHeight; ++i) {
    const float y = yRatio * float(i);
    uint8_t* row = pixels::Row(dstBits, dstStride, i);
    if (mode != 1) {
      const Taps rowTaps = CubicTaps(y, std::min<int64_t>(int64_t(y), int64_t(s.height) - 1), s.height);
      const Lanes* rowLines[4];
      for (int r = 0; r < 4; ++r) rowLines[r] = lines.Row(s, columnTaps, rowTaps.at[r]);
      Lanes* sums = reinterpret_cast<Lanes*>(sumValues.data());
      CubicColumnSums(rowLines, rowTaps.weight, sums, dstWidth);
      for (size_t j = 0; j < dstWidth; ++j) Store(Colour{sums[j][0], sums[j][1], sums[j][2]}, s, palette, row, j);
      continue;
    }
    for (size_t j = 0; j < dstWidth; ++j) {
      const float x = xRatio * float(j);
      ScaledAt(s, x, y, int64_t(x), int64_t(y), row, j, palette, mode);
    }
  }
}

namespace {

// One target row of a bilinear rotation. A pixel whose 2 x 2 block lies wholly
// inside the source (nearly all of them) reads its block directly, the colours of
// palette entries taken from `entries`; the blue, green and red sums are the lanes
// of one vector with the operations and order of Bilinear, so the bytes are the
// same. Pixels at the source's last column or row go through the per-pixel sampler.
[[gnu::always_inline]] inline void RotatedBilinearRowBody(const Source& s, const Lanes* entries, float cosAngle,
                                                          float sinAngle, size_t row, size_t dstWidth,
                                                          size_t dstHeight, uint8_t* dstRow,
                                                          const DibPalette& palette) {
  const float dy = float(int64_t(dstHeight / 2) - int64_t(row));
  const float halfWidth = float(s.width / 2), halfHeight = float(s.height / 2);
  const float xLimit = float(s.width) + 1.0f, yLimit = float(s.height) + 1.0f;
  const int64_t width = int64_t(s.width), height = int64_t(s.height);
  const auto colourAt = [&](const uint8_t* line, size_t x, Lanes& colour) {
    colour = entries != nullptr ? entries[pixels::IndexAt(line, s.bitCount, x)]
                                : Lanes{double(line[3 * x]), double(line[3 * x + 1]), double(line[3 * x + 2]), 0};
  };
  for (size_t column = 0; column < dstWidth; ++column) {
    const float dx = float(int64_t(column) - int64_t(dstWidth / 2));
    const float x = cosAngle * dx + sinAngle * dy + halfWidth;
    const float y = halfHeight - (cosAngle * dy - sinAngle * dx);
    if (!(std::fabs(x) < xLimit) || !(std::fabs(y) < yLimit)) continue;
    const int64_t x0 = int64_t(x), y0 = int64_t(y);  // toward zero
    if (x0 < 0 || y0 < 0 || x0 >= width || y0 >= height) continue;
    if (x0 + 1 == width || y0 + 1 == height) {
      RotatedAt(s, cosAngle, sinAngle, column, row, dstWidth, dstHeight, dstRow, palette, 0);
      continue;
    }
    const float fx = x - float(x0), fy = y - float(y0);
    const double w00 = (1.0 - fx) * (1.0 - fy), w10 = double(fx) * (1.0 - fy);
    const double w01 = (1.0 - fx) * double(fy), w11 = double(fx) * double(fy);
    const uint8_t* r0 = pixels::Row(s.bits, s.stride, size_t(y0));
    const uint8_t* r1 = r0 + s.stride;
    Lanes p00, p10, p01, p11;
    colourAt(r0, size_t(x0), p00);
    colourAt(r0, size_t(x0) + 1, p10);
    colourAt(r1, size_t(x0), p01);
    colourAt(r1, size_t(x0) + 1, p11);
    const Lanes c = p00 * w00 + p10 * w10 + p01 * w01 + p11 * w11;
    Store(Colour{c[0], c[1], c[2]}, s, palette, dstRow, column);
  }
}
KX_VECTOR_FORMS(RotatedBilinearRow, RotatedBilinearRowBody,
                (const Source& s, const Lanes* entries, float cosAngle, float sinAngle, size_t row, size_t dstWidth,
                 size_t dstHeight, uint8_t* dstRow, const DibPalette& palette),
                (s, entries, cosAngle, sinAngle, row, dstWidth, dstHeight, dstRow, palette))

}  // namespace

void DibSampleRotatedPicture(const Dib& src, float cosAngle, float sinAngle, const DibPalette& palette, int mode,
                             uint8_t* dstBits, size_t dstHeight, size_t dstWidth, size_t dstStride) noexcept {
  if (!Samplable(src)) return;
  const Source s = SourceOf(src, DibGetBits(src), src.height(), src.width(), DibStride(src));
  if (mode == 0) {
    Lanes entries[256];
    for (size_t i = 0; i < DibPaletteCount(src); ++i) {
      const RGBQUAD& c = s.table[i];
      entries[i] = Lanes{double(c.rgbBlue), double(c.rgbGreen), double(c.rgbRed), 0};
    }
    for (size_t y = 0; y < dstHeight; ++y)
      RotatedBilinearRow(s, s.table != nullptr ? entries : nullptr, cosAngle, sinAngle, y, dstWidth,
                         dstHeight, pixels::Row(dstBits, dstStride, y), palette);
    return;
  }
  for (size_t y = 0; y < dstHeight; ++y) {
    uint8_t* row = pixels::Row(dstBits, dstStride, y);
    for (size_t x = 0; x < dstWidth; ++x) RotatedAt(s, cosAngle, sinAngle, x, y, dstWidth, dstHeight, row, palette, mode);
  }
}

namespace {

// Target pixel (x, y) of a turn by `quarters` clockwise quarter turns takes the
// source pixel returned here (w, h: source width and height).
struct SourcePos {
  size_t x, y;
};
SourcePos TurnSource(int quarters, size_t x, size_t y, size_t w, size_t h) {
  switch (quarters) {
    case 1: return {w - 1 - y, x};
    case 2: return {w - 1 - x, h - 1 - y};
    default: return {y, h - 1 - x};
  }
}

int QuarterTurn(Dib& dib, int quarters) {
  if (!Samplable(dib)) return 0;
  const size_t w = dib.width(), h = dib.height();
  const size_t nw = quarters == 2 ? w : h, nh = quarters == 2 ? h : w;
  Dib out = DibAllocateLike(dib, nw, nh, dib.bitCount());
  if (!out) return 0;
  const uint8_t* sbits = DibGetBits(dib);
  uint8_t* dbits = DibGetBits(out);
  const size_t ss = DibStride(dib), ds = DibStride(out);
  std::memset(dbits, 0, ds * nh);
  for (size_t y = 0; y < nh; ++y) {
    uint8_t* d = pixels::Row(dbits, ds, y);
    for (size_t x = 0; x < nw; ++x) {
      const SourcePos p = TurnSource(quarters, x, y, w, h);
      pixels::CopyPixel(pixels::Row(sbits, ss, p.y), p.x, d, x, dib.bitCount());
    }
  }
  dib = std::move(out);
  return 1;
}

}  // namespace

int DibRotate90(Dib& dib) noexcept { return QuarterTurn(dib, 1); }
int DibRotate180(Dib& dib) noexcept { return QuarterTurn(dib, 2); }
int DibRotate270(Dib& dib) noexcept { return QuarterTurn(dib, 3); }

}  // namespace kestrix
