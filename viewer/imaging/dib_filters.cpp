#include "dib_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "dib_equalize.h"
#include "dib_pixels.h"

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

}  // namespace

int DibConvolve(Dib& dib, const FilterKernel& kernel, int passes, int strength) noexcept {
  if (!dib || !KernelIsConsistent(kernel)) return 0;
  if (!Filterable(dib) || passes <= 0) return 1;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  const size_t kw = size_t(kernel.width), kh = size_t(kernel.height);
  const size_t ax = size_t(kernel.anchorX), ay = size_t(kernel.anchorY);
  if (w < kw || h < kh) return 1;
  std::vector<uint8_t> in = CopyRows(dib), out = CopyRows(dib);
  std::vector<ptrdiff_t> offsets;
  try {
    offsets.resize(size_t(kernel.count));
  } catch (...) {
    return 0;
  }
  if (in.empty() || out.empty()) return 0;
  const size_t channels = pixels::PixelBytes(dib.bitCount());
  int64_t weightSum = 0;
  for (int32_t i = 0; i < kernel.count; ++i) {
    offsets[size_t(i)] = ptrdiff_t(kernel.points[i].dy) * ptrdiff_t(stride) + ptrdiff_t(kernel.points[i].dx) * ptrdiff_t(channels);
    weightSum += kernel.weights[i];
  }
  const int32_t* weights = kernel.weights;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t y = kh - 1 - ay; y <= h - 1 - ay; ++y) {
      for (size_t x = ax; x <= w - kw + ax; ++x) {
        for (size_t c = 0; c < channels; ++c) {
          const size_t at = y * stride + x * channels + c;
          const uint8_t* centre = in.data() + at;
          int64_t s = 0;
          for (size_t i = 0; i < offsets.size(); ++i) s += int64_t(weights[i]) * centre[offsets[i]];
          if (weightSum != 0) s /= weightSum;
          if (strength != 10) s = int64_t(*centre) + int64_t(strength) * (s - int64_t(*centre)) / 10;
          out[at] = pixels::ClampByte(s + kernel.offset);
        }
      }
    }
    in.swap(out);  // the next pass reads this one's result; unreached pixels are alike in both
  }
  std::memcpy(DibGetBits(dib), in.data(), in.size());
  return 1;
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
        const auto P = [&](int dx, int dy) -> int {
          return src[(y + size_t(dy + 1) - 1) * stride + (x + size_t(dx + 1) - 1) * n + c];
        };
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

int DibRankFilter(Dib& dib, int window, int passes, int rank) noexcept {
  if (!dib || window < 1 || window > 255 || window % 2 == 0 || rank < 0 || rank > 100) return 0;
  if (!Filterable(dib) || passes <= 0) return 1;
  const size_t w = dib.width(), h = dib.height(), stride = DibStride(dib);
  const size_t half = size_t(window - 1) / 2, n = size_t(window) * size_t(window);
  if (w <= 2 * half || h <= 2 * half) return 1;
  std::vector<uint8_t> in = CopyRows(dib), out = CopyRows(dib), values;
  try {
    values.resize(n);
  } catch (...) {
    return 0;
  }
  if (in.empty() || out.empty()) return 0;
  const size_t channels = pixels::PixelBytes(dib.bitCount());
  const size_t k = size_t(rank) * (n - 1) / 100;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t y = half; y < h - half; ++y) {
      for (size_t x = half; x < w - half; ++x) {
        for (size_t c = 0; c < channels; ++c) {
          size_t i = 0;
          for (size_t yy = y - half; yy <= y + half; ++yy) {
            const uint8_t* r = in.data() + yy * stride + c;
            for (size_t xx = x - half; xx <= x + half; ++xx) values[i++] = r[xx * channels];
          }
          // The element a full ascending sort puts at index k.
          std::nth_element(values.begin(), values.begin() + ptrdiff_t(k), values.end());
          out[y * stride + x * channels + c] = values[k];
        }
      }
    }
    in.swap(out);
  }
  std::memcpy(DibGetBits(dib), in.data(), in.size());
  return 1;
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
