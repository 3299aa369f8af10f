// Thumbnail sizes and pixels: the fit rule, the 24-bit scaler against a plain
// double-precision reference written here, and the other picture forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "browse_thumbnail.h"
#include "imaging/dib_fixtures.h"

namespace kestrix::browse {
namespace {

TEST(BrowseThumbnail, FitsTheBox) {
  struct Case {
    const char* what;
    int64_t w, h;
    int bw, bh;
    ThumbnailSize expected;
  };
  const Case cases[] = {
      {"square larger than the box", 4000, 4000, 96, 96, {96, 96}},
      {"smaller than the box keeps its size", 50, 20, 96, 96, {50, 20}},
      {"exactly the box", 96, 96, 96, 96, {96, 96}},
      {"wide: box wide, height truncated", 1000, 333, 96, 96, {96, 31}},
      {"tall: box high, width truncated", 333, 1000, 96, 96, {31, 96}},
      {"one side too large", 200, 10, 96, 96, {96, 4}},
      {"a line never vanishes", 10000, 1, 96, 96, {96, 1}},
      {"non-square box, equal proportion goes wide", 200, 100, 64, 32, {64, 32}},
      {"huge picture, 64-bit products", 3000000, 2000000, 144, 144, {144, 96}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitThumbnail(c.w, c.h, c.bw, c.bh), c.expected) << c.what;
}

// The reference: each destination pixel of a shrink integrates the source over its
// area [x sw/dw, (x+1) sw/dw) x [y sh/dh, (y+1) sh/dh); an enlargement interpolates
// at (x sw/dw, y sh/dh).
double ReferenceValue(const std::vector<uint8_t>& src, int sw, int sh, size_t stride, int dw, int dh, int x, int y,
                      int c) {
  const auto p = [&](int i, int j) {
    return double(src[size_t(std::min(j, sh - 1)) * stride + size_t(std::min(i, sw - 1)) * 3 + size_t(c)]);
  };
  if (dw >= sw || dh >= sh) {
    const double sx = double(x) * sw / dw, sy = double(y) * sh / dh;
    const int i = int(std::floor(sx)), j = int(std::floor(sy));
    const double fx = sx - i, fy = sy - j;
    return (1 - fx) * (1 - fy) * p(i, j) + fx * (1 - fy) * p(i + 1, j) + (1 - fx) * fy * p(i, j + 1) +
           fx * fy * p(i + 1, j + 1);
  }
  const double x0 = double(x) * sw / dw, x1 = double(x + 1) * sw / dw;
  const double y0 = double(y) * sh / dh, y1 = double(y + 1) * sh / dh;
  double sum = 0;
  for (int j = int(y0); j < sh && j < y1; ++j) {
    const double oy = std::min(y1, j + 1.0) - std::max(y0, double(j));
    for (int i = int(x0); i < sw && i < x1; ++i) {
      const double ox = std::min(x1, i + 1.0) - std::max(x0, double(i));
      if (ox > 0 && oy > 0) sum += ox * oy * p(i, j);
    }
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

TEST(BrowseThumbnail, ScalerMatchesTheReferenceWithinOneStep) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case cases[] = {
      {8, 8, 4, 4},     {10, 7, 3, 2},   {97, 61, 96, 60}, {300, 200, 96, 64}, {5, 3, 4, 2},
      {1, 1, 3, 3},     {4, 4, 9, 7},    {7, 5, 13, 3},    {640, 3, 96, 1},    {3, 640, 1, 96},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    const size_t srcStride = ThumbnailStride(c.sw), dstStride = ThumbnailStride(c.dw);
    std::vector<uint8_t> src(srcStride * size_t(c.sh));
    for (auto& byte : src) byte = uint8_t(random());
    std::vector<uint8_t> dst(dstStride * size_t(c.dh), 0xEE);
    ScaleRows24(src.data(), c.sw, c.sh, srcStride, dst.data(), c.dw, c.dh, dstStride);
    int worst = 0;
    for (int y = 0; y < c.dh; ++y) {
      for (int x = 0; x < c.dw; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          const int expected = int(std::min(ReferenceValue(src, c.sw, c.sh, srcStride, c.dw, c.dh, x, y, ch) + 0.5, 255.0));
          worst = std::max(worst, std::abs(expected - int(dst[size_t(y) * dstStride + size_t(x) * 3 + size_t(ch)])));
        }
      }
      // The padding is not the scaler's.
      for (size_t k = size_t(c.dw) * 3; k < dstStride; ++k) EXPECT_EQ(dst[size_t(y) * dstStride + k], 0xEE);
    }
    EXPECT_LE(worst, 1) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
}

TEST(BrowseThumbnail, FlatAreasStayExact) {
  // Averages of equal values must not drift by the rounding of the weights.
  for (const uint8_t value : {0, 1, 128, 254, 255}) {
    Dib picture = fixtures::Rgb24Filled(301, 203, value, uint8_t(255 - value), value);
    const Thumbnail t = MakeThumbnail(picture, FitThumbnail(301, 203, 96, 96));
    ASSERT_EQ(t.width, 96);
    ASSERT_EQ(t.height, 64);
    for (int y = 0; y < t.height; ++y) {
      const uint8_t* row = t.rows.data() + size_t(y) * ThumbnailStride(96);
      for (int x = 0; x < t.width; ++x) {
        ASSERT_EQ(row[x * 3], value);
        ASSERT_EQ(row[x * 3 + 1], 255 - value);
      }
    }
  }
}

TEST(BrowseThumbnail, OtherFormsAreSampledAfterPaletteExpansion) {
  // 8-bit, 4 x 2: stored row 0 holds indices 0..3, row 1 indices 4..7; colour i = (i, 2i, 3i).
  Dib palette = fixtures::Blank(4, 2, 8);
  for (unsigned i = 0; i < 8; ++i) {
    fixtures::SetColour(palette, i, uint8_t(i), uint8_t(2 * i), uint8_t(3 * i));
    fixtures::SetIndex(palette, int(i % 4), int(i / 4), i);
  }
  // Enlarged to 8 x 4: nearest source pixel, rows taken from the top.
  const Thumbnail big = MakeThumbnail(palette, {8, 4});
  ASSERT_EQ(big.rows.size(), ThumbnailStride(8) * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const unsigned index = unsigned(x / 2) + (y < 2 ? 0u : 4u);  // stored rows 0-1 from the bottom
      const uint8_t* p = big.rows.data() + size_t(y) * ThumbnailStride(8) + size_t(x) * 3;
      EXPECT_EQ(p[0], index);
      EXPECT_EQ(p[1], 2 * index);
      EXPECT_EQ(p[2], 3 * index);
    }
  }
  // A 24-bit picture that fits is copied, not scaled.
  Dib rgb = fixtures::Blank(3, 2, 24);
  fixtures::Noise(rgb, 3);
  const Thumbnail same = MakeThumbnail(rgb, {3, 2});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(same.rows[size_t(y) * ThumbnailStride(3) + size_t(x) * 3 + size_t(c)], fixtures::Byte(rgb, x, y, c));
  // A 1-bit picture and an unknown form.
  Dib bits = fixtures::Blank(9, 1, 1);
  fixtures::SetColour(bits, 1, 10, 20, 30);
  fixtures::SetIndex(bits, 8, 0, 1);
  const Thumbnail one = MakeThumbnail(bits, {9, 1});
  EXPECT_EQ(one.rows[8 * 3 + 2], 30);
  EXPECT_EQ(one.rows[7 * 3 + 2], 0);
  EXPECT_TRUE(MakeThumbnail(fixtures::Blank(4, 4, 16), {4, 4}).empty());
  EXPECT_TRUE(MakeThumbnail(Dib{}, {4, 4}).empty());
}

}  // namespace
}  // namespace kestrix::browse
