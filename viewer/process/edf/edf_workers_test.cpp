// The stacker's worker threads: the alignment kernels and the depth map's hole filling
// give, with 1, 2 and 4 workers, exactly what a plain single-threaded form of each
// gives; a cancel from another thread while the workers run ends the alignment.
#include "edf_kernels.h"
#include "edf_stacker.h"
#include "edf_stacker_fixture.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using edf_test::Rows;
using edf_test::StackerFixture;
using Words = std::vector<uint32_t>;

// The picture size without the stacker's padding. The shift-and-scale and the rotation below write
// only this area, starting at the margin; the mean, the costs and the nearest-pixel rotation take
// their sizes from the padded picture.
constexpr int32_t kWidth = 200, kHeight = 150;

// The shift binds tighter than the mask: for 0x00112233, c = 1 gives 0x1122 & 0xFF = 0x22.
int Ch(uint32_t w, int c) { return int(w >> (8 * c) & 0xFF); }  // 0 blue, 1 green, 2 red
// Each value must lie in 0 to 255, or it would spill into the next channel. The top byte comes out
// 0, and the tests compare whole words, so it counts in the comparison too.
uint32_t Pack(int b, int g, int r) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16; }

// ---- plain forms ----

Words PlainMean(const Words& fine, int32_t w, int32_t h) {
  // Halved sizes round down, so an odd last row or column is left out.
  Words out;
  for (int32_t y = 0; y < h / 2; ++y) {
    for (int32_t x = 0; x < w / 2; ++x) {
      int v[3];
      for (int c = 0; c < 3; ++c) {
        // The added 2 rounds to the nearest value, halves up: 1, 2, 2 and 2 give (7 + 2) / 4 = 2,
        // where plain division would give 1.
        v[c] = (Ch(fine[size_t(2 * y * w + 2 * x)], c) + Ch(fine[size_t(2 * y * w + 2 * x + 1)], c) +
                Ch(fine[size_t((2 * y + 1) * w + 2 * x)], c) + Ch(fine[size_t((2 * y + 1) * w + 2 * x + 1)], c) + 2) /
               4;
      }
      out.push_back(Pack(v[0], v[1], v[2]));
    }
  }
  return out;
}

// Sums the squared channel differences between a, sampled on a grid, and b at the place where
// shift and scale put each sample. n is the width; with circle set, only samples inside a circle
// count. A lower sum means a better match.
int64_t PlainCost(const Words& a, const Words& b, int32_t n, int32_t h, int32_t x, int32_t y, float s, bool circle) {
  const int32_t cx = n / 2 - n / 32, cy = h / 2 - h / 32, side = std::min(n, h);
  // For a 256 x 256 level the centre is 128 - 8 = 120 both ways and the radius 128 - 8 - 16 = 104,
  // so the circle spans 16 to 224.
  const int32_t radius = side / 2 - side / 32 - side / 16;
  int64_t sum = 0;
  // A border of 1/32 of the size is left out, and the step stays 2 until the height reaches 3000.
  // The sums are compared exactly, so the grid must hold the very same samples as the kernel's.
  for (int32_t j = h / 32; j < h - h / 32; j += std::max(2, h / 1000)) {
    for (int32_t i = n / 32; i < n - n / 32; i += std::max(2, n / 1000)) {
      // The shift comes off before the division by s, about the centre n / 2. Adding 0.5 and
      // cutting off rounds to the nearest pixel; negative positions cut towards zero, but the
      // clamps below move them anyway. Float is deliberate in effect: another precision could pick
      // a neighbouring pixel and change the sum.
      int32_t mi = int32_t(float(i - x - n / 2) / s + float(n / 2) + 0.5f);
      int32_t mj = int32_t(float(j - y - h / 2) / s + float(h / 2) + 0.5f);
      if (circle) {
        if (int64_t(i - cx) * (i - cx) + int64_t(j - cy) * (j - cy) >= int64_t(radius) * radius) continue;
        // In b the circle may reach a little past its own right and lower edge: at 256 the limit
        // is 224 * 17 / 16 = 238. The n - 1 and h - 1 bounds keep the index inside the level.
        mi = std::clamp(mi, 2, std::min((cx + radius) * 17 / 16, n - 1));
        mj = std::clamp(mj, 2, std::min((cy + radius) * 17 / 16, h - 1));
      } else {
        // Positions are held inside b rather than skipped, so the number of samples does not
        // depend on the shift. At 256 the columns run from 248 / 16 = 15 to 248 * 15 / 16 = 232
        // and the rows from 16 to 240, as only the column limits start from the size less 1/32.
        mi = std::clamp(mi, (n - n / 32) / 16, (n - n / 32) * 15 / 16);
        mj = std::clamp(mj, h / 16, h * 15 / 16);
      }
      for (int c = 0; c < 3; ++c) {
        const int64_t d = Ch(a[size_t(j * n + i)], c) - Ch(b[size_t(mj * n + mi)], c);
        // Each square is divided before it is added, so small differences vanish: 3 gives 9 / 16 =
        // 0 and 5 gives 25 / 16 = 1. Dividing the total instead would give another number.
        sum += d * d / 16;
      }
    }
  }
  return sum;
}

struct Geometry {
  // Padded width and height, and the distance from the padded edge to the picture: picture pixel
  // (0, 0) is word margin * pw + margin.
  int32_t pw, ph, margin;
};

// Shift and scale, bilinear with 11-bit weights, over the image area only.
Words PlainShiftScale(const Words& src, Geometry g, int32_t x, int32_t y, float s) {
  // The margin stays 0 here, which is why the test compares only the part that Interior cuts out.
  Words out(src.size(), 0);
  for (int32_t v = g.margin; v < g.margin + kHeight; ++v) {
    // Maps an output row back to its source row, about the padded centre. With s = 1 and y = 3,
    // row v reads row v - 3, so the picture moves down by 3. Here s multiplies, where PlainCost
    // divides by it.
    float fy = float(v - y - g.ph / 2) * s + float(g.ph / 2);
    // The upper limit is the last row but one, so that iy + 1 below is still a picture row and no
    // margin pixel is blended in.
    fy = std::min(std::max(fy, float(g.margin)), float(g.margin + kHeight - 2));
    // The fraction is cut to 1/2048 steps: a position of 10.25 gives iy = 10 and wy = 512.
    const int32_t iy = int32_t(fy), wy = int32_t((fy - float(iy)) * 2048.0f);
    for (int32_t u = g.margin; u < g.margin + kWidth; ++u) {
      float fx = float(u - x - g.pw / 2) * s + float(g.pw / 2);
      fx = std::min(std::max(fx, float(g.margin)), float(g.margin + kWidth - 2));
      const int32_t ix = int32_t(fx), wx = int32_t((fx - float(ix)) * 2048.0f);
      int v3[3];
      for (int c = 0; c < 3; ++c) {
        // The four weights add up to 2048 * 2048, so an even area keeps its value exactly; the
        // division then drops the fraction.
        const int64_t total = int64_t(2048 - wx) * (2048 - wy) * Ch(src[size_t(iy * g.pw + ix)], c) +
                              int64_t(wx) * (2048 - wy) * Ch(src[size_t(iy * g.pw + ix + 1)], c) +
                              int64_t(2048 - wx) * wy * Ch(src[size_t((iy + 1) * g.pw + ix)], c) +
                              int64_t(wx) * wy * Ch(src[size_t((iy + 1) * g.pw + ix + 1)], c);
        v3[c] = int(total / (2048 * 2048));
      }
      out[size_t(v * g.pw + u)] = Pack(v3[0], v3[1], v3[2]);
    }
  }
  return out;
}

// The remainder of a negative number is negative or zero in C++, hence the added n: for n = 5, -1
// gives (-1 + 5) % 5 = 4 and 7 gives 2.
int32_t WrapTo(int64_t i, int32_t n) { return int32_t(((i % n) + n) % n); }

Words PlainRotation(const Words& src, Geometry g, int32_t x, int32_t y, double s, double angle) {
  // The angle is cut towards zero to whole steps of 1/36000 of a turn, with 6.28318 as the turn.
  // The test's 0.01 is 57.29 steps, so 57 are used, about 0.009948.
  const double t = std::trunc(angle * 36000.0 / 6.28318) * 6.28318 / 36000.0;
  Words out(src.size(), 0);
  for (int32_t v = g.margin; v < g.margin + kHeight; ++v) {
    for (int32_t u = g.margin; u < g.margin + kWidth; ++u) {
      const double o = (u - g.pw / 2) * s, r = (v - g.ph / 2) * s;
      // The shift is subtracted after turning and scaling, in source pixels, whereas
      // PlainShiftScale subtracts it before scaling. Swapping the order would give a different
      // picture unless the shift is zero or the transform leaves it unchanged.
      const double sx = r * std::sin(t) + o * std::cos(t) + g.pw / 2 - x;
      const double sy = r * std::cos(t) - o * std::sin(t) + g.ph / 2 - y;
      const double x0 = std::floor(sx), y0 = std::floor(sy);
      const double fx = sx - x0, fy = sy - y0;
      auto at = [&](double px, double py, int c) {
        // Positions outside the padded picture wrap round to the opposite side instead of being
        // clamped.
        return Ch(src[size_t(WrapTo(int64_t(py), g.ph) * g.pw + WrapTo(int64_t(px), g.pw))], c);
      };
      int v3[3];
      for (int c = 0; c < 3; ++c) {
        const double value = (1 - fx) * (1 - fy) * at(x0, y0, c) + fx * (1 - fy) * at(x0 + 1, y0, c) +
                             (1 - fx) * fy * at(x0, y0 + 1, c) + fx * fy * at(x0 + 1, y0 + 1, c);
        // The conversion cuts the fraction off, so 99.9 becomes 99; the clamp keeps Pack's range.
        v3[c] = int(std::clamp(value, 0.0, 255.0));
      }
      out[size_t(v * g.pw + u)] = Pack(v3[0], v3[1], v3[2]);
    }
  }
  return out;
}

Words PlainNearest(const Words& src, Geometry g, double angle) {
  // Sine and cosine are rounded to 1/2048: for the test's 0.05 they become 2045 and 102.
  const int64_t c = std::llround(std::cos(angle) * 2048), s = std::llround(std::sin(angle) * 2048);
  Words out(src.size());
  for (int32_t v = 0; v < g.ph; ++v) {
    for (int32_t u = 0; u < g.pw; ++u) {
      // Coordinates are in 1/2048 pixel and taken at the pixel's middle, hence the 1024. At angle
      // 0, u maps to u + 0.5, whose floor is u again, so the picture is unchanged. The whole
      // padded area is written, margin included.
      const int64_t o = int64_t(u) * 2048 + 1024 - int64_t(g.pw / 2) * 2048;
      const int64_t r = int64_t(v) * 2048 + 1024 - int64_t(g.ph / 2) * 2048;
      const double sx = double((o * c + r * s) / 2048 + int64_t(g.pw / 2) * 2048) / 2048.0;
      const double sy = double((r * c - o * s) / 2048 + int64_t(g.ph / 2) * 2048) / 2048.0;
      out[size_t(v * g.pw + u)] =
          src[size_t(WrapTo(int64_t(std::floor(sy)), g.ph) * g.pw + WrapTo(int64_t(std::floor(sx)), g.pw))];
    }
  }
  return out;
}

// The depth map's hole filling: a first pass from the valid neighbours, four multigrid
// passes, two 3 x 3 passes, and the rest from the filled values.
struct PlainFillLevel {
  // Both sizes include a border of one cell on each side. They must stay declared before v and
  // known, whose initialisers read them; a level built from just {w, h} therefore starts as zeros
  // with nothing known.
  int32_t w, h;
  std::vector<int32_t> v = std::vector<int32_t>(size_t(w) * size_t(h), 0);
  std::vector<uint8_t> known = std::vector<uint8_t>(size_t(w) * size_t(h), 0);
  int32_t& V(int32_t x, int32_t y) { return v[size_t(y * w + x)]; }
  uint8_t& K(int32_t x, int32_t y) { return known[size_t(y * w + x)]; }
};

void PlainSmooth(PlainFillLevel& l, const int32_t (&weight)[3][3], int32_t round, int32_t divisor) {
  // The sums read this copy, so a cell never sees a neighbour already smoothed in the same pass
  // and the order of the rows does not matter. Known cells and the border keep their values.
  const std::vector<int32_t> before = l.v;
  for (int32_t y = 1; y + 1 < l.h; ++y) {
    for (int32_t x = 1; x + 1 < l.w; ++x) {
      if (l.K(x, y)) continue;
      int32_t sum = 0;
      for (int32_t j = 0; j < 3; ++j) {
        for (int32_t i = 0; i < 3; ++i) sum += weight[j][i] * before[size_t((y + j - 1) * l.w + x + i - 1)];
      }
      // With 3 and 5 a fraction of 0.4 already rounds up: a sum of 12 gives 15 / 5 = 3. With 5 and
      // 9 it is 4/9: a sum of 13 gives 18 / 9 = 2.
      l.V(x, y) = (sum + round) / divisor;
    }
  }
}

// A 64 x 28 level is still halved, since 28 / 2 = 14; 64 x 27 is not, since 27 / 2 = 13.
bool PlainTooSmall(const PlainFillLevel& l) { return std::max(l.w, l.h) <= 63 || l.w / 2 <= 13 || l.h / 2 <= 13; }

void PlainMultigrid(std::vector<PlainFillLevel>& levels, size_t k) {
  // The coarsest level returns untouched, so it keeps the values the level above took down to it.
  if (PlainTooSmall(levels[k]) || k + 1 == levels.size()) return;
  PlainFillLevel& fine = levels[k];
  PlainFillLevel& coarse = levels[k + 1];
  // Every visit starts the coarser level from zeros with nothing known; only the finer level
  // carries results from one visit to the next.
  coarse = PlainFillLevel{coarse.w, coarse.h};
  for (int32_t y = 1; y + 1 < coarse.h; ++y) {
    for (int32_t x = 1; x + 1 < coarse.w; ++x) {
      // Coarse cell x sits on fine cell 2x - 1. The last one can fall on the border and is pulled
      // back: for a fine width of 64 the coarse width is 34, and x = 32 gives 63, limited to 62.
      const int32_t fx = std::min(2 * x - 1, fine.w - 2), fy = std::min(2 * y - 1, fine.h - 2);
      if (fine.K(fx, fy)) {
        coarse.V(x, y) = fine.V(fx, fy);
        coarse.K(x, y) = 1;
      } else {
        int32_t sum = 0;
        for (int32_t j = -1; j <= 1; ++j) {
          for (int32_t i = -1; i <= 1; ++i) sum += fine.V(fx + i, fy + j);
        }
        coarse.V(x, y) = (sum + 5) / 9;
      }
    }
    // The border copies its inner neighbour because smoothing and the next coarser level's means
    // read it; zeros there would drag the edges down.
    coarse.V(0, y) = coarse.V(1, y);
    coarse.V(coarse.w - 1, y) = coarse.V(coarse.w - 2, y);
  }
  // This runs after the side columns are set and covers x = 0 and the last x, which fills the
  // corners too.
  for (int32_t x = 0; x < coarse.w; ++x) {
    coarse.V(x, 0) = coarse.V(x, 1);
    coarse.V(x, coarse.h - 1) = coarse.V(x, coarse.h - 2);
  }
  // Three visits at each level multiply: one pass from level 0 visits level 1 three times and
  // level 2 nine times, as far as the levels go.
  for (int i = 0; i < 3; ++i) PlainMultigrid(levels, k + 1);
  for (int32_t y = 1; y + 1 < fine.h; ++y) {
    for (int32_t x = 1; x + 1 < fine.w; ++x) {
      if (fine.K(x, y)) continue;
      // An odd x lies on a coarse cell, an even one between two: x = 5 gives cell 3 alone, x = 6
      // gives the mean of cells 3 and 4. Rows work the same way, so one, two or four cells are
      // averaged.
      const int32_t cx = (x + 1) / 2, cy = (y + 1) / 2;
      const int32_t right = x % 2 == 1 ? cx : cx + 1, below = y % 2 == 1 ? cy : cy + 1;
      const int32_t corners = (right != cx ? 2 : 1) * (below != cy ? 2 : 1);
      // With two corners just one of right and below differs from cx or cy, so the cell (right,
      // below) is the second one in either direction.
      const int32_t sum = right != cx && below != cy
                              ? coarse.V(cx, cy) + coarse.V(right, cy) + coarse.V(cx, below) + coarse.V(right, below)
                              : coarse.V(cx, cy) + (corners == 2 ? coarse.V(right, below) : 0);
      fine.V(x, y) = std::max((sum + corners / 2) / corners, 0);
    }
  }
  PlainSmooth(fine, {{0, 1, 0}, {1, 1, 1}, {0, 1, 0}}, 3, 5);
}

Words PlainFill(Words depth, int32_t w, int32_t h, int32_t frames) {
  std::vector<PlainFillLevel> levels{{w + 2, h + 2}};
  while (!PlainTooSmall(levels.back())) levels.push_back({levels.back().w / 2 + 2, levels.back().h / 2 + 2});
  // Bit 0x20000 marks a valid depth; the low 16 bits hold the depth, in 1/256 of a frame.
  const auto valid = [](uint32_t d) { return (d & 0x20000) != 0; };
  PlainFillLevel& l0 = levels[0];
  Words out = depth;
  // The outermost pixels are never entered as known, so the last loop replaces even a valid depth
  // there with the filled value.
  for (int32_t y = 1; y + 1 < h; ++y) {
    for (int32_t x = 1; x + 1 < w; ++x) {
      const uint32_t d = depth[size_t(y * w + x)];
      int32_t sum = 0, n = 0;
      for (int32_t j = -1; j <= 1; ++j) {
        for (int32_t i = -1; i <= 1; ++i) {
          const uint32_t e = depth[size_t((y + j) * w + x + i)];
          // The levels hold depths times 256, so the means keep a finer fraction. Neighbours come
          // from depth, not out, so a pixel filled in this pass does not feed the next one.
          if ((i != 0 || j != 0) && valid(e)) sum += int32_t(e & 0xFFFF) * 256, ++n;
        }
      }
      if (valid(d)) {
        l0.V(x + 1, y + 1) = int32_t(d & 0xFFFF) * 256;
      } else if (n > 0) {
        // Valid neighbours 256 and 257 give (65536 + 65792 + 1) / 2 = 65664, written back as
        // (65664 + 128) >> 8 = 257. Such a pixel then counts as known and the multigrid leaves it
        // alone.
        l0.V(x + 1, y + 1) = (sum + n / 2) / n;
        out[size_t(y * w + x)] = uint32_t((l0.V(x + 1, y + 1) + 128) >> 8) | 0x20000;
      }
      l0.K(x + 1, y + 1) = valid(d) || n > 0;
    }
  }
  for (int i = 0; i < 4; ++i) PlainMultigrid(levels, 0);
  for (int i = 0; i < 2; ++i) PlainSmooth(l0, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 5, 9);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t v = l0.V(x + 1, y + 1);
      // Filled depths stop at the last frame: for 5 frames the limit is 262144, which becomes 1024
      // = 4 * 256.
      const uint32_t d = v < 0 ? 0 : uint32_t(std::min(v, frames * 65536 - 65536) + 128) >> 8;
      if (!l0.K(x + 1, y + 1)) out[size_t(y * w + x)] = d | 0x20000;
    }
  }
  return out;
}

constexpr int32_t kFillFrames = 5;

// Depths of 5 frames at scattered pixels, none in a wide hole that only the coarser
// levels reach.
Words HoledDepthMap(Geometry g) {
  Words depth(size_t(g.pw) * size_t(g.ph), kEdfInvalidDepth);
  for (int32_t y = 0; y < g.ph; ++y) {
    for (int32_t x = 0; x < g.pw; ++x) {
      // The hash depends only on the position, so each call with the same geometry builds the same
      // map, as the comparison across runs requires.
      const uint32_t hash = (uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u) >> 7;
      const bool in_hole = x > g.pw / 4 && x < g.pw * 3 / 4 && y > g.ph / 4 && y < g.ph * 3 / 4;
      const uint32_t frame = uint32_t((x / 40 + y / 30) % kFillFrames);
      // Frames 0 to 4 with the hash's low byte as fraction can reach 4 * 256 + 255 = 1279, beyond
      // the 1024 at which PlainFill stops its multigrid pixels.
      if (!in_hole && hash % 5 == 0) depth[size_t(y * g.pw + x)] = 0x20000 | frame * 256 | (hash & 0xFF);
    }
  }
  return depth;
}

Words Interior(const Words& w, Geometry g) {
  Words out;
  for (int32_t v = g.margin; v < g.margin + kHeight; ++v) {
    out.insert(out.end(), w.begin() + (v * g.pw + g.margin), w.begin() + (v * g.pw + g.margin + kWidth));
  }
  return out;
}

// What every kernel gave with one worker count.
struct KernelOutputs {
  Words level1, level2, shift_scale, rotation, nearest, filled;
  int64_t cost0, cost1, circle;
};

class EdfWorkers : public ::testing::Test {
 protected:
  std::vector<Rows> frames = {
      edf_test::Blurred(edf_test::Texture(kWidth, kHeight, 1), kWidth, kHeight, 1),
      edf_test::Blurred(edf_test::Texture(kWidth, kHeight, 2), kWidth, kHeight, 1),
      edf_test::Texture(kWidth, kHeight, 3)};

  KernelOutputs Run(int32_t workers, Geometry* geometry = nullptr, std::vector<Words>* before = nullptr) {
    StackerFixture f;
    EXPECT_TRUE(f.Load(frames, kWidth, kHeight));
    f.stacker.StartWorkers(workers);
    // One worker means the calling thread does the work alone, which the stacker reports as 0
    // workers.
    EXPECT_EQ(f.stacker.Workers(), workers == 1 ? 0 : workers);
    const Geometry g{f.stacker.padded_width(), f.stacker.padded_height(), f.stacker.margin()};
    if (geometry) *geometry = g;
    // Copied before any kernel runs, since the resampling below changes frames 1 and 2 and the
    // plain forms need the pixels as loaded.
    if (before) *before = {f.Words(0), f.Words(1), f.Words(2)};
    KernelOutputs out;
    const EdfStacker::AlignPyramid p0 = f.stacker.BuildAlignPyramid(f.stacker.Acquire<uint32_t>(0), 520);
    const EdfStacker::AlignPyramid p1 = f.stacker.BuildAlignPyramid(f.stacker.Acquire<uint32_t>(1), 521);
    EXPECT_GE(p0.size(), 3u);
    // The levels are copied out because the stacker ends with this function while the result lives
    // on.
    out.level1.assign(p0[1].words, p0[1].words + size_t(p0[1].width) * size_t(p0[1].height));
    out.level2.assign(p0[2].words, p0[2].words + size_t(p0[2].width) * size_t(p0[2].height));
    out.cost0 = f.stacker.ShiftScaleCost(p0[0], p1[0], 2, -1, 1.01f);
    out.cost1 = f.stacker.ShiftScaleCost(p0[1], p1[1], -1, 1, 0.99f);
    out.circle = f.stacker.CircleCost(p0[0], p1[0], 3, 2, 1.02f);
    const uint32_t* rotated = f.stacker.RotateNearest(0, 0.05, kEdfSlotRotated);
    out.nearest.assign(rotated, rotated + size_t(g.pw) * size_t(g.ph));
    // Resampling comes after the pyramids and costs, which need frame 1 unshifted.
    EXPECT_TRUE(f.stacker.ResampleShiftScale(1, 3, -2, 1.02f));
    out.shift_scale = f.Words(1);
    EXPECT_TRUE(f.stacker.ResampleRotation(2, 2, 1, 0.99f, 0.01));
    out.rotation = f.Words(2);
    EdfStackerRunner runner(f.stacker);
    out.filled = HoledDepthMap(g);
    FillDepthMap(out.filled.data(), g.pw, g.ph, kFillFrames, runner);
    return out;
  }

  win::VirtualClockScope clock_;
};

TEST_F(EdfWorkers, AlignmentAndDepthFillKernelsGiveThePlainResultWithOneTwoAndFourWorkers) {
  Geometry g{};
  std::vector<Words> before;
  // The one-worker run is checked against the plain forms and then serves as the measure for 2 and
  // 4 workers, so a failure tells a wrong formula from a wrong split of the rows.
  const KernelOutputs one = Run(1, &g, &before);
  const Words level1 = PlainMean(before[0], g.pw, g.ph);
  EXPECT_EQ(one.level1, level1) << "2 x 2 colour mean";
  EXPECT_EQ(one.level2, PlainMean(level1, g.pw / 2, g.ph / 2));
  EXPECT_EQ(one.cost0, PlainCost(before[0], before[1], g.pw, g.ph, 2, -1, 1.01f, false)) << "grid cost";
  EXPECT_EQ(one.cost1, PlainCost(level1, PlainMean(before[1], g.pw, g.ph), g.pw / 2, g.ph / 2, -1, 1, 0.99f, false));
  EXPECT_EQ(one.circle, PlainCost(before[0], before[1], g.pw, g.ph, 3, 2, 1.02f, true)) << "circle cost";
  EXPECT_EQ(one.nearest, PlainNearest(before[0], g, 0.05)) << "nearest-pixel rotation";
  EXPECT_EQ(Interior(one.shift_scale, g), Interior(PlainShiftScale(before[1], g, 3, -2, 1.02f), g));
  // The scale is widened from 0.99f rather than written as 0.99, because the two differ in double
  // and the kernel is given the float.
  EXPECT_EQ(Interior(one.rotation, g), Interior(PlainRotation(before[2], g, 2, 1, double(0.99f), 0.01), g));
  EXPECT_EQ(one.filled, PlainFill(HoledDepthMap(g), g.pw, g.ph, kFillFrames)) << "depth-map hole filling";
  for (const int32_t workers : {2, 4}) {
    const KernelOutputs many = Run(workers);
    EXPECT_EQ(many.level1, one.level1) << workers << " workers";
    EXPECT_EQ(many.level2, one.level2) << workers << " workers";
    EXPECT_EQ(many.cost0, one.cost0) << workers << " workers";
    EXPECT_EQ(many.cost1, one.cost1) << workers << " workers";
    EXPECT_EQ(many.circle, one.circle) << workers << " workers";
    EXPECT_EQ(many.nearest, one.nearest) << workers << " workers";
    EXPECT_EQ(many.shift_scale, one.shift_scale) << workers << " workers";
    EXPECT_EQ(many.rotation, one.rotation) << workers << " workers";
    EXPECT_EQ(many.filled, one.filled) << workers << " workers";
  }
}

// A kernel that counts the workers it reached and leaves each record's step in its sum.
// At namespace scope: GCC takes no local lambda's function pointer as a template argument.
struct SeenArgs {
  // Atomic, because several workers add to it at once.
  std::atomic<int32_t>* seen;
};
void CountWorker(const SeenArgs& a, EdfWorkerRecord& r) {
  a.seen->fetch_add(1);
  r.sum = r.row_step;
}

TEST_F(EdfWorkers, SmallLevelsGoToTheFirstWorkerAlone) {
  // The cases come in pairs on either side of a limit: code 5 spreads from 511 rows, code 6 as
  // soon as there are more rows than workers. Code 24 uses all four workers even for one row.
  const struct {
    int32_t code, rows, workers, participants;
  } cases[] = {
      {5, 510, 4, 1}, {5, 511, 4, 4}, {6, 4, 4, 1}, {6, 5, 4, 4}, {6, 2, 2, 1}, {6, 3, 2, 2}, {24, 1, 4, 4},
  };
  for (const auto& c : cases) {
    StackerFixture f;
    ASSERT_TRUE(f.Load({frames[0]}, kWidth, kHeight));
    f.stacker.StartWorkers(c.workers);
    std::atomic<int32_t> seen{0};
    const int64_t steps = f.stacker.Run<&CountWorker>(c.code, SeenArgs{&seen}, c.rows);
    EXPECT_EQ(seen.load(), c.participants) << "code " << c.code << ", " << c.rows << " rows";
    // Run returns the sum over the records: four workers with step 4 give 16, a single one with
    // step 1 gives 1.
    EXPECT_EQ(steps, int64_t(c.participants) * c.participants) << "every record's step is the participants";
  }
}

TEST_F(EdfWorkers, ACancelFromAnotherThreadEndsTheAlignmentWhileWorkersRun) {
  StackerFixture f;
  ASSERT_TRUE(f.Load(frames, kWidth, kHeight));
  f.stacker.StartWorkers(4);
  ASSERT_EQ(f.stacker.Workers(), 4);
  // The cancel may land before, during or after the alignment; the checks below hold in each case
  // because they come after the join.
  std::thread canceller([&] { f.running.store(0); });
  f.stacker.AlignFrames(2, 100);
  canceller.join();
  // A cancelled stacker answers with the huge cost 1 << 60, and the null words mean it must do so
  // without reading a pixel.
  EXPECT_EQ(f.stacker.ShiftScaleCost({nullptr, 64, 64}, {nullptr, 64, 64}, 0, 0, 1.0f), int64_t(1) << 60);
  EXPECT_EQ(f.log.Finals(), 0) << "the job reports the cancel itself";
}

TEST_F(EdfWorkers, AJobOfManyLargeFramesRunsOnFourWorkers) {
  edf_set_processor_count(4);
  // 64 frames padded to 576 x 576: five times the work of one worker.
  std::vector<Rows> large;
  // The largest channel value is 3 * 63 = 189, so none overflows a byte, and frame 0 is black.
  for (int i = 0; i < 64; ++i) large.push_back(edf_test::Flat(512, 512, i, 2 * i, 3 * i));
  StackerFixture f;
  EdfJob job{};
  job.command = kEdfStackImages;
  job.mode = 0x100;  // with shift-and-scale alignment
  job.count = large.size();
  job.width = job.height = 512;
  for (size_t i = 0; i < large.size(); ++i) job.frames[i] = large[i].data();
  // The 0xEE fill makes any byte the job fails to write show up against the black expected at the
  // end.
  Rows result(EdfStride(512) * 512, 0xEE);
  job.result = result.data();
  edf_run_pyramid_images(job, f.run, f.stacker);
  edf_set_processor_count(0);
  EXPECT_EQ(f.stacker.Workers(), 4);
  EXPECT_EQ(f.log.Last().code, kEdfDone);
  EXPECT_EQ(f.log.Finals(), 1);
  EXPECT_TRUE(f.stacker.resampled().empty()) << "flat frames need no resampling";
  // The stand-in method's result is frame 0 as the equalisation left it: black stays
  // black whatever the gain.
  EXPECT_EQ(result, f.Interior(0));
  EXPECT_EQ(result, edf_test::Flat(512, 512, 0, 0, 0));
}

}  // namespace
