/*
 * Computes count, extremes, mean and both deviations of the luminance under a shape. Each shape
 * function reduces its arguments to a box and a callable that turns one row into runs [x0, x1),
 * and hands both to TwoPassStats. That clips the box to the picture, reads the pixels through a
 * PixelSource and gathers the first-pass figures; the deviations need the finished mean, so they
 * come from a second pass over the recorded runs. Shapes with a cheap row solution (rectangle,
 * polygon, disc, ring) compute their runs directly, while the others test each position through
 * PixelTestSpans.
 */
#include "region_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "imaging/dib.h"

namespace kestrix {

namespace {

// Each product is truncated on its own before the three are added, so a grey loses up to two
// levels: 255 gives 76 + 149 + 29 = 254. Adding first and truncating once would change the
// results.
LuminanceTables MakeTables() {
  LuminanceTables t;
  for (int i = 0; i < 65536; ++i) {
    t.red[size_t(i)] = uint16_t(int(i * 0.299));
    t.green[size_t(i)] = uint16_t(int(i * 0.587));
    t.blue[size_t(i)] = uint16_t(int(i * 0.114));
  }
  return t;
}

// The negated comparisons send NaN to the first return, and out-of-range values never reach the
// cast, which would be undefined for them. The halved limits leave room for later arithmetic on
// the result.
int64_t TruncToInt64(double v) {
  if (!(v > -9.0e18)) return std::numeric_limits<int64_t>::min() / 2;
  if (!(v < 9.0e18)) return std::numeric_limits<int64_t>::max() / 2;
  return int64_t(v);
}

// Ceiling of n / d for d > 0.
__int128 CeilDiv(__int128 n, __int128 d) {
  // Integer division truncates towards zero, which is already the ceiling for a negative quotient:
  // -7 / 2 gives -3. Just a positive remainder case needs the step up: 7 / 2 gives 3, then 4.
  const __int128 q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

// The same rule in 64 bits, for the edges whose products are known to fit; d must again be
// positive.
int64_t CeilDiv64(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

// The luminance of the pixels of one stored row, by format.
class PixelSource {
 public:
  // Converts the palette to luminance once, so indexed pixels cost one lookup each. Entries past
  // the palette count stay 0. The source keeps a pointer to the picture's bits, so it must not
  // outlive the picture.
  explicit PixelSource(const Dib& dib)
      : tables_(BuildLuminanceTables()),
        bits_(DibGetBits(dib)),
        stride_(DibStride(dib)),
        height_(int64_t(dib.height())),
        bitCount_(dib.bitCount()) {
    if (const RGBQUAD* colours = DibColours(dib)) {
      const int n = DibPaletteCount(dib);
      for (int i = 0; i < n; ++i) {
        const RGBQUAD& c = colours[i];
        palette_[size_t(i)] = Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue);
      }
    }
  }

  // Rows are stored bottom up while y counts from the top: in a picture of height 2, y = 0 reads
  // stored row 1. There is no range check, so y must lie in [0, height).
  const uint8_t* Row(int64_t y) const { return bits_ + size_t(height_ - 1 - y) * stride_; }

  // Calls f(luminance) for the pixels [x0, x1) of `row`, left to right.
  template <typename F>
  void ForRun(const uint8_t* row, int64_t x0, int64_t x1, F&& f) const {
    // The format is chosen once per run, outside the pixel loops. Bounds are not checked here;
    // TwoPassStats clips them beforehand.
    switch (bitCount_) {
      case 24:
      case 32: {
        const size_t step = size_t(bitCount_ / 8);
        const uint8_t* p = row + size_t(x0) * step;
        for (int64_t x = x0; x < x1; ++x, p += step) f(Luminance(p[2], p[1], p[0]));
        return;
      }
      case 8:
        for (int64_t x = x0; x < x1; ++x) f(palette_[row[x]]);
        return;
      // Two pixels share a byte, the even x in the high half and the odd x in the low half.
      case 4:
        for (int64_t x = x0; x < x1; ++x) {
          const uint8_t b = row[x / 2];
          f(palette_[(x & 1) != 0 ? (b & 0x0F) : (b >> 4)]);
        }
        return;
      // The leftmost pixel is the highest bit: x = 9 reads byte 1 and shifts by 7 - 1 = 6.
      case 1:
        for (int64_t x = x0; x < x1; ++x) f(palette_[(row[x / 8] >> (7 - (x & 7))) & 1]);
        return;
      default: {
        // Three 16-bit samples, blue first, whatever the significant bits.
        const uint8_t* p = row + size_t(x0) * 6;
        for (int64_t x = x0; x < x1; ++x, p += 6) {
          f(Luminance(uint16_t(p[4] | p[5] << 8), uint16_t(p[2] | p[3] << 8), uint16_t(p[0] | p[1] << 8)));
        }
        return;
      }
    }
  }

 private:
  // Serves 8-bit and 16-bit samples alike, without scaling, so the result stays on the scale of
  // the samples: at most 254 for bytes and 65533 for full 16-bit values.
  uint32_t Luminance(uint16_t r, uint16_t g, uint16_t b) const {
    return uint32_t(tables_.red[r]) + tables_.green[g] + tables_.blue[b];
  }

  const LuminanceTables& tables_;
  const uint8_t* bits_;
  size_t stride_;
  int64_t height_;
  int bitCount_;
  std::array<uint32_t, 256> palette_{};
};

// The two passes over the pixels that `spans`(y, left, right, take) hands out as
// runs [x0, x1) in increasing order, for the rows of `box` inside the picture.
template <typename Spans>
bool TwoPassStats(const Dib& dib, PixelBox box, Spans&& spans, RegionStats& out) {
  // Reset first, so every early return leaves a count of 0 and the untouched starting minimum, not
  // the figures of an earlier call.
  out = RegionStats{0, 0x7FFFFFFF, 0, 0, 0, 0};
  if (dib.empty()) return false;
  // Clipping happens before any run is asked for, so the span callables receive only positions
  // that exist, and `left` is never negative.
  const int64_t left = std::max<int64_t>(box.left, 0);
  const int64_t top = std::max<int64_t>(box.top, 0);
  const int64_t right = std::min<int64_t>(box.right, int64_t(dib.width()));
  const int64_t bottom = std::min<int64_t>(box.bottom, int64_t(dib.height()));
  if (left >= right || top >= bottom) return false;
  const PixelSource source(dib);

  // The first pass keeps the runs, so the second reads the same pixels without
  // testing the shape again.
  struct Run {
    int64_t y, x0, x1;
  };
  std::vector<Run> runs;
  // Count and sum are 64-bit because a large picture would overflow 32 bits: 65,538 pixels of
  // luminance 65533 are already enough for the sum.
  int64_t count = 0;
  uint64_t sum = 0;
  uint32_t minimum = 0x7FFFFFFF, maximum = 0;
  for (int64_t y = top; y < bottom; ++y) {
    const uint8_t* row = source.Row(y);
    spans(y, left, right, [&](int64_t x0, int64_t x1) {
      runs.push_back({y, x0, x1});
      count += x1 - x0;
      source.ForRun(row, x0, x1, [&](uint32_t v) {
        sum += v;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
      });
    });
  }
  // Only the reported count is capped at the 32-bit maximum; the mean and deviations below divide
  // by the full 64-bit count.
  out.count = int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
  out.minimum = minimum;
  out.maximum = maximum;
  // A single pixel has a minimum and maximum but would make count - 1 zero below, so it stops here
  // with mean and deviations still 0.
  if (count < 2) return false;
  const double mean = double(sum) / double(count);
  out.mean = mean;
  double squares = 0;
  for (const Run& run : runs) {
    source.ForRun(source.Row(run.y), run.x0, run.x1, [&](uint32_t v) {
      const double d = double(v) - mean;
      squares += d * d;
    });
  }
  out.deviation = std::sqrt(squares / double(count));
  out.sampleDeviation = std::sqrt(squares / double(count - 1));
  return true;
}

// Runs of the positions of a row that pass `inside`(x, y).
template <typename Inside>
auto PixelTestSpans(Inside inside) {
  // `start` is -1 while no run is open, which works because positions are never negative. With 2,
  // 3 and 5 inside [0, 6), it takes [2, 4) and, after the loop, [5, 6).
  return [inside](int64_t y, int64_t left, int64_t right, auto&& take) {
    int64_t start = -1;
    for (int64_t x = left; x < right; ++x) {
      if (inside(x, y)) {
        if (start < 0) start = x;
      } else if (start >= 0) {
        take(start, x);
        start = -1;
      }
    }
    if (start >= 0) take(start, right);
  };
}

// The largest coordinates become exclusive limits, so the last column and row of vertices are not
// visited. Raising right and bottom to 0 adds no pixels, since the clipped left and top are at
// least 0. No points at all give an empty box.
PixelBox VertexBox(std::span<const QPoint> points) {
  PixelBox box{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
               std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
  for (const QPoint& p : points) {
    box.left = std::min<int64_t>(box.left, p.x());
    box.top = std::min<int64_t>(box.top, p.y());
    box.right = std::max<int64_t>(box.right, p.x());
    box.bottom = std::max<int64_t>(box.bottom, p.y());
  }
  box.right = std::max<int64_t>(box.right, 0);
  box.bottom = std::max<int64_t>(box.bottom, 0);
  return box;
}

// Accepts opposite corners in any order. The larger coordinates are exclusive, so equal x or equal
// y gives an empty box.
PixelBox OrderedBox(QPoint a, QPoint b) {
  return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

}  // namespace

const LuminanceTables& BuildLuminanceTables() {
  static const LuminanceTables tables = MakeTables();
  return tables;
}

// Builds a PixelSource, palette included, for a single pixel; loops over many pixels should share
// one source as TwoPassStats does.
uint32_t PixelLuminance(const Dib& dib, int x, int y) {
  const PixelSource source(dib);
  uint32_t v = 0;
  source.ForRun(source.Row(y), x, int64_t(x) + 1, [&v](uint32_t l) { v = l; });
  return v;
}

// Counts the signed edges that cross row y strictly to the right of x. A position on a left edge
// is therefore inside and one on a right edge outside. PolygonRegionStats must keep to the same
// rule.
bool IsInsidePolygon(std::span<const QPoint> polygon, int64_t x, int64_t y) {
  // 128-bit products: stored vertices may lie anywhere in the 32-bit range.
  int winding = 0;
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const QPoint& a = polygon[i];
    const QPoint& b = polygon[(i + 1) % n];
    const __int128 c = __int128(int64_t(b.x()) - a.x()) * (y - a.y()) - __int128(x - a.x()) * (int64_t(b.y()) - a.y());
    // Half-open in y, so a vertex joining two edges is not counted twice and horizontal edges
    // never count.
    if (a.y() <= y && y < b.y()) {
      if (c > 0) ++winding;
    } else if (b.y() <= y && y < a.y()) {
      if (c < 0) --winding;
    }
  }
  return winding != 0;
}

bool IsInsideFocalEllipse(QPointF focus1, QPointF focus2, double major, double x, double y) {
  const double d1 = std::sqrt((x - focus1.x()) * (x - focus1.x()) + (y - focus1.y()) * (y - focus1.y()));
  const double d2 = std::sqrt((x - focus2.x()) * (x - focus2.x()) + (y - focus2.y()) * (y - focus2.y()));
  return d1 + d2 < major;
}

bool RectangleRegionStats(const Dib& dib, QPoint a, QPoint b, RegionStats& out) {
  const auto all = [](int64_t, int64_t left, int64_t right, auto&& take) { take(left, right); };
  return TwoPassStats(dib, OrderedBox(a, b), all, out);
}

// The corners (0, 0) and (10, 6) give centre (5, 3) and half axes 5 and 3. A zero half axis means
// an empty box, so the test never runs and never divides by zero.
bool EllipseRegionStats(const Dib& dib, QPoint a, QPoint b, RegionStats& out) {
  const PixelBox box = OrderedBox(a, b);
  const double xm = double(box.left + box.right) * 0.5, ym = double(box.top + box.bottom) * 0.5;
  const double ra = double(box.right - box.left) * 0.5, rb = double(box.bottom - box.top) * 0.5;
  const auto inside = [=](int64_t x, int64_t y) {
    const double dy = double(y) - ym, dx = double(x) - xm;
    return dy * dy / (rb * rb) + dx * dx / (ra * ra) <= 1;
  };
  return TwoPassStats(dib, box, PixelTestSpans(inside), out);
}

bool PolygonRegionStats(const Dib& dib, std::span<const QPoint> polygon, RegionStats& out) {
  if (polygon.size() < 3) {
    out = RegionStats{0, 0x7FFFFFFF, 0, 0, 0, 0};
    return false;
  }
  // Each edge crossing row y adds its sign to every position left of the first one
  // its test refuses; a sweep over those thresholds gives the winding of each run.
  std::vector<std::pair<int64_t, int>> events;
  const auto spans = [&](int64_t y, int64_t left, int64_t right, auto&& take) {
    events.clear();
    int winding = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
      const QPoint& a = polygon[i];
      const QPoint& b = polygon[(i + 1) % n];
      int sign = 0;
      if (a.y() <= y && y < b.y()) sign = 1;
      else if (b.y() <= y && y < a.y()) sign = -1;
      if (sign == 0) continue;
      const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y(), ry = y - a.y();
      // t is the first x at or beyond the edge on this row. For (0, 0) to (3, 2) at row 1 it is
      // ceil(3 / 2) = 2, so positions up to 1 count the edge. Falling edges negate both operands
      // to keep the divisor positive.
      __int128 t = 0;
      // Differences below 2^31 multiply within 64 bits; stored extremes take 128.
      if (std::abs(dx) < (int64_t(1) << 31) && std::abs(ry) < (int64_t(1) << 31)) {
        const int64_t across = dx * ry;
        t = a.x() + (sign > 0 ? CeilDiv64(across, dy) : CeilDiv64(-across, -dy));
      } else {
        const __int128 across = __int128(dx) * ry;
        t = a.x() + (sign > 0 ? CeilDiv(across, dy) : CeilDiv(-across, -dy));
      }
      // A threshold beyond the row is pulled to `right` and so counts for the whole row; one at or
      // before `left` affects no position and is dropped.
      const int64_t at = int64_t(std::clamp<__int128>(t, left, right));
      if (at > left) {
        winding += sign;
        events.emplace_back(at, sign);
      }
    }
    std::sort(events.begin(), events.end());
    int64_t x = left;
    // `winding` starts as the value at `left`, and each threshold passed removes its edge. For a
    // square over x 2 to 6 with events (2, -1) and (6, +1), it starts at 0, becomes 1 at 2, and
    // [2, 6) is taken. Equal thresholds give no empty run.
    for (const auto& [at, sign] : events) {
      if (at > x && winding != 0) take(x, at);
      x = std::max(x, at);
      winding -= sign;
    }
    if (x < right && winding != 0) take(x, right);
  };
  return TwoPassStats(dib, VertexBox(polygon), spans, out);
}

bool ThreePointRectRegionStats(const Dib& dib, QPoint p0, QPoint p1, QPoint p2, double theta, RegionStats& out) {
  const QPoint p3(int(int64_t(p0.x()) - p1.x() + p2.x()), int(int64_t(p0.y()) - p1.y() + p2.y()));
  const std::array<QPoint, 4> corners{p0, p1, p2, p3};
  const double cs = std::cos(theta), sn = std::sin(theta);
  const auto u = [=](double x, double y) { return x * cs - y * sn; };
  const auto v = [=](double x, double y) { return x * sn + y * cs; };
  const double u0 = u(p0.x(), p0.y()), u2 = u(p2.x(), p2.y());
  const double v0 = v(p0.x(), p0.y()), v2 = v(p2.x(), p2.y());
  // After turning, p0 and p2 may come in either order, so the limits are sorted; the strict test
  // below leaves out positions on them. The fourth corner serves only the box.
  const double uLow = std::min(u0, u2), uHigh = std::max(u0, u2);
  const double vLow = std::min(v0, v2), vHigh = std::max(v0, v2);
  const auto inside = [=](int64_t x, int64_t y) {
    const double pu = u(double(x), double(y)), pv = v(double(x), double(y));
    return uLow < pu && pu < uHigh && vLow < pv && pv < vHigh;
  };
  return TwoPassStats(dib, VertexBox(corners), PixelTestSpans(inside), out);
}

namespace {

// The positions x of [left, right) with dy2 + (x - xc)^2 <= r2 (strict: <), an
// interval since the test grows with |x - xc|; the square root only guesses its ends,
// the test itself decides them. False when it is empty.
bool RowInterval(double xc, double dy2, double r2, bool strict, int64_t left, int64_t right, int64_t& a, int64_t& b) {
  const auto in = [&](int64_t x) {
    const double dx = double(x) - xc;
    const double d2 = dy2 + dx * dx;
    return strict ? d2 < r2 : d2 <= r2;
  };
  if (left >= right) return false;
  // Limits are compared before the cast, so a huge or NaN value never reaches the integer
  // conversion.
  const auto clampTo = [&](double v, int64_t lo, int64_t hi) {
    if (!(v > double(lo))) return lo;
    if (!(v < double(hi))) return hi;
    return int64_t(v);
  };
  // The position of the range nearest the centre holds the least value of the test.
  const int64_t c = clampTo(std::floor(xc + 0.5), left, right - 1);
  if (!in(c)) return false;
  const double h = std::sqrt(std::max(0.0, r2 - dy2));
  // Both guesses are kept on their side of c, which is known to pass, so the inward loops must
  // stop. With xc = 10, dy2 = 9 and r2 = 25 the guesses are 6 and 14; the strict test refuses both
  // and settles on 7 and 13.
  a = clampTo(std::ceil(xc - h), left, c);
  while (a > left && in(a - 1)) --a;
  while (!in(a)) ++a;
  b = clampTo(std::floor(xc + h), c, right - 1);
  while (b < right - 1 && in(b + 1)) ++b;
  while (!in(b)) --b;
  return true;
}

// The far limits are exclusive after truncation: centre 10 and radius 5 give [5, 15) on that axis.
PixelBox RoundBox(QPointF centre, double radius) {
  return {TruncToInt64(centre.x() - radius), TruncToInt64(centre.y() - radius), TruncToInt64(centre.x() + radius + 0.5),
          TruncToInt64(centre.y() + radius + 0.5)};
}

}  // namespace

bool DiscRegionStats(const Dib& dib, QPointF centre, double radius, RegionStats& out) {
  const double xc = centre.x(), yc = centre.y(), r2 = radius * radius;
  const auto spans = [=](int64_t y, int64_t left, int64_t right, auto&& take) {
    const double dy = double(y) - yc;
    int64_t a = 0, b = 0;
    // RowInterval answers inclusive ends, hence b + 1; a row the disc misses hands out no run.
    if (RowInterval(xc, dy * dy, r2, false, left, right, a, b)) take(a, b + 1);
  };
  return TwoPassStats(dib, RoundBox(centre, radius), spans, out);
}

bool RingRegionStats(const Dib& dib, QPointF centre, double inner, double outer, RegionStats& out) {
  const double xc = centre.x(), yc = centre.y(), ri2 = inner * inner, ro2 = outer * outer;
  // The hole is searched only within the outer interval, so its ends cannot pass a or b. With
  // centre 10 and radii 3 and 5, the middle row has outer [5, 15) and hole 8 to 12, leaving [5, 8)
  // and [13, 15). The strict hole test keeps pixels exactly at the inner radius.
  const auto spans = [=](int64_t y, int64_t left, int64_t right, auto&& take) {
    const double dy = double(y) - yc, dy2 = dy * dy;
    int64_t a = 0, b = 0, ha = 0, hb = 0;
    if (!RowInterval(xc, dy2, ro2, false, left, right, a, b)) return;
    // The hole: the positions closer than the inner radius.
    if (!RowInterval(xc, dy2, ri2, true, a, b + 1, ha, hb)) {
      take(a, b + 1);
      return;
    }
    if (ha > a) take(a, ha);
    if (hb < b) take(hb + 1, b + 1);
  };
  return TwoPassStats(dib, RoundBox(centre, outer), spans, out);
}

bool FocalEllipseRegionStats(const Dib& dib, QPointF centre, double semiMajor, QPointF focus1, QPointF focus2,
                             RegionStats& out) {
  // A square around the centre, whatever the tilt. The pixel test uses the foci alone, so centre,
  // foci and semiMajor must describe the same ellipse.
  const PixelBox box{TruncToInt64(centre.x() - semiMajor), TruncToInt64(centre.y() - semiMajor),
                     TruncToInt64(centre.x() + semiMajor + 0.5), TruncToInt64(centre.y() + semiMajor + 0.5)};
  const double major = 2 * semiMajor;
  const auto inside = [=](int64_t x, int64_t y) {
    return IsInsideFocalEllipse(focus1, focus2, major, double(x), double(y));
  };
  return TwoPassStats(dib, box, PixelTestSpans(inside), out);
}

}  // namespace kestrix
