// An independent per-pixel reference of the region statistics, written from the
// stated rules (luminance tables, two passes, each shape's box and test), and noisy
// test pictures of every depth.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"
#include "region_stats.h"

namespace kestrix::measure_test {

namespace fx = fixtures;

// Takes y from the top and needs x and y inside the picture. Each weighted channel is truncated
// before adding: 8-bit white gives 76 + 149 + 29 = 254, not 255.
inline uint32_t RefLuminance(const Dib& dib, int64_t x, int64_t y) {
  const BITMAPINFOHEADER& h = dib.header();
  const int bits = h.biBitCount;
  const bool deep = bits == 30 || bits == 33 || bits == 36 || bits == 42 || bits == 48;
  // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits and take 16 bytes. The deep
  // formats all occupy 48 bits a pixel.
  const int64_t rowBytes = ((int64_t(h.biWidth) * (deep ? 48 : bits) + 31) / 32) * 4;
  const int paletteCount = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  const uint8_t* base = dib.data() + h.biSize;
  const uint8_t* pixels = base + paletteCount * 4;
  // Rows are stored bottom-up, so y = 0 is the last one in memory.
  const uint8_t* row = pixels + (h.biHeight - 1 - y) * rowBytes;
  const auto r = [](double v) { return uint32_t(int(v * 0.299)); };
  const auto g = [](double v) { return uint32_t(int(v * 0.587)); };
  const auto b = [](double v) { return uint32_t(int(v * 0.114)); };
  if (deep) {
    const uint8_t* p = row + x * 6;
    return r(p[4] | p[5] << 8) + g(p[2] | p[3] << 8) + b(p[0] | p[1] << 8);
  }
  if (bits == 24 || bits == 32) {
    const uint8_t* p = row + x * bits / 8;
    return r(p[2]) + g(p[1]) + b(p[0]);
  }
  unsigned index = 0;
  if (bits == 8) index = row[x];
  if (bits == 4) index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
  // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
  if (bits == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
  const uint8_t* c = base + index * 4;
  return r(c[2]) + g(c[1]) + b(c[0]);
}

// Right and bottom are exclusive.
struct RefBox {
  int64_t left, top, right, bottom;
};

// Calls `inside` only for positions in both box and picture. Below two pixels it returns false
// with the mean and both deviations left at 0.
template <typename Inside>
bool RefStats(const Dib& dib, RefBox box, Inside inside, RegionStats& out) {
  out = {0, 0x7FFFFFFF, 0, 0, 0, 0};
  const int64_t w = dib.header().biWidth, h = dib.header().biHeight;
  uint64_t sum = 0;
  std::vector<uint32_t> taken;
  // Positions outside the picture are never taken; the loops skip them in bulk.
  for (int64_t y = std::max<int64_t>(box.top, 0); y < std::min(box.bottom, h); ++y) {
    for (int64_t x = std::max<int64_t>(box.left, 0); x < std::min(box.right, w); ++x) {
      if (!inside(x, y)) continue;
      const uint32_t v = RefLuminance(dib, x, y);
      ++out.count;
      sum += v;
      if (v < out.minimum) out.minimum = v;
      if (v > out.maximum) out.maximum = v;
      taken.push_back(v);
    }
  }
  if (out.count < 2) return false;
  out.mean = double(sum) / double(out.count);
  double s = 0;
  // The mean must be known first, hence the stored values. For 10 and 20 the sum is 50, giving
  // deviations of 5 and about 7.07.
  for (uint32_t v : taken) s += (v - out.mean) * (v - out.mean);
  out.deviation = std::sqrt(s / out.count);
  out.sampleDeviation = std::sqrt(s / (out.count - 1));
  return true;
}

// Doubles are compared exactly, so even a rounding difference fails.
inline void ExpectSame(const RegionStats& a, const RegionStats& b, const char* what) {
  EXPECT_EQ(a.count, b.count) << what;
  EXPECT_EQ(a.minimum, b.minimum) << what;
  EXPECT_EQ(a.maximum, b.maximum) << what;
  EXPECT_EQ(a.mean, b.mean) << what;
  EXPECT_EQ(a.deviation, b.deviation) << what;
  EXPECT_EQ(a.sampleDeviation, b.sampleDeviation) << what;
}

// Indexed depths get random palette colours too, so a pixel's index says nothing about its
// luminance.
inline Dib Noisy(int w, int h, int bits, uint32_t seed) {
  Dib dib = fx::Blank(w, h, bits);
  fx::Noise(dib, seed);
  if (bits <= 8) {
    std::mt19937 rng(seed);
    for (unsigned i = 0; i < (1u << bits); ++i) fx::SetColour(dib, i, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
  }
  return dib;
}

}  // namespace kestrix::measure_test
