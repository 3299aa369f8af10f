#include "kernels/hot_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace ostrel {
namespace {

// ---- Reference from the description: one sample at a time, in scan order ----

template <class T>
void ReferenceRemove(std::vector<T>& img, int width, int height, size_t stride, int spp, int t1pct, int t2pct) {
  if (t1pct == 0 && t2pct == 0) return;
  const double t1 = t1pct * 0.01, t2 = t2pct * 0.01;
  auto at = [&](int x, int y, int s) -> T& { return img[size_t(y) * stride + size_t(x) * spp + s]; };
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x)
      for (int s = 0; s < 3; ++s) {
        const double a = at(x, y, s);
        std::vector<int> values;
        int cold = 0, hot = 0;
        for (int dy = -2; dy <= 2; dy += 2)
          for (int dx = -2; dx <= 2; dx += 2) {
            if (dx == 0 && dy == 0) continue;
            if (x + dx < 0 || x + dx >= width || y + dy < 0 || y + dy >= height) continue;
            const int f = at(x + dx, y + dy, s);
            values.push_back(f);
            if (f * t1 > a) cold++;
            else if (a * t2 > f) hot++;
          }
        const int n = int(values.size());
        if (n == 0 || (cold != n && hot != n)) continue;
        std::sort(values.begin(), values.end());
        at(x, y, s) = static_cast<T>(n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
      }
}

struct Member {
  const char* name;
  int spp;
  bool wide;
};

size_t StrideSamples(const Member& m, int width) {
  if (m.spp == 4) return size_t(width) * 4;
  const size_t bytes = (size_t(width) * (m.wide ? 48 : 24) + 31) / 32 * 4;
  return bytes / (m.wide ? 2 : 1);
}

template <class T>
void Run(const Member& m, std::vector<T>& img, int w, int h, int t1, int t2) {
  if constexpr (sizeof(T) == 1) {
    (m.spp == 4 ? RemoveHotPixels : RemoveHotPixels24)(img.data(), w, h, uint8_t(t1), uint8_t(t2));
  } else {
    (m.spp == 4 ? RemoveHotPixels16 : RemoveHotPixels48)(img.data(), w, h, uint8_t(t1), uint8_t(t2));
  }
}

template <class T>
void CompareWithReference(const Member& m) {
  const int sizes[][2] = {{9, 7}, {3, 6}, {5, 5}, {2, 9}, {13, 3}, {3, 3}, {31, 17}};
  const int thresholds[][2] = {{0, 0}, {0, 50}, {50, 0}, {30, 70}, {100, 100}, {90, 20}};
  std::mt19937 rng(11);
  for (const auto& sz : sizes)
    for (const auto& t : thresholds) {
      const int w = sz[0], h = sz[1];
      const size_t stride = StrideSamples(m, w);
      std::vector<T> img(stride * h);
      // Mostly a mid level with sparse outliers, so replacements happen and cascade.
      for (auto& s : img) {
        const uint32_t r = rng() % 10;
        const uint32_t top = sizeof(T) == 1 ? 255 : 65535;
        s = static_cast<T>(r == 0 ? top - rng() % 20 : r == 1 ? rng() % 20 : top / 2 + rng() % (top / 8));
      }
      std::vector<T> expected = img;
      ReferenceRemove(expected, w, h, stride, m.spp, t[0], t[1]);
      Run(m, img, w, h, t[0], t[1]);
      ASSERT_EQ(img, expected) << m.name << " " << w << "x" << h << " t1 " << t[0] << " t2 " << t[1];
    }
}

TEST(HotPixelsTest, EveryMemberMatchesReference) {
  CompareWithReference<uint8_t>({"RemoveHotPixels", 4, false});
  CompareWithReference<uint8_t>({"RemoveHotPixels24", 3, false});
  CompareWithReference<uint16_t>({"RemoveHotPixels16", 4, true});
  CompareWithReference<uint16_t>({"RemoveHotPixels48", 3, true});
}

// A 7 x 7 three-sample image of one level with a centre pixel and chosen neighbours.
struct Grid {
  static constexpr int kSize = 7;
  std::vector<uint8_t> px = std::vector<uint8_t>(StrideSamples({"", 3, false}, kSize) * kSize, 0);
  size_t stride = StrideSamples({"", 3, false}, kSize);
  explicit Grid(uint8_t level) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) set(x, y, level);
  }
  void set(int x, int y, uint8_t v) {
    for (int s = 0; s < 3; ++s) px[y * stride + x * 3 + s] = v;
  }
  uint8_t get(int x, int y) const { return px[y * stride + x * 3]; }
};

TEST(HotPixelsTest, HotAndColdExamples) {
  struct Case { uint8_t level, centre, odd; int t1, t2; uint8_t expect; } cases[] = {
      {90, 200, 90, 0, 50, 90},     // hot: every neighbour below half of 200
      {90, 200, 100, 0, 50, 200},   // one neighbour at exactly half: kept
      {25, 10, 25, 50, 0, 25},      // cold: every neighbour above twice the sample
      {25, 10, 20, 50, 0, 10},      // 20 x 0.5 = 10 is not greater than 10: kept
      {90, 200, 90, 0, 0, 200},     // both thresholds 0: off
      {90, 91, 90, 0, 100, 90},     // 100 %: a plain local maximum is replaced
      {90, 89, 90, 100, 0, 90},     // ... and a plain local minimum
  };
  for (const auto& c : cases) {
    Grid g(c.level);
    g.set(3, 3, c.centre);
    g.set(5, 1, c.odd);
    RemoveHotPixels24(g.px.data(), Grid::kSize, Grid::kSize, uint8_t(c.t1), uint8_t(c.t2));
    EXPECT_EQ(g.get(3, 3), c.expect) << int(c.centre) << " odd " << int(c.odd);
  }
}

TEST(HotPixelsTest, EdgesFourthSampleAndSmallImages) {
  // Pixel (1, 1): only (1, 3), (3, 1), (3, 3) exist; an outlier takes their middle value.
  {
    std::vector<uint8_t> img(8 * 8 * 4, 200);
    auto at = [&](int x, int y, int s) -> uint8_t& { return img[(y * 8 + x) * 4 + s]; };
    for (int s = 0; s < 4; ++s) at(1, 1, s) = 250;
    at(3, 1, 0) = 10; at(1, 3, 0) = 30; at(3, 3, 0) = 20;
    at(3, 1, 1) = 10; at(1, 3, 1) = 30; at(3, 3, 1) = 20;
    at(3, 1, 2) = 10; at(1, 3, 2) = 30; at(3, 3, 2) = 20;
    RemoveHotPixels(img.data(), 8, 8, 0, 50);
    EXPECT_EQ(at(1, 1, 0), 20);
    EXPECT_EQ(at(1, 1, 2), 20);
    EXPECT_EQ(at(1, 1, 3), 250);  // the fourth sample is never changed
  }
  // 3 x 6: pixel (column 1, row 2) has neighbours at rows 0 and 4 only: rounded-down mean.
  {
    const size_t stride = 10;  // rows of 18 bytes padded to 20
    std::vector<uint16_t> img(stride * 6, 1000);
    img[0 * stride + 3] = 101;
    img[4 * stride + 3] = 100;
    img[2 * stride + 3] = 5000;
    RemoveHotPixels48(img.data(), 3, 6, 0, 50);
    EXPECT_EQ(img[2 * stride + 3], 100);  // (101 + 100) / 2 rounded down
  }
  // The centre of a 3 x 3 image has no neighbour and is kept; the outer ring never changes.
  {
    std::vector<uint16_t> img(3 * 3 * 4, 100);
    img[(1 * 3 + 1) * 4] = 60000;
    img[0] = 60000;
    const auto before = img;
    RemoveHotPixels16(img.data(), 3, 3, 100, 100);
    EXPECT_EQ(img, before);
  }
  // Sizes without inner pixels and a null image are ignored.
  RemoveHotPixels24(nullptr, 9, 9, 50, 50);
  std::vector<uint8_t> tiny(4 * 2 * 2, 9);
  RemoveHotPixels(tiny.data(), 2, 2, 50, 50);
  RemoveHotPixels(tiny.data(), -5, 2, 50, 50);
  EXPECT_TRUE(std::all_of(tiny.begin(), tiny.end(), [](uint8_t v) { return v == 9; }));
}

}  // namespace
}  // namespace ostrel
