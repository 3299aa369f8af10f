/*
 * Replaces pixels by the minimum or maximum of their neighbourhood and builds openings, closings
 * and gradients on that, next to distance maps and thinning. The flat operations go through Flat,
 * which repeats FlatPass; DibMorphology picks an operation by number. Neighbourhood steps work in
 * place but must judge a pixel by values from before the step, so they read a snapshot or hold
 * finished rows back in a RowRing. A result of 0 means a refused form or a failed allocation, and
 * can leave earlier steps applied; having nothing to apply counts as 1.
 */
#include "dib_morphology.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dib_filters.h"
#include "dib_pixels.h"
#include "dib_reference.h"
#include "dib_vector_forms.h"
#include "row_ring.h"

namespace kestrix {
namespace {

// Carries the copy and whether it was made, so a failed allocation becomes a 0 instead of an
// exception leaving a noexcept function.
struct Rows {
  std::vector<uint8_t> bytes;
  bool ok = false;
};

Rows Snapshot(const Dib& dib) {
  Rows r;
  try {
    r.bytes.assign(DibGetBits(dib), DibGetBits(dib) + DibStride(dib) * dib.height());
    r.ok = true;
  } catch (...) {
  }
  return r;
}

// The box of an element's points, for the pixels where every point lands inside.
struct Reach {
  int64_t minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
};

Reach ReachOf(const KernelPoint* points, int count) {
  // Starting from 0 keeps the pixel itself in the box, so the minima stay at or below 0 and the
  // maxima at or above.
  Reach r;
  for (int i = 0; i < count; ++i) {
    r.minDx = std::min<int64_t>(r.minDx, points[i].dx);
    r.maxDx = std::max<int64_t>(r.maxDx, points[i].dx);
    r.minDy = std::min<int64_t>(r.minDy, points[i].dy);
    r.maxDy = std::max<int64_t>(r.maxDy, points[i].dy);
  }
  return r;
}

// Erosion or dilation of one pixel channel, checking each point against the image.
uint8_t FlatAt(const uint8_t* snap, size_t stride, int64_t w, int64_t h, int64_t x, int64_t y, size_t c,
               size_t channels, const KernelPoint* points, int count, bool dilate) {
  // The neutral value of max or min. It also comes back when no point lands inside.
  uint8_t v = dilate ? 0 : 255;
  for (int i = 0; i < count; ++i) {
    const int64_t xx = x + points[i].dx, yy = y + points[i].dy;
    // Points outside are left out rather than clamped, so border pixels see fewer neighbours.
    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
    const uint8_t s = snap[size_t(yy) * stride + size_t(xx) * channels + c];
    v = dilate ? std::max(v, s) : std::min(v, s);
  }
  return v;
}

// The span of a row where every point lands inside, as whole rows of bytes: each
// point's shifted source row is folded into the result with min or max, which the
// compiler turns into vector code.
[[gnu::always_inline]] inline void FlatSpanBody(uint8_t* out, const uint8_t* snapRow,
                                                const std::vector<ptrdiff_t>& offsets, size_t bytes, bool dilate,
                                                std::vector<uint8_t>& acc) {
  const uint8_t start = dilate ? 0 : 255;
  std::fill(acc.begin(), acc.begin() + ptrdiff_t(bytes), start);
  uint8_t* __restrict a = acc.data();
  // Four points' rows are folded at a time, so the accumulator row is read and
  // written once per four points rather than once per point.
  size_t i = 0;
  for (; i + 4 <= offsets.size(); i += 4) {
    const uint8_t* __restrict s0 = snapRow + offsets[i];
    const uint8_t* __restrict s1 = snapRow + offsets[i + 1];
    const uint8_t* __restrict s2 = snapRow + offsets[i + 2];
    const uint8_t* __restrict s3 = snapRow + offsets[i + 3];
    if (dilate) {
      for (size_t j = 0; j < bytes; ++j) a[j] = std::max(std::max(a[j], std::max(s0[j], s1[j])), std::max(s2[j], s3[j]));
    } else {
      for (size_t j = 0; j < bytes; ++j) a[j] = std::min(std::min(a[j], std::min(s0[j], s1[j])), std::min(s2[j], s3[j]));
    }
  }
  for (; i < offsets.size(); ++i) {
    const uint8_t* __restrict src = snapRow + offsets[i];
    if (dilate) {
      for (size_t j = 0; j < bytes; ++j) a[j] = std::max(a[j], src[j]);
    } else {
      for (size_t j = 0; j < bytes; ++j) a[j] = std::min(a[j], src[j]);
    }
  }
  // A result equal to the start value leaves the byte as it is, the same rule the per-point path
  // applies. So out must already hold the picture's own row: in a dilation whose points all read
  // 0, a pixel of 40 stays 40 if the element omits its own position.
  for (size_t j = 0; j < bytes; ++j) out[j] = a[j] != start ? a[j] : out[j];
}
KX_VECTOR_FORMS(FlatSpan, FlatSpanBody,
                (uint8_t * out, const uint8_t* snapRow, const std::vector<ptrdiff_t>& offsets, size_t bytes,
                 bool dilate, std::vector<uint8_t>& acc),
                (out, snapRow, offsets, bytes, dilate, acc))

// One flat erosion or dilation pass over `channels` bytes a pixel, reading `snap`
// and writing the rows `target(y)` gives. The fast form takes the vector span where
// the element fits and reads the picture itself, writing through a ring of rows;
// the plain form sends every pixel through the per-point checks and reads a
// snapshot: the reference the fast form is tested against.
template <typename Target>
void FlatPass(Dib& dib, const uint8_t* snap, const KernelPoint* points, int count, bool dilate, size_t channels,
              bool fast, Target target, std::vector<uint8_t>& acc) {
  const int64_t w = int64_t(dib.width()), h = int64_t(dib.height());
  const size_t stride = DibStride(dib);
  const uint8_t start = dilate ? 0 : 255;
  const Reach reach = ReachOf(points, count);
  std::vector<ptrdiff_t> offsets(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    offsets[size_t(i)] = ptrdiff_t(points[i].dy) * ptrdiff_t(stride) + ptrdiff_t(points[i].dx) * ptrdiff_t(channels);
  // Columns [x0, x1) of a row hold the element wholly inside the image.
  const int64_t x0 = std::max<int64_t>(0, -reach.minDx), x1 = std::min<int64_t>(w, w - reach.maxDx);
  for (int64_t y = 0; y < h; ++y) {
    // The element's full height must lie inside, and at least one column must be left. On a
    // picture 10 pixels wide a 3 x 3 element gives x0 = 1 and x1 = 9, so columns 0 and 9 take the
    // per-point path.
    const bool rowInside = fast && y + reach.minDy >= 0 && y + reach.maxDy < h && x0 < x1;
    uint8_t* row = target(size_t(y));
    if (rowInside) {
      FlatSpan(row + size_t(x0) * channels, snap + size_t(y) * stride + size_t(x0) * channels, offsets,
               size_t(x1 - x0) * channels, dilate, acc);
    }
    for (int64_t x = 0; x < w; ++x) {
      // Jumps over the columns FlatSpan has done. When no point reaches right, x1 equals w and the
      // next test ends the row.
      if (rowInside && x == x0) x = x1;
      if (x >= w) break;
      for (size_t c = 0; c < channels; ++c) {
        const uint8_t v = FlatAt(snap, stride, w, h, x, y, c, channels, points, count, dilate);
        if (v != start) row[size_t(x) * channels + c] = v;
      }
    }
  }
}

int Flat(Dib& dib, const KernelPoint* points, int count, int passes, bool dilate, int bitCount, bool fast = true) {
  if (!dib || dib.bitCount() != bitCount) return 0;
  if (points == nullptr || count <= 0 || passes <= 0) return 1;
  const size_t channels = pixels::PixelBytes(bitCount), stride = DibStride(dib);
  uint8_t* bits = DibGetBits(dib);
  try {
    std::vector<uint8_t> acc(stride);
    if (fast) {
      RowRing ring;
      // Row y is still read by later rows up to y - minDy, so its result must not reach the
      // picture before then; the ring is given that many rows.
      if (!ring.Init(bits, stride, size_t(-ReachOf(points, count).minDy), dib.height())) return 0;
      for (int pass = 0; pass < passes; ++pass) {
        FlatPass(dib, bits, points, count, dilate, channels, true, [&](size_t y) { return ring.Begin(y); }, acc);
        // The held rows have to land before the next pass, which reads the picture itself.
        ring.Flush();
      }
      return 1;
    }
    for (int pass = 0; pass < passes; ++pass) {
      const Rows snap = Snapshot(dib);
      if (!snap.ok) return 0;
      FlatPass(dib, snap.bytes.data(), points, count, dilate, channels, false,
               [&](size_t y) { return bits + y * stride; }, acc);
    }
  } catch (...) {
    return 0;
  }
  return 1;
}

int Compound(Dib& dib, const FilterKernel& e, int passes, bool open, int bitCount) {
  const bool firstDilates = !open;
  // All passes of the first operation run before the second: an opening of two passes is erode,
  // erode, dilate, dilate.
  if (!Flat(dib, e.points, e.count, passes, firstDilates, bitCount)) return 0;
  return Flat(dib, e.points, e.count, passes, !firstDilates, bitCount);
}

int Weighted(Dib& dib, const KernelPoint* points, const int32_t* weights, int count, bool dilate) {
  if (!dib || dib.bitCount() != 8) return 0;
  if (points == nullptr || weights == nullptr || count <= 0) return 1;
  const Rows snap = Snapshot(dib);
  if (!snap.ok) return 0;
  const int64_t w = int64_t(dib.width()), h = int64_t(dib.height());
  const size_t stride = DibStride(dib);
  uint8_t* bits = DibGetBits(dib);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      // Tells a pixel with no point inside, which keeps its value, from one whose best is 0.
      bool counted = false;
      uint8_t best = 0;
      for (int i = 0; i < count; ++i) {
        // The dilation reads at the mirrored point, the erosion at the point.
        const int64_t xx = dilate ? x - points[i].dx : x + points[i].dx;
        const int64_t yy = dilate ? y - points[i].dy : y + points[i].dy;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        const uint8_t s = snap.bytes[size_t(yy) * stride + size_t(xx)];
        // Just the low byte of a weight counts, and the sums wrap: 250 + 10 gives 4, and a weight
        // of -1 acts as 255.
        const uint8_t weight = uint8_t(weights[i] & 0xFF);
        const uint8_t v = dilate ? uint8_t(s + weight) : uint8_t(s - weight);
        best = !counted ? v : dilate ? std::max(best, v) : std::min(best, v);
        counted = true;
      }
      if (counted) bits[size_t(y) * stride + size_t(x)] = best;
    }
  }
  return 1;
}

// Applies fn to the first `width` bytes of every row of an 8-bit image.
template <typename Fn>
int ForEachGreyByte(Dib& dib, Fn fn) {
  if (!dib || dib.bitCount() != 8) return 0;
  const size_t stride = DibStride(dib);
  uint8_t* bits = DibGetBits(dib);
  for (size_t y = 0; y < dib.height(); ++y)
    for (size_t x = 0; x < dib.width(); ++x) fn(bits[y * stride + x], y * stride + x);
  return 1;
}

int64_t IntegerSqrt(int64_t v) {
  // The double root can be off by rounding for large values; the two loops settle it, so 15 gives
  // 3 and 16 gives 4.
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

}  // namespace

int reference::FlatMorphology(Dib& dib, const KernelPoint* points, int count, int passes, bool dilate) noexcept {
  return Flat(dib, points, count, passes, dilate, dib ? dib.bitCount() : 0, false);
}

int DibErodeGrey(Dib& dib, const KernelPoint* points, int count, int passes) noexcept {
  return Flat(dib, points, count, passes, false, 8);
}
int DibDilateGrey(Dib& dib, const KernelPoint* points, int count, int passes) noexcept {
  return Flat(dib, points, count, passes, true, 8);
}
int DibErodeColor(Dib& dib, const KernelPoint* points, int count, int passes) noexcept {
  return Flat(dib, points, count, passes, false, 24);
}
int DibDilateColor(Dib& dib, const KernelPoint* points, int count, int passes) noexcept {
  return Flat(dib, points, count, passes, true, 24);
}
int DibOpenGrey(Dib& dib, const FilterKernel& element, int passes) noexcept {
  return Compound(dib, element, passes, true, 8);
}
int DibCloseGrey(Dib& dib, const FilterKernel& element, int passes) noexcept {
  return Compound(dib, element, passes, false, 8);
}
int DibOpenColor(Dib& dib, const FilterKernel& element, int passes) noexcept {
  return Compound(dib, element, passes, true, 24);
}
int DibCloseColor(Dib& dib, const FilterKernel& element, int passes) noexcept {
  return Compound(dib, element, passes, false, 24);
}
int DibDilateWeighted(Dib& dib, const KernelPoint* points, const int32_t* weights, int count) noexcept {
  return Weighted(dib, points, weights, count, true);
}
int DibErodeWeighted(Dib& dib, const KernelPoint* points, const int32_t* weights, int count) noexcept {
  return Weighted(dib, points, weights, count, false);
}

int DibSubtract(Dib& dib, const Dib& other) noexcept {
  if (!dib || !other || other.bitCount() != 8 || other.width() != dib.width() || other.height() != dib.height()) {
    return 0;
  }
  // Equal width and depth mean equal strides, so one offset serves both pictures. The depth of dib
  // is tested in ForEachGreyByte.
  const uint8_t* b = DibGetBits(other);
  return ForEachGreyByte(dib, [b](uint8_t& v, size_t at) { v = v > b[at] ? uint8_t(v - b[at]) : 0; });
}

int DibGradient(Dib& dib, const FilterKernel& element) noexcept {
  if (!dib || dib.bitCount() != 8) return 0;
  // The erosion needs the picture as it was, so the copy is taken before the dilation overwrites
  // it.
  Dib eroded = dib.clone();
  if (!eroded) return 0;
  if (!DibDilateWeighted(dib, element.points, element.weights, element.count)) return 0;
  if (!DibErodeWeighted(eroded, element.points, element.weights, element.count)) return 0;
  return DibSubtract(dib, eroded);
}

int DibThreshold(Dib& dib, int percent) noexcept {
  // 50 percent gives 127, so 127 becomes 0 and 128 becomes 255. At 100 percent no byte exceeds 255
  // and the whole picture becomes 0.
  const int64_t t = int64_t(percent) * 255 / 100;
  return ForEachGreyByte(dib, [t](uint8_t& v, size_t) { v = v > t ? 255 : 0; });
}

int DibInvertBytes(Dib& dib) noexcept {
  return ForEachGreyByte(dib, [](uint8_t& v, size_t) { v = uint8_t(255 - v); });
}

namespace {

// Column pass of the distance map, the plain way: for every pixel the nearest
// background within +-sqrt(q) rows.
void DistanceColumnPlain(std::vector<int64_t>& q, std::vector<int64_t>& d) {
  const size_t h = q.size();
  for (size_t y = 0; y < h; ++y) {
    int64_t best = 0;
    if (q[y] != 0) {
      // A row k away adds k x k, so with q = 9 a row 4 away costs at least 16 and cannot win.
      const int64_t r = IntegerSqrt(q[y]);
      best = q[y];
      for (int64_t k = -r; k <= r; ++k) {
        const int64_t yy = int64_t(y) + k;
        if (yy >= 0 && yy < int64_t(h)) best = std::min(best, q[size_t(yy)] + k * k);
      }
    }
    d[y] = best;
  }
}

// The same minimum as the lower envelope of the parabolas q(y') + (y - y')^2
// (Felzenszwalb and Huttenlocher): a row further than sqrt(q(y)) cannot beat
// q(y) itself, so searching every row gives what the limited search gives.
void DistanceColumnEnvelope(const std::vector<int64_t>& q, std::vector<int64_t>& d, std::vector<size_t>& v,
                            std::vector<double>& z) {
  const size_t h = q.size();
  const auto meet = [&](size_t a, size_t b) {  // where the parabolas of rows a < b cross
    // Row 0 with q = 0 and row 2 with q = 4 cross at (4 + 4 - 0) / 4 = 2, where both give 4.
    return double((q[b] + int64_t(b * b)) - (q[a] + int64_t(a * a))) / double(2 * (b - a));
  };
  size_t k = 0;
  // v lists the rows whose parabolas form the envelope and z where each begins to be lowest; z
  // needs one slot more than there are rows. At least one row must exist, as these slots are
  // written first.
  v[0] = 0;
  // No crossing lies at or below minus infinity, so the popping loop stops before k passes 0.
  z[0] = -HUGE_VAL;
  z[1] = HUGE_VAL;
  for (size_t y = 1; y < h; ++y) {
    double s = meet(v[k], y);
    while (s <= z[k]) {
      // The new parabola takes over before the top one's stretch begins, so the top one is nowhere
      // needed.
      --k;
      s = meet(v[k], y);
    }
    ++k;
    v[k] = y;
    z[k] = s;
    z[k + 1] = HUGE_VAL;
  }
  k = 0;
  for (size_t y = 0; y < h; ++y) {
    while (z[k + 1] < double(y)) ++k;
    const int64_t dy = int64_t(y) - int64_t(v[k]);
    d[y] = q[y] == 0 ? 0 : dy * dy + q[v[k]];
  }
}

int Distance(Dib& dib, int percent, bool fast) {
  if (!DibThreshold(dib, percent)) return 0;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  uint8_t* bits = DibGetBits(dib);
  // Rows: the left and right edges count as background lying sqrt(width) beyond.
  const int64_t edge = IntegerSqrt(int64_t(w));
  for (size_t y = 0; y < h; ++y) {
    uint8_t* row = bits + y * stride;
    // In a row of 16 edge is 4, so a foreground pixel in column 0 gets 5. The top and bottom edges
    // have no such effect, since the column pass looks just at rows of the picture.
    int64_t c = edge;
    for (size_t x = 0; x < w; ++x) {
      c = row[x] != 0 ? c + 1 : 0;
      row[x] = uint8_t(std::min<int64_t>(c, 255));
    }
    c = edge;
    for (size_t x = w; x-- > 0;) {
      // The row now holds distances from the left; background is still 0 and foreground at least
      // 1, so the same test works again.
      c = row[x] != 0 ? c + 1 : 0;
      row[x] = uint8_t(std::min<int64_t>(c, row[x]));
    }
  }
  // Columns: ten times the root of the smallest squared distance, limited to 255.
  std::vector<int64_t> q, d;
  std::vector<size_t> v;
  std::vector<double> z;
  try {
    q.resize(h);
    d.resize(h);
    if (fast) {
      v.resize(h);
      z.resize(h + 1);
    }
  } catch (...) {
    return 0;
  }
  for (size_t x = 0; x < w; ++x) {
    for (size_t y = 0; y < h; ++y) q[y] = int64_t(bits[y * stride + x]) * bits[y * stride + x];
    if (fast) {
      DistanceColumnEnvelope(q, d, v, z);
    } else {
      DistanceColumnPlain(q, d);
    }
    // The root is cut before the multiplication: a squared distance of 8 gives 20, not 28. Roots
    // from 26 up reach 255.
    for (size_t y = 0; y < h; ++y) bits[y * stride + x] = uint8_t(std::min<int64_t>(10 * IntegerSqrt(d[y]), 255));
  }
  return 1;
}

}  // namespace

int DibDistance(Dib& dib, int percent) noexcept { return Distance(dib, percent, true); }

// Inside reference:: the bare name would find this function itself, hence the qualified call.
int reference::Distance(Dib& dib, int percent) noexcept { return kestrix::Distance(dib, percent, false); }

namespace {

// The eight neighbours in the circular order N, NW, W, SW, S, SE, E, NE.
constexpr int kRing[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};

// Neighbour tests on one round's snapshot. It keeps a reference, so it must not outlive the copy.
struct Thinning {
  const std::vector<uint8_t>& snap;
  size_t stride;
  // Gives 1 for a black byte, the shape being thinned. dy = 1 is the next stored row, and x and y
  // must leave room for the step.
  int o(size_t x, size_t y, int dx, int dy) const {
    return snap[y * stride + x + ptrdiff_t(dy) * ptrdiff_t(stride) + dx] == 0 ? 1 : 0;
  }
  int B(size_t x, size_t y) const {
    int n = 0;
    for (const auto& d : kRing) n += o(x, y, d[0], d[1]);
    return n;
  }
  // Counts the steps from white to black around the ring. 1 means the black neighbours form a
  // single run; black N and S alone give 2, and removing such a pixel would cut a line. Eight
  // black neighbours give 0.
  int A(size_t x, size_t y) const {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      const auto& a = kRing[i];
      const auto& b = kRing[(i + 1) % 8];
      n += o(x, y, a[0], a[1]) == 0 && o(x, y, b[0], b[1]) == 1;
    }
    return n;
  }
};

}  // namespace

int DibThin(Dib& dib, int percent) noexcept {
  // Inverting first makes bright pixels the black shape: at 50 percent, 200 becomes 55 and then 0,
  // while 100 becomes 155 and then 255. The last inversion brings the shape back as white.
  if (!DibInvertBytes(dib) || !DibThreshold(dib, percent)) return 0;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  uint8_t* bits = DibGetBits(dib);
  // A further round needs a deletion in the one before, so the loop ends. At a side of 4 or less
  // the margins leave no pixel and the result is just black and white.
  for (bool deleted = true; deleted && w > 4 && h > 4;) {
    deleted = false;
    const Rows snap = Snapshot(dib);
    if (!snap.ok) return 0;
    const Thinning t{snap.bytes, stride};
    // Two pixels of margin, because A is also asked about the neighbours at y + 1 and x - 1, whose
    // own rings reach one further.
    for (size_t y = 2; y + 2 < h; ++y) {
      for (size_t x = 2; x + 2 < w; ++x) {
        if (snap.bytes[y * stride + x] != 0) continue;
        const int b = t.B(x, y);
        // Fewer than 2 black neighbours is a line's end or a lone dot, more than 6 is the inside;
        // both stay.
        if (b < 2 || b > 6 || t.A(x, y) != 1) continue;
        const int n = t.o(x, y, 0, 1), e = t.o(x, y, 1, 0), s = t.o(x, y, 0, -1), wv = t.o(x, y, -1, 0);
        // Keeps one side of a line two pixels thick. In a horizontal one the row with black to its
        // north stays and the other goes; without this test both would be deleted in the same
        // round.
        if (n * e * wv != 0 && t.A(x, y + 1) == 1) continue;
        if (n * s * wv != 0 && t.A(x - 1, y) == 1) continue;
        // Written to the picture, not the copy, so the whole round judges the same state.
        bits[y * stride + x] = 255;
        deleted = true;
      }
    }
  }
  return DibInvertBytes(dib);
}

int DibMorphology(Dib& dib, int bitCount, int passes, int strength, int elementIndex, int sizeIndex, int kind,
                  int threshold) noexcept {
  if (!dib || (bitCount != 8 && bitCount != 24) || dib.bitCount() != bitCount) return 0;
  const bool grey = bitCount == 8;
  if (kind >= 0 && kind <= 3) {
    const FilterKernel* e = MorphologyElement(elementIndex);
    if (e == nullptr) return 0;
    switch (kind) {
      case 0: return Flat(dib, e->points, e->count, passes, false, bitCount) ? 1 : 0;
      case 1: return Flat(dib, e->points, e->count, passes, true, bitCount) ? 1 : 0;
      case 2: return Compound(dib, *e, passes, true, bitCount);
      default: return Compound(dib, *e, passes, false, bitCount);
    }
  }
  if (kind == 4 || kind == 5) {
    static constexpr const char* kTopHat[] = {"tophat 3x3", "tophat 5x5", "tophat 7x7"};
    static constexpr const char* kWell[] = {"well 3x3", "well 5x5", "well 7x7"};
    if (sizeIndex < 0 || sizeIndex > 2) return 0;
    const FilterKernel* k = FindBuiltInKernel(kind == 4 ? kTopHat[sizeIndex] : kWell[sizeIndex]);
    return k ? DibConvolve(dib, *k, passes, strength) : 0;
  }
  // The operations from here on take 8-bit pictures alone.
  if (!grey) return 0;
  switch (kind) {
    case 6: {
      const FilterKernel* e = GradientElement(sizeIndex);
      return e ? DibGradient(dib, *e) : 0;
    }
    case 7: return DibDistance(dib, threshold);
    case 8: return DibThin(dib, threshold);
    case 9: return 1;  // "Watershed" has no algorithm
    default: return 0;
  }
}

}  // namespace kestrix
