#include "browse_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrix::browse {

ThumbnailSize FitThumbnail(int64_t w, int64_t h, int bw, int bh) {
  ThumbnailSize size;
  if (w <= bw && h <= bh) {
    size = {int32_t(w), int32_t(h)};
  } else if (double(w) / double(h) >= double(bw) / double(bh)) {
    size = {bw, int32_t(int64_t(bw) * h / w)};
  } else {
    size = {int32_t(int64_t(bh) * w / h), bh};
  }
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  return size;
}

namespace {

uint8_t Rounded(double value) { return uint8_t(std::min(value + 0.5, 255.0)); }

void Bilinear(const uint8_t* src, int sw, int sh, size_t srcStride, uint8_t* dst, int dw, int dh, size_t dstStride) {
  for (int y = 0; y < dh; ++y) {
    const double sy = double(y) * sh / dh;
    const int j = int(sy);
    const double fy = sy - j;
    const uint8_t* row0 = src + size_t(std::min(j, sh - 1)) * srcStride;
    const uint8_t* row1 = src + size_t(std::min(j + 1, sh - 1)) * srcStride;
    uint8_t* out = dst + size_t(y) * dstStride;
    for (int x = 0; x < dw; ++x) {
      const double sx = double(x) * sw / dw;
      const int i = int(sx);
      const double fx = sx - i;
      const size_t c0 = size_t(std::min(i, sw - 1)) * 3, c1 = size_t(std::min(i + 1, sw - 1)) * 3;
      for (int c = 0; c < 3; ++c) {
        const double right = row0[c1 + c] * (1 - fy) + row1[c1 + c] * fy;
        const double left = row0[c0 + c] * (1 - fy) + row1[c0 + c] * fy;
        out[size_t(x) * 3 + c] = Rounded(right * fx + left * (1 - fx));
      }
    }
  }
}

// Where source index i (of n) lands among d destination cells: the first cell and
// the share of the pixel that falls in it; the rest (1 - share) goes to the next.
struct Span {
  int cell;
  double share;
};

std::vector<Span> Spans(int n, int d) {
  std::vector<Span> spans(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int64_t cell = int64_t(i) * d / n;
    // The cell ends at (cell + 1) n / d; the pixel [i, i + 1) crosses it when
    // (i + 1) d > (cell + 1) n.
    const int64_t overshoot = int64_t(i + 1) * d - (cell + 1) * n;
    spans[size_t(i)] = {int(cell), overshoot > 0 ? 1.0 - double(overshoot) / d : 1.0};
  }
  return spans;
}

// The source pixels of one destination column: [first, last) lie wholly inside it;
// pixel first - 1 adds `leftShare` of itself when the column starts inside it, pixel
// last adds `rightShare` when the column ends inside it.
struct ColumnCover {
  int first, last;
  double leftShare, rightShare;
};

std::vector<ColumnCover> ColumnCovers(int sw, int dw) {
  std::vector<ColumnCover> covers(static_cast<size_t>(dw));
  for (int d = 0; d < dw; ++d) {
    // Column d spans [d sw / dw, (d + 1) sw / dw): quotients and remainders of dw.
    const int64_t start = int64_t(d) * sw, end = int64_t(d + 1) * sw;
    const int q0 = int(start / dw), r0 = int(start % dw), q1 = int(end / dw), r1 = int(end % dw);
    covers[size_t(d)] = {r0 > 0 ? q0 + 1 : q0, q1, r0 > 0 ? double(dw - r0) / dw : 0.0, double(r1) / dw};
  }
  return covers;
}

void AreaAverage(const uint8_t* src, int sw, int sh, size_t srcStride, uint8_t* dst, int dw, int dh,
                 size_t dstStride) {
  const std::vector<ColumnCover> columns = ColumnCovers(sw, dw);
  const std::vector<Span> rows = Spans(sh, dh);
  const size_t width = size_t(dw) * 3;
  // One source row summed over each destination column, and the current and the next
  // destination row's sums.
  std::vector<double> spread(width), current(width, 0.0), next(width, 0.0);
  const double area = (double(sw) / dw) * (double(sh) / dh);
  int currentRow = 0;
  const auto emit = [&](int row) {
    uint8_t* out = dst + size_t(row) * dstStride;
    for (size_t k = 0; k < width; ++k) out[k] = Rounded(current[k] / area);
  };
  for (int j = 0; j < sh; ++j) {
    const uint8_t* in = src + size_t(j) * srcStride;
    for (int d = 0; d < dw; ++d) {
      const ColumnCover& c = columns[size_t(d)];
      // Whole pixels in integers; only the two boundary pixels are weighted.
      uint32_t b = 0, g = 0, r = 0;
      for (const uint8_t* p = in + size_t(c.first) * 3, *e = in + size_t(c.last) * 3; p < e; p += 3)
        b += p[0], g += p[1], r += p[2];
      double* a = &spread[size_t(d) * 3];
      a[0] = b, a[1] = g, a[2] = r;
      if (c.leftShare > 0) {
        const uint8_t* p = in + size_t(c.first - 1) * 3;
        a[0] += p[0] * c.leftShare, a[1] += p[1] * c.leftShare, a[2] += p[2] * c.leftShare;
      }
      if (c.rightShare > 0) {
        const uint8_t* p = in + size_t(c.last) * 3;
        a[0] += p[0] * c.rightShare, a[1] += p[1] * c.rightShare, a[2] += p[2] * c.rightShare;
      }
    }
    const Span r = rows[size_t(j)];
    if (r.cell != currentRow) {  // the previous destination row is complete
      emit(currentRow);
      current.swap(next);
      std::fill(next.begin(), next.end(), 0.0);
      currentRow = r.cell;
    }
    const double rest = 1.0 - r.share;
    for (size_t k = 0; k < width; ++k) {
      current[k] += spread[k] * r.share;
      if (rest > 0) next[k] += spread[k] * rest;
    }
  }
  emit(currentRow);
}

}  // namespace

void ScaleRows24(const uint8_t* src, int sw, int sh, size_t srcStride, uint8_t* dst, int dw, int dh,
                 size_t dstStride) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  if (dw >= sw || dh >= sh) Bilinear(src, sw, sh, srcStride, dst, dw, dh, dstStride);
  else AreaAverage(src, sw, sh, srcStride, dst, dw, dh, dstStride);
}

namespace {

// Colour (blue, green, red) of pixel x of a stored row.
void PixelAt(const Dib& picture, const uint8_t* row, size_t x, uint8_t out[3]) {
  const int bits = picture.bitCount();
  if (bits == 24 || bits == 32) {
    const uint8_t* p = row + x * size_t(bits / 8);
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
    return;
  }
  const size_t bit = x * size_t(bits);
  const unsigned shift = unsigned(8 - bits - int(bit % 8));
  const unsigned index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
  const RGBQUAD& c = DibColours(picture)[index];
  out[0] = c.rgbBlue, out[1] = c.rgbGreen, out[2] = c.rgbRed;
}

}  // namespace

Thumbnail MakeThumbnail(const Dib& picture, ThumbnailSize size) {
  const int bits = picture.empty() ? 0 : picture.bitCount();
  if (size.width <= 0 || size.height <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return {};
  const int sw = int(picture.width()), sh = int(picture.height());
  Thumbnail t{size.width, size.height, {}};
  const size_t stride = ThumbnailStride(size.width);
  t.rows.assign(stride * size_t(size.height), 0);
  const uint8_t* bitsIn = DibGetBits(picture);
  const size_t srcStride = DibStride(picture);
  if (bits == 24 && (size.width < sw || size.height < sh)) {
    ScaleRows24(bitsIn, sw, sh, srcStride, t.rows.data(), size.width, size.height, stride);
    return t;
  }
  for (int y = 0; y < size.height; ++y) {
    // Rows are sampled from the top, as a stretch of the whole picture does.
    const int64_t top = int64_t(y) * sh / size.height;
    const uint8_t* row = bitsIn + size_t(sh - 1 - top) * srcStride;
    uint8_t* out = t.rows.data() + size_t(size.height - 1 - y) * stride;
    for (int x = 0; x < size.width; ++x) PixelAt(picture, row, size_t(int64_t(x) * sw / size.width), out + size_t(x) * 3);
  }
  return t;
}

}  // namespace kestrix::browse
