#include "dib_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dib_equalize.h"
#include "dib_pixels.h"
#include "dib_reference.h"
#include "dib_vector_forms.h"
#include "row_ring.h"

namespace kestrix {
namespace {

bool Filterable(const Dib& dib) { return dib.bitCount() == 8 || dib.bitCount() == 24; }

// Every entry lies inside the kernel's box, so a kernel placed where its box fits
// reads only pixels of the image.
bool KernelIsConsistent(const FilterKernel& k) {
  if (k.width < 1 || k.height < 1 || k.anchorX < 0 || k.anchorX >= k.width || k.anchorY < 0 ||
      k.anchorY >= k.height || k.count < 1 || int64_t(k.count) > int64_t(k.width) * k.height ||
      k.points == nullptr || k.weights == nullptr) {
    return false;
  }
  for (int32_t i = 0; i < k.count; ++i) {
    const KernelPoint& p = k.points[i];
    if (p.dx < -k.anchorX || p.dx > k.width - 1 - k.anchorX || p.dy < k.anchorY - (k.height - 1) ||
        p.dy > k.anchorY) {
      return false;
    }
  }
  return true;
}

// The pixel rows of a Dib as a working copy; empty on want of memory.
std::vector<uint8_t> CopyRows(const Dib& dib) {
  std::vector<uint8_t> rows;
  try {
    rows.assign(DibGetBits(dib), DibGetBits(dib) + DibStride(dib) * dib.height());
  } catch (...) {
    rows.clear();
  }
  return rows;
}

// The result byte of one sample from its weighted sum: divided by the weight sum,
// blended with the pixel by strength, raised by the offset, limited.
inline uint8_t Finish(int64_t s, int64_t weightSum, int strength, uint8_t pixel, int32_t offset) {
  if (weightSum != 0) s /= weightSum;
  if (strength != 10) {
    // Wide enough for any strength; a blend that far out is limited below anyway.
    const __int128 blend = __int128(strength) * (s - int64_t(pixel)) / 10;
    s = int64_t(pixel) + int64_t(std::clamp<__int128>(blend, -(int64_t(1) << 40), int64_t(1) << 40));
  }
  return pixels::ClampByte(s + int64_t(offset));
}

// One output row, sample by sample: the reference form.
void ConvolveRowPlain(const uint8_t* in, uint8_t* out, size_t first, size_t bytes, const std::vector<ptrdiff_t>& offsets,
                      const int32_t* weights, int64_t weightSum, int strength, int32_t offset) {
  for (size_t j = first; j < first + bytes; ++j) {
    const uint8_t* centre = in + j;
    int64_t s = 0;
    for (size_t i = 0; i < offsets.size(); ++i) s += int64_t(weights[i]) * centre[offsets[i]];
    out[j] = Finish(s, weightSum, strength, *centre, offset);
  }
}

// One output row, point by point over the whole span into an accumulator row, so
// the multiply-adds run as vector code. `Acc` is wide enough for every sum.
template <typename Acc>
[[gnu::always_inline]] inline void ConvolveSpanBody(const uint8_t* in, uint8_t* out, size_t first, size_t bytes,
                                                    const std::vector<ptrdiff_t>& offsets, const int32_t* weights,
                                                    int64_t weightSum, int strength, int32_t offset, Acc* __restrict a) {
  std::fill(a, a + bytes, Acc(0));
  for (size_t i = 0; i < offsets.size(); ++i) {
    const uint8_t* __restrict src = in + first + offsets[i];
    const Acc w = Acc(weights[i]);
    for (size_t j = 0; j < bytes; ++j) a[j] = Acc(a[j] + w * src[j]);
  }
  if constexpr (sizeof(Acc) <= 4) {
    // Without the strength blend the quotient can be taken in floating point and
    // truncated by the conversion to int32, which vectorises: 16-bit sums (below
    // 2^15, weight sums at most 128) in single precision, 32-bit sums in double.
    // The true quotient lies at least 1 / |weight sum| from the next integer,
    // more than the rounding error, so the truncation gives the integer quotient.
    // The offset is added in the same type; values that far out are limited anyway.
    using Real = std::conditional_t<sizeof(Acc) == 2, float, double>;
    if (strength == 10) {
      const Real divisor = weightSum != 0 ? Real(weightSum) : Real(1), raise = Real(offset);
      uint8_t* __restrict o = out + first;
      for (size_t j = 0; j < bytes; ++j) {
        const Real q = Real(int32_t(Real(a[j]) / divisor)) + raise;
        o[j] = uint8_t(int32_t(std::min(std::max(q, Real(0)), Real(255))));
      }
      return;
    }
  }
  for (size_t j = 0; j < bytes; ++j) out[first + j] = Finish(a[j], weightSum, strength, in[first + j], offset);
}

// The 16- and 32-bit widths in an AVX2 and a baseline form.
#define KX_SPAN_PARAMS(Acc)                                                                                  \
  (const uint8_t* in, uint8_t* out, size_t first, size_t bytes, const std::vector<ptrdiff_t>& offsets,       \
   const int32_t* weights, int64_t weightSum, int strength, int32_t offset, Acc* a)
#define KX_SPAN_ARGS (in, out, first, bytes, offsets, weights, weightSum, strength, offset, a)
KX_VECTOR_FORMS(ConvolveSpan16, ConvolveSpanBody<int16_t>, KX_SPAN_PARAMS(int16_t), KX_SPAN_ARGS)
KX_VECTOR_FORMS(ConvolveSpan32, ConvolveSpanBody<int32_t>, KX_SPAN_PARAMS(int32_t), KX_SPAN_ARGS)
#undef KX_SPAN_PARAMS
#undef KX_SPAN_ARGS

void ConvolveSpan64(const uint8_t* in, uint8_t* out, size_t first, size_t bytes, const std::vector<ptrdiff_t>& offsets,
                    const int32_t* weights, int64_t weightSum, int strength, int32_t offset, int64_t* a) {
  ConvolveSpanBody<int64_t>(in, out, first, bytes, offsets, weights, weightSum, strength, offset, a);
}

int Convolve(Dib& dib, const FilterKernel& kernel, int passes, int strength, bool fast) {
  if (!dib || !KernelIsConsistent(kernel)) return 0;
  if (!Filterable(dib) || passes <= 0) return 1;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  const size_t kw = size_t(kernel.width), kh = size_t(kernel.height);
  const size_t ax = size_t(kernel.anchorX), ay = size_t(kernel.anchorY);
  if (w < kw || h < kh) return 1;
  const size_t channels = pixels::PixelBytes(dib.bitCount());
  std::vector<ptrdiff_t> offsets;
  std::vector<int16_t> acc16;
  std::vector<int32_t> acc32;
  std::vector<int64_t> acc64;
  std::vector<uint8_t> in, out;
  RowRing ring;
  int64_t weightSum = 0, weightMagnitude = 0;
  try {
    offsets.resize(size_t(kernel.count));
    for (int32_t i = 0; i < kernel.count; ++i) {
      offsets[size_t(i)] = ptrdiff_t(kernel.points[i].dy) * ptrdiff_t(stride) +
                           ptrdiff_t(kernel.points[i].dx) * ptrdiff_t(channels);
      weightSum += kernel.weights[i];
      weightMagnitude += std::abs(int64_t(kernel.weights[i]));
    }
    if (fast) {
      // The narrowest sums no result can leave: 16, 32 or 64 bits. Rows are
      // filtered in place through a ring of kernel-height rows.
      if (weightMagnitude <= INT16_MAX / 255) {
        acc16.resize(stride);
      } else if (weightMagnitude <= INT32_MAX / 255) {
        acc32.resize(stride);
      } else {
        acc64.resize(stride);
      }
      if (!ring.Init(DibGetBits(dib), stride, kh - 1 - ay, h)) return 0;
    } else {
      in = CopyRows(dib);
      out = CopyRows(dib);
      if (in.empty() || out.empty()) return 0;
    }
  } catch (...) {
    return 0;
  }
  // Columns where the whole kernel fits: x from anchorX to width - kernel width + anchorX.
  const size_t first = ax * channels, bytes = (w - kw + 1) * channels;
  uint8_t* bits = DibGetBits(dib);
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t y = kh - 1 - ay; y <= h - 1 - ay; ++y) {
      if (!fast) {
        ConvolveRowPlain(in.data() + y * stride, out.data() + y * stride, first, bytes, offsets, kernel.weights,
                         weightSum, strength, kernel.offset);
        continue;
      }
      uint8_t* outRow = ring.Begin(y);
      const uint8_t* inRow = bits + y * stride;
      if (!acc16.empty()) {
        ConvolveSpan16(inRow, outRow, first, bytes, offsets, kernel.weights, weightSum, strength, kernel.offset,
                       acc16.data());
      } else if (!acc32.empty()) {
        ConvolveSpan32(inRow, outRow, first, bytes, offsets, kernel.weights, weightSum, strength, kernel.offset,
                       acc32.data());
      } else {
        ConvolveSpan64(inRow, outRow, first, bytes, offsets, kernel.weights, weightSum, strength, kernel.offset,
                       acc64.data());
      }
    }
    if (fast) {
      ring.Flush();
    } else {
      in.swap(out);  // the next pass reads this one's result; unreached pixels are alike in both
    }
  }
  if (!fast) std::memcpy(bits, in.data(), in.size());
  return 1;
}

}  // namespace

int DibConvolve(Dib& dib, const FilterKernel& kernel, int passes, int strength) noexcept {
  return Convolve(dib, kernel, passes, strength, true);
}

int reference::Convolve(Dib& dib, const FilterKernel& kernel, int passes, int strength) noexcept {
  return kestrix::Convolve(dib, kernel, passes, strength, false);
}

namespace {

// Copies the channels of pixel `from` over pixel `to` within one row.
void CopyPixelIn(uint8_t* row, size_t from, size_t to, size_t channels) {
  std::memcpy(row + to * channels, row + from * channels, channels);
}

uint8_t Magnitude(int a, int b) { return pixels::ClampByte(std::sqrt(double(a) * a + double(b) * b)); }

}  // namespace

int DibEdgeSobel(Dib& dib) noexcept {
  if (!dib) return 0;
  if (!Filterable(dib) || dib.width() < 3 || dib.height() < 3) return 1;
  const std::vector<uint8_t> src = CopyRows(dib);
  if (src.empty()) return 0;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  const size_t n = pixels::PixelBytes(dib.bitCount());
  uint8_t* bits = DibGetBits(dib);
  for (size_t y = 1; y + 1 < h; ++y) {
    uint8_t* row = bits + y * stride;
    for (size_t x = 1; x + 1 < w; ++x) {
      for (size_t c = 0; c < n; ++c) {
        const uint8_t* centre = src.data() + y * stride + x * n + c;
        const auto P = [&](int dx, int dy) -> int { return centre[ptrdiff_t(dy) * ptrdiff_t(stride) + dx * ptrdiff_t(n)]; };
        const int gx = P(1, 1) + 2 * P(1, 0) + P(1, -1) - P(-1, 1) - 2 * P(-1, 0) - P(-1, -1);
        const int gy = P(-1, -1) + 2 * P(0, -1) + P(1, -1) - P(-1, 1) - 2 * P(0, 1) - P(1, 1);
        row[x * n + c] = Magnitude(gx, gy);
      }
    }
    CopyPixelIn(row, 1, 0, n);
    CopyPixelIn(row, w - 2, w - 1, n);
  }
  std::memcpy(bits + (h - 1) * stride, bits + (h - 2) * stride, stride);
  std::memcpy(bits, bits + stride, stride);
  return 1;
}

int DibEdgeRoberts(Dib& dib) noexcept {
  if (!dib) return 0;
  if (!Filterable(dib) || dib.width() < 2 || dib.height() < 2) return 1;
  const std::vector<uint8_t> src = CopyRows(dib);
  if (src.empty()) return 0;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  const size_t n = pixels::PixelBytes(dib.bitCount());
  uint8_t* bits = DibGetBits(dib);
  for (size_t y = h - 1; y >= 1; --y) {
    uint8_t* row = bits + y * stride;
    const uint8_t* here = src.data() + y * stride;
    const uint8_t* below = here - stride;
    for (size_t x = 0; x + 1 < w; ++x) {
      for (size_t c = 0; c < n; ++c) {
        const int a = here[x * n + c] - below[(x + 1) * n + c];
        const int b = below[x * n + c] - here[(x + 1) * n + c];
        row[x * n + c] = Magnitude(a, b);
      }
    }
    CopyPixelIn(row, w - 2, w - 1, n);
  }
  std::memcpy(bits, bits + stride, stride);
  return 1;
}

int CompareBytes(const void* a, const void* b) noexcept {
  const uint8_t x = *static_cast<const uint8_t*>(a), y = *static_cast<const uint8_t*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

using Comparators = std::vector<std::pair<uint16_t, uint16_t>>;

// Batcher's odd-even merge sort network for n values.
Comparators BatcherNetwork(size_t n) {
  Comparators all;
  for (size_t p = 1; p < n; p *= 2)
    for (size_t k = p; k >= 1; k /= 2) {
      for (size_t j = k % p; j + k < n; j += 2 * k)
        for (size_t i = 0; i < k && i + j + k < n; ++i)
          if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) all.push_back({uint16_t(i + j), uint16_t(i + j + k)});
      if (k == 1) break;
    }
  return all;
}

// Only the comparators of `all` (over n slots) whose results reach slot `keep`.
Comparators Pruned(const Comparators& all, size_t n, size_t keep) {
  std::vector<bool> needed(n, false);
  needed[keep] = true;
  Comparators kept;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (needed[it->first] || needed[it->second]) {
      needed[it->first] = needed[it->second] = true;
      kept.push_back(*it);
    }
  }
  return {kept.rbegin(), kept.rend()};
}

// The network that ranks a window whose columns are already sorted, slot i * window
// + j holding the i-th smallest of column j. Sorting the rows of such a grid keeps
// its columns sorted; the value at (i, j) then has (i + 1)(j + 1) values at or
// below it and (window - i)(window - j) at or above it. Those with more than n - k
// above lie below rank k, those with more than k + 1 below lie above it, and rank
// k is found among the rest. `result` is the slot that ends with it.
Comparators ColumnSortedNetwork(size_t window, size_t k, size_t& result) {
  const size_t n = window * window;
  Comparators all;
  for (size_t i = 0; i < window; ++i)
    for (const auto& [a, b] : BatcherNetwork(window))
      all.push_back({uint16_t(i * window + a), uint16_t(i * window + b)});
  std::vector<uint16_t> candidates;
  size_t below = 0;
  for (size_t i = 0; i < window; ++i)
    for (size_t j = 0; j < window; ++j) {
      if ((window - i) * (window - j) > n - k) {
        ++below;
      } else if ((i + 1) * (j + 1) <= k + 1) {
        candidates.push_back(uint16_t(i * window + j));
      }
    }
  for (const auto& [a, b] : BatcherNetwork(candidates.size())) all.push_back({candidates[a], candidates[b]});
  result = candidates[k - below];
  return Pruned(all, n, result);
}

// One comparator of the network applied to every sample of a row at once: the
// smaller values of `a` and `b` go to `lo`, the larger to `hi` (`lo` may be `a`
// and `hi` may be `b`). Each way the rows can coincide has its own loop whose
// pointers provably do not overlap, so that every loop becomes vector min and max.
[[gnu::always_inline]] inline void ExchangeInPlace(uint8_t* __restrict a, uint8_t* __restrict b, size_t n) {
  for (size_t j = 0; j < n; ++j) {
    const uint8_t l = std::min(a[j], b[j]), g = std::max(a[j], b[j]);
    a[j] = l;
    b[j] = g;
  }
}
[[gnu::always_inline]] inline void ExchangeIntoOne(uint8_t* __restrict kept, const uint8_t* __restrict other,
                                                   uint8_t* __restrict out, size_t n, bool keptTakesMin) {
  for (size_t j = 0; j < n; ++j) {
    const uint8_t l = std::min(kept[j], other[j]), g = std::max(kept[j], other[j]);
    kept[j] = keptTakesMin ? l : g;
    out[j] = keptTakesMin ? g : l;
  }
}
[[gnu::always_inline]] inline void ExchangeApart(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                                 uint8_t* __restrict lo, uint8_t* __restrict hi, size_t n) {
  for (size_t j = 0; j < n; ++j) {
    lo[j] = std::min(a[j], b[j]);
    hi[j] = std::max(a[j], b[j]);
  }
}
[[gnu::always_inline]] inline void CompareExchangeBody(const uint8_t* a, const uint8_t* b, uint8_t* lo, uint8_t* hi,
                                                       size_t n) {
  if (lo == a && hi == b) {
    ExchangeInPlace(lo, hi, n);
  } else if (lo == a) {
    ExchangeIntoOne(lo, b, hi, n, true);
  } else if (hi == b) {
    ExchangeIntoOne(hi, a, lo, n, false);
  } else {
    ExchangeApart(a, b, lo, hi, n);
  }
}
KX_VECTOR_FORMS(CompareExchangeRows, CompareExchangeBody,
                (const uint8_t* a, const uint8_t* b, uint8_t* lo, uint8_t* hi, size_t n), (a, b, lo, hi, n))

// Applies a network to `len` samples of every slice: slice i is read at slices[i]
// until its first comparator writes it to scratch + i * scratchStep, where it stays.
void ApplyNetwork(const Comparators& network, const uint8_t** slices, uint8_t* scratch, size_t scratchStep,
                  size_t len) {
  for (const auto& [a, b] : network) {
    uint8_t* lo = scratch + a * scratchStep;
    uint8_t* hi = scratch + b * scratchStep;
    CompareExchangeRows(slices[a], slices[b], lo, hi, len);
    slices[a] = lo;
    slices[b] = hi;
  }
}

// The largest window the network form takes; larger ones rank by selection.
constexpr int kNetworkWindow = 7;

[[gnu::always_inline]] inline uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The median of a 3 x 3 window without a full network: once every column of three
// is sorted, the median of the nine is the median of the largest low, the median
// middle and the smallest high of the window's three columns. A column serves three
// neighbouring windows, so a row costs about half the comparisons of the 19-step
// network. Restrict-qualified parameters let both loops become vector min and max.
[[gnu::always_inline]] inline void SortColumns(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                               const uint8_t* __restrict c, uint8_t* __restrict lo,
                                               uint8_t* __restrict mid, uint8_t* __restrict hi, size_t n) {
  for (size_t j = 0; j < n; ++j) {
    const uint8_t low = std::min(a[j], b[j]), high = std::max(a[j], b[j]);
    const uint8_t t = std::max(low, c[j]);
    lo[j] = std::min(low, c[j]);
    mid[j] = std::min(t, high);
    hi[j] = std::max(t, high);
  }
}
[[gnu::always_inline]] inline void MedianOfColumns(const uint8_t* __restrict lo, const uint8_t* __restrict mid,
                                                   const uint8_t* __restrict hi, uint8_t* __restrict out, size_t n,
                                                   size_t step) {
  for (size_t j = 0; j < n; ++j) {
    const uint8_t maxLow = std::max(std::max(lo[j], lo[j + step]), lo[j + 2 * step]);
    const uint8_t minHigh = std::min(std::min(hi[j], hi[j + step]), hi[j + 2 * step]);
    out[j] = Median3(maxLow, Median3(mid[j], mid[j + step], mid[j + 2 * step]), minHigh);
  }
}
// `r0..r2` point at the first sample of the three input rows; `columns` bytes of
// sorted columns go to lo, mid, hi; out[j] is the median of the window whose left
// column starts at byte j (neighbouring columns `step` bytes apart).
[[gnu::always_inline]] inline void Median3x3RowBody(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2,
                                                    uint8_t* out, size_t columns, size_t step, uint8_t* lo,
                                                    uint8_t* mid, uint8_t* hi) {
  SortColumns(r0, r1, r2, lo, mid, hi, columns);
  MedianOfColumns(lo, mid, hi, out, columns - 2 * step, step);
}
KX_VECTOR_FORMS(Median3x3Row, Median3x3RowBody,
                (const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, uint8_t* out, size_t columns, size_t step,
                 uint8_t* lo, uint8_t* mid, uint8_t* hi),
                (r0, r1, r2, out, columns, step, lo, mid, hi))

int Rank(Dib& dib, int window, int passes, int rank, bool fast) {
  if (!dib || window < 1 || window > 255 || window % 2 == 0 || rank < 0 || rank > 100) return 0;
  if (!Filterable(dib) || passes <= 0) return 1;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  const size_t half = size_t(window - 1) / 2, n = size_t(window) * size_t(window);
  if (w <= 2 * half || h <= 2 * half) return 1;
  const size_t channels = pixels::PixelBytes(dib.bitCount());
  const size_t k = size_t(rank) * (n - 1) / 100;
  const size_t first = half * channels, span = (w - 2 * half) * channels;
  const bool network = fast && window <= kNetworkWindow;
  // The middle of nine values: the column form.
  const bool median3 = network && n == 9 && k == 4;
  // Bytes of a row ranked at a time: all n slices of a chunk take about 24 KiB.
  const size_t chunk = std::max<size_t>(64, (24 * 1024 / n) & ~size_t(31));
  const size_t rowBytes = w * channels;
  std::vector<uint8_t> in, out, values, sorted;
  // Each column of the window's rows is sorted once and serves `window` neighbouring
  // windows; the network then ranks windows of sorted columns.
  Comparators columnSort, comparators;
  size_t result = 0;
  std::vector<const uint8_t*> source;
  RowRing ring;
  uint8_t* bits = DibGetBits(dib);
  try {
    if (network) {
      source.resize(n);
      // Rows are ranked in place through a ring of window rows.
      values.resize(median3 ? 3 * stride : n * chunk);
      if (!median3) {
        sorted.resize(size_t(window) * rowBytes);
        columnSort = BatcherNetwork(size_t(window));
        comparators = ColumnSortedNetwork(size_t(window), k, result);
      }
      if (!ring.Init(bits, stride, half, h)) return 0;
    } else {
      values.resize(n);
      in = CopyRows(dib);
      out = CopyRows(dib);
      if (in.empty() || out.empty()) return 0;
    }
  } catch (...) {
    return 0;
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t y = half; y < h - half; ++y) {
      if (network) {
        // Slice i holds window value i of every sample of the row; the network
        // ranks all samples at once, slice `result` ends with each sample's k-th
        // value. A slice is read from the sorted columns until its first
        // comparator writes it.
        // The row goes in chunks small enough for all slices to stay in the cache.
        uint8_t* slot = ring.Begin(y) + first;
        if (median3) {
          const uint8_t* above = bits + (y - 1) * stride;
          Median3x3Row(above, above + stride, above + 2 * stride, slot, span + 2 * channels, channels, values.data(),
                       values.data() + stride, values.data() + 2 * stride);
          continue;
        }
        std::array<const uint8_t*, kNetworkWindow> rows;
        for (size_t i = 0; i < size_t(window); ++i) rows[i] = bits + (y - half + i) * stride;
        ApplyNetwork(columnSort, rows.data(), sorted.data(), rowBytes, rowBytes);
        for (size_t c0 = 0; c0 < span; c0 += chunk) {
          const size_t len = std::min(chunk, span - c0);
          for (size_t i = 0; i < size_t(window); ++i)
            for (size_t j = 0; j < size_t(window); ++j)
              source[i * size_t(window) + j] = rows[i] + j * channels + c0;
          ApplyNetwork(comparators, source.data(), values.data(), chunk, len);
          std::memcpy(slot + c0, source[result], len);
        }
        continue;
      }
      uint8_t* outRow = out.data() + y * stride;
      for (size_t x = half; x < w - half; ++x) {
        for (size_t c = 0; c < channels; ++c) {
          size_t i = 0;
          for (size_t yy = y - half; yy <= y + half; ++yy) {
            const uint8_t* r = in.data() + yy * stride + c;
            for (size_t xx = x - half; xx <= x + half; ++xx) values[i++] = r[xx * channels];
          }
          // The element a full ascending sort puts at index k.
          std::nth_element(values.begin(), values.begin() + ptrdiff_t(k), values.begin() + ptrdiff_t(n));
          outRow[x * channels + c] = values[k];
        }
      }
    }
    if (network) {
      ring.Flush();
    } else {
      in.swap(out);
    }
  }
  if (!network) std::memcpy(bits, in.data(), in.size());
  return 1;
}

}  // namespace

int DibRankFilter(Dib& dib, int window, int passes, int rank) noexcept { return Rank(dib, window, passes, rank, true); }

int reference::RankFilter(Dib& dib, int window, int passes, int rank) noexcept {
  return Rank(dib, window, passes, rank, false);
}

namespace {

// Kernel names by size index 0, 1, 2.
using SizeNames = std::array<const char*, 3>;

int ConvolveBySize(Dib& dib, const SizeNames& names, int sizeIndex, int passes, int strength) {
  if (sizeIndex < 0 || sizeIndex > 2) return 0;
  const FilterKernel* kernel = FindBuiltInKernel(names[size_t(sizeIndex)]);
  return kernel ? DibConvolve(dib, *kernel, passes, strength) : 0;
}

int RankBySize(Dib& dib, int sizeIndex, int passes, int rank) {
  if (sizeIndex < 0 || sizeIndex > 2) return 0;
  return DibRankFilter(dib, 3 + 2 * sizeIndex, passes, rank);
}

int Equalization(Dib& dib, int tileSize, int local, int selection) {
  using Global = int (*)(Dib&) noexcept;
  using Local = int (*)(Dib&, int) noexcept;
  static constexpr Global kGlobal[] = {DibEqualize, DibEqualizeLog, DibEqualizeExp, DibStretch};
  static constexpr Local kLocal[] = {DibEqualizeLocal, DibEqualizeLogLocal, DibEqualizeExpLocal, DibStretchLocal};
  if (selection < 0 || selection > 3) return 0;
  if (local == 0) return kGlobal[selection](dib);
  if (local == 1) return kLocal[selection](dib, tileSize);
  return 0;
}

}  // namespace

int DibEdgeDetect(Dib& dib, int sizeIndex, int passes, int strength, int kind) noexcept {
  switch (kind) {
    case 0: return DibEdgeSobel(dib);
    case 1: return DibEdgeRoberts(dib);
    case 2: return ConvolveBySize(dib, {"sculpt ", "sculpt ", "sculpt "}, 0, passes, strength);
    case 3: return ConvolveBySize(dib, {"laplace 3x3", "laplace 5x5", "laplace 7x7"}, sizeIndex, passes, strength);
    case 5: return ConvolveBySize(dib, {"horzedge 3x3", "horzedge 5x5", "horzedge 7x7"}, sizeIndex, passes, strength);
    case 6: return ConvolveBySize(dib, {"vertedge 3x3", "vertedge 5x5", "vertedge 7x7"}, sizeIndex, passes, strength);
    default: return 0;  // 4 "Variance" has no routine
  }
}

int DibEnhance(Dib& dib, int sizeIndex, int passes, int strength, int windowSize, int rank, int kind, int local,
               int selection) noexcept {
  switch (kind) {
    case 0: return ConvolveBySize(dib, {"lopass 3x3", "lopass 5x5", "lopass 7x7"}, sizeIndex, passes, strength);
    case 1: return ConvolveBySize(dib, {"hipass 3x3", "hipass 5x5", "hipass 7x7"}, sizeIndex, passes, strength);
    case 2: return ConvolveBySize(dib, {"gauss 3x3", "gauss 5x5", "gauss 7x7"}, sizeIndex, passes, strength);
    case 3: return ConvolveBySize(dib, {"higauss 5x5", "higauss 7x7", "higauss 9x9"}, sizeIndex, passes, strength);
    case 4: return Equalization(dib, windowSize, local, selection);
    case 5: return ConvolveBySize(dib, {"unsharp 3x3", "unsharp 5x5", "unsharp 7x7"}, sizeIndex, passes, strength);
    case 7: return RankBySize(dib, sizeIndex, passes, 50);
    case 8: return RankBySize(dib, sizeIndex, passes, rank);
    default: return 0;  // 6 "Flatten" has no routine
  }
}

}  // namespace kestrix
