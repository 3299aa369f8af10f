// The fusions of methods 0 and 1: their level gains, the output scaling, the weighted
// mean where no frame had activity, and a long accumulating job against a 64-bit
// reference.
#include "edf_kernel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

using namespace edf_test;

TEST(EdfFusion, LevelGainsFollowTheDetailAndBackgroundOptions) {
  // Division truncates toward zero, which shows in the low gains: detail 10 at level 1 gives 100 +
  // (-990 / 12) = 100 - 82 = 18, while 220 gives 100 + 1320 / 12 = 210.
  const struct {
    int32_t detail, k, gain;
  } detail[] = {{100, 1, 100}, {100, 3, 100}, {220, 1, 210}, {220, 2, 200}, {220, 3, 190},
                {220, 4, 100}, {40, 1, 45},   {40, 3, 55},   {10, 1, 18}};
  for (const auto& d : detail) {
    EXPECT_EQ(EdfDetailGain(d.detail, d.k), d.gain) << "detail " << d.detail << " level " << d.k;
  }
  // Levels near the coarsest keep 100: within 4 levels for method 0, 2 for method 1.
  for (int32_t background : {10, 100, 240}) {
    // With fewer than 5 levels, levels - k is at most 3, so method 0 stays at 100; with fewer than
    // 3 it is at most 1, which does the same for method 1.
    for (int32_t levels = 1; levels < 5; ++levels) {
      for (int32_t k = 1; k <= levels; ++k) {
        EXPECT_EQ(EdfBackgroundGain(0, background, k, levels), 100) << background << " " << k << "/" << levels;
        if (levels < 3) {
          EXPECT_EQ(EdfBackgroundGain(1, background, k, levels), 100) << k << "/" << levels;
        }
      }
    }
  }
  // Method 0 grows with the square of k / levels: 240 at 1/5 adds 140 / 25 = 5. Method 1 grows
  // with k / (8 x levels): 10 at 6/10 adds -540 / 80 = -6. The rows at 2/5 and 2/3 sit just inside
  // the flat zone.
  const struct {
    int32_t method, background, k, levels, gain;
  } background[] = {
      {0, 240, 1, 5, 105}, {0, 240, 2, 5, 100}, {0, 10, 2, 8, 95}, {0, 100, 1, 9, 100},
      {1, 240, 1, 3, 105}, {1, 240, 2, 3, 100}, {1, 10, 6, 10, 94}, {1, 100, 1, 9, 100},
  };
  for (const auto& b : background) {
    EXPECT_EQ(EdfBackgroundGain(b.method, b.background, b.k, b.levels), b.gain)
        << "method " << b.method << " background " << b.background << " level " << b.k << "/" << b.levels;
  }
}

// A state with nothing but level-0 values, so the rebuilt plane is those values.
struct Level0Only {
  explicit Level0Only(const EdfPyramidTable& table) : t(table), b(table), out(b.words, 0x2000000u) {}

  EdfFusionScratch Scratch() {
    return {b.planes[0].data(), b.planes[1].data(), b.planes[2].data(), b.planes[11].data()};
  }
  // The output has no border, so its rows are 4 words shorter than those of level 0; channel 0
  // lies in bits 16 to 23, channel 2 in bits 0 to 7.
  uint8_t Byte(int32_t x, int32_t y, int32_t channel) const {
    return uint8_t(out[size_t(y) * size_t(t.width[0] - 4) + size_t(x)] >> (16 - 8 * channel));
  }

  const EdfPyramidTable& t;
  // Must stay declared before out, whose size is read from b.words while the members are
  // initialised in declaration order.
  KernelBuffers b;
  std::vector<uint32_t> out;
};

// On 20 x 20 pixels this runs from -300 at (0, 0) of channel 0 to 1612 at (19, 19) of channel 2.
// Negative values meet the clamp at 0; 1612 gives byte 100 at output gain 100 and 201 at 200.
int32_t Pattern(int32_t x, int32_t y, int32_t channel) { return (x * 37 + y * 11 + channel * 500) % 5000 - 300; }

TEST(EdfFusion, TheOutputGainScalesTheRebuiltValuesToClampedBytes) {
  const EdfPyramidTable t = LevelTable(20, 20);
  const struct {
    const char* name;
    bool weighted;
    int32_t output_gain;
    int32_t (*expected)(int32_t v);
  } cases[] = {
      // Both rebuild on the x 16 scale: gains of 100 give v / 16; 200 doubles before
      // clamping. A weight of 1 makes the weighted mean the sum.
      {"selected, 100", false, 100, [](int32_t v) { return std::clamp(v / 16, 0, 255); }},
      {"selected, 200", false, 200, [](int32_t v) { return std::clamp(v / 8, 0, 255); }},
      {"weighted, 100", true, 100, [](int32_t v) { return std::clamp(v / 16, 0, 255); }},
      {"weighted, 200", true, 200, [](int32_t v) { return std::clamp(v / 8, 0, 255); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Level0Only f(t);
    auto state = f.b.State();
    for (int32_t channel = 0; channel < 3; ++channel) {
      const EdfPlane level0 = EdfLevel(t, state[size_t(channel)].level0, 0);
      const EdfPlane marks = EdfLevel(t, state[size_t(channel)].marks0, 0);
      for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
          level0.at(x + 2, y + 2) = Pattern(x, y, channel);
          // The weighted mean is 0 where the weight is 0, so the values would vanish without this;
          // FuseSelected does not read the marks.
          if (c.weighted) marks.at(x + 2, y + 2) = 1;
        }
      }
    }
    const EdfFusionGains gains{c.output_gain, 100, 100};
    (c.weighted ? FuseWeighted : FuseSelected)(t, state.data(), gains, f.Scratch(), f.out.data());
    size_t wrong = 0;
    for (int32_t channel = 0; channel < 3; ++channel) {
      for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
          wrong += f.Byte(x, y, channel) == c.expected(Pattern(x, y, channel)) ? 0 : 1;
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// The kept state of an accumulating (or, with `select`, a selecting) job over
// `frames`, run inline, and its fusion.
struct Accumulated {
  Accumulated(const EdfPyramidTable& table, const std::vector<std::vector<uint32_t>>& frames, int32_t repeat = 1,
              bool select = false)
      : t(table), b(table), selecting(select) {
    EdfInlineRunner runner;
    const auto state = b.State();
    // Runs on over the repeats, so a selecting job gives each pass of the same frame its own
    // number.
    int32_t index = 0;
    for (int32_t r = 0; r < repeat; ++r) {
      for (const auto& f : frames) {
        if (selecting) {
          StackFrameSelect(t, f.data(), index++, b.Scratch(), state.data(), runner);
        } else {
          StackFrameAccumulate(t, f.data(), b.Scratch(), state.data(), runner);
        }
      }
    }
  }
  // The fusions read the kept state and write only the scratch planes and the output, so one job
  // can be fused repeatedly, with other gains or after a test has edited the state.
  std::vector<uint32_t> Fuse(EdfFusionGains gains) {
    std::vector<uint32_t> out(b.words, 0x2000000u);
    const auto state = b.State();
    const EdfFusionScratch s{b.planes[0].data(), b.planes[1].data(), b.planes[2].data(), b.planes[11].data()};
    (selecting ? FuseSelected : FuseWeighted)(t, state.data(), gains, s, out.data());
    return out;
  }
  // Kept by reference, so the table must outlive this object; the frames are needed only during
  // construction.
  const EdfPyramidTable& t;
  KernelBuffers b;
  bool selecting;
};

// Mean of the colour bytes of the W' x H' words.
double MeanLevel(const std::vector<uint32_t>& words, int32_t side) {
  double sum = 0;
  for (size_t i = 0; i < size_t(side) * size_t(side); ++i) {
    sum += double(words[i] & 0xFF) + double(words[i] >> 8 & 0xFF) + double(words[i] >> 16 & 0xFF);
  }
  return sum / (3.0 * side * side);
}

TEST(EdfFusion, IdenticalFramesFuseByWeightsAsBySelectionAndKeepTheirBrightness) {
  // The weighted mean of equal coefficients is that coefficient, so both fusions must
  // rebuild the same picture; taken down to bytes before the mean, every level lost
  // its fraction and the weighted result came out darker than the frames.
  constexpr int32_t kSide = 108;
  const EdfPyramidTable t = LevelTable(kSide, kSide);
  // Three equal frames with activity a and coefficient c give the sum 3ac and the weight 3a, so
  // the mean is c. Gains of 100 keep the divisor equal to the weight and add no rounding of their
  // own.
  const std::vector<std::vector<uint32_t>> frames(3, TextureWords(kSide, kSide, 9));
  const EdfFusionGains gains{100, 100, 100};
  const std::vector<uint32_t> selected = Accumulated(t, frames, 1, true).Fuse(gains);
  const std::vector<uint32_t> weighted = Accumulated(t, frames).Fuse(gains);
  const double frame_level = MeanLevel(frames[0], kSide);
  EXPECT_NEAR(MeanLevel(selected, kSide), frame_level, 1.0);
  EXPECT_NEAR(MeanLevel(weighted, kSide), frame_level, 1.0);
  size_t differ = 0;
  for (size_t i = 0; i < size_t(kSide) * size_t(kSide); ++i) {
    differ += (weighted[i] & 0xFFFFFF) != (selected[i] & 0xFFFFFF) ? 1 : 0;
  }
  EXPECT_EQ(differ, 0u) << "of " << kSide * kSide << " pixels";
}

TEST(EdfFusion, WhereNoFrameHadActivityTheWeightedFusionTakesOnlyTheCoarserLevel) {
  const EdfPyramidTable t = LevelTable(108, 108);
  Accumulated a(t, {TextureWords(108, 108, 1), TextureWords(108, 108, 2)});
  const EdfFusionGains gains{100, 100, 100};
  // Pixel (30, 40) without weight: its sum counts for nothing, whatever it is.
  const size_t p = size_t(40 + 2) * size_t(t.width[0]) + 30 + 2;
  // Plane indices count the border of 2 and output indices do not: q is pixel (37, 40), found in
  // the output at 40 x 108 + 37.
  const size_t q = p + 7;
  // q must carry weight, or the change made to its sum below would be ignored as p's is.
  ASSERT_NE(a.b.marks0[1][q], 0);
  a.b.marks0[1][p] = 0;
  // Taken after p lost its weight, so the next fusion differs from it in p's sum alone.
  const std::vector<uint32_t> base = a.Fuse(gains);
  a.b.planes[6][p] = 123456;  // green's level-0 sum
  EXPECT_EQ(a.Fuse(gains), base);
  // A weighted pixel's mean moves by 40 levels when its sum moves by 40 x 16 x its
  // weight (the x 16 scale of the channels).
  const size_t out_q = size_t(40) * 108 + 37;
  // Stepping towards the middle of the range keeps the byte away from both clamps: 127 moves to
  // about 167, 128 to about 88.
  const int32_t step = (base[out_q] >> 8 & 0xFF) < 128 ? 40 * 16 : -40 * 16;
  a.b.planes[6][q] += step * a.b.marks0[1][q];
  const std::vector<uint32_t> changed = a.Fuse(gains);
  EXPECT_NE(changed[out_q] >> 8 & 0xFF, base[out_q] >> 8 & 0xFF) << "a weighted sum does count";
}

TEST(EdfFusion, GainsOutsideTheirRangeAreTakenAtTheNearestEnd) {
  // A detail gain of -10 would make level 1's divisor 0.
  const EdfPyramidTable t = LevelTable(108, 108);
  Accumulated a(t, {TextureWords(108, 108, 5), TextureWords(108, 108, 6)});
  // Detail -10 would give level 1 a gain of 100 - 1210 / 12 = 0; raised to 10 it gives 18. Between
  // them the two calls push each of the three gains past both ends.
  EXPECT_EQ(a.Fuse({0, -10, 100000}), a.Fuse({10, 10, 240}));
  EXPECT_EQ(a.Fuse({1000, 500, -7}), a.Fuse({240, 240, 10}));
}

// ---- a long accumulating job against a 64-bit reference ----

RefPlane RefExpand(const EdfPyramidTable& t, const RefPlane& coarse, int32_t k) {
  std::vector<int32_t> ws(t.width.begin(), t.width.begin() + t.levels + 2);
  std::vector<int32_t> hs(t.height.begin(), t.height.begin() + t.levels + 2);
  RefPlane fine(ws[size_t(k - 1)], hs[size_t(k - 1)]);
  for (int32_t y = 2; y < fine.h; ++y) {
    for (int32_t x = 2; x < fine.w; ++x) {
      // Each coarse value fills a 2 x 2 block counted from the border: fine x 2 and 3 take coarse
      // 2, fine 4 and 5 take coarse 3. The limit below lets in the first far border line but not
      // the outermost one.
      const int32_t cx = (x - 2) / 2 + 2, cy = (y - 2) / 2 + 2;
      if (cx < coarse.w - 1 && cy < coarse.h - 1) fine.at(x, y) = coarse.at(cx, cy);
    }
  }
  // The border has to be filled before smoothing, because the kernel reads it at the edge of the
  // picture.
  RefBorder(fine, Raised(ws, k - 1), Raised(hs, k - 1));
  RefPlane e(fine.w, fine.h);
  for (int32_t y = 1; y < fine.h - 1; ++y) {
    for (int32_t x = 1; x < fine.w - 1; ++x) {
      int64_t s = 0;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) s += kSymmetric[size_t(dy + 1)][size_t(dx + 1)] * fine.at(x + dx, y + dy);
      }
      // Truncates toward zero as Expand does; a shift would differ on negative sums, since -20 /
      // 16 is -1 but -20 >> 4 is -2.
      e.at(x, y) = s / 16;
    }
  }
  RefOuter(e);
  return e;
}

// Isolated bright dots on black: the strongest activity (a lone 255 among zeros) and
// coefficients near the top of the range, so the sums pass 32 bits early.
std::vector<uint32_t> Dots(int32_t side) {
  return FrameWords(side, side, [](int32_t x, int32_t y) {
    const int v = x % 4 == 0 && y % 4 == 0 ? 255 : 0;
    return std::array<int, 3>{v, v, v};
  });
}

TEST(EdfFusion, ThreeHundredFramesOfFullContrastFuseAsIn64Bits) {
  // 128 x 128 frames pad to 144 x 144.
  constexpr int32_t kSide = 144;
  constexpr int32_t kFrames = 300;
  const EdfPyramidTable t = LevelTable(kSide, kSide);
  const std::vector<uint32_t> frame = Dots(kSide);
  const EdfFusionGains gains{150, 180, 60};
  // One frame repeated makes every kept sum 300 times that frame's product, so the reference
  // builds its pyramids once and multiplies.
  Accumulated a(t, {frame}, kFrames);
  const std::vector<uint32_t> fused = a.Fuse(gains);

  const RefPyramid activity = RefBuild(t, RefLevel0(t, frame, -1), false, true);
  int64_t largest_sum = 0;
  size_t wrong = 0;
  for (int32_t channel = 0; channel < 3; ++channel) {
    const RefPyramid coefficient = RefBuild(t, RefLevel0(t, frame, channel), true, false);
    auto sum = [&](int32_t k, size_t i) {
      return kFrames * activity.level[size_t(k)].v[i] * coefficient.level[size_t(k)].v[i];
    };
    auto weight = [&](int32_t k, size_t i) { return kFrames * activity.level[size_t(k)].v[i]; };
    auto mean = [](int64_t s, int64_t w, int64_t gd) {
      // The truncated divisor is part of the result: s 1000, w 3 and gd 210 give q = 300 / 210 = 1
      // and a mean of 1000, where s x gd / (w x 100) would give 700.
      const int64_t q = w * 100 / gd;
      return q == 0 ? 0 : s / q;
    };
    const int32_t levels = t.levels;
    RefPlane r = coefficient.low_pass[size_t(levels)];
    for (size_t i = 0; i < r.v.size(); ++i) {
      r.v[i] = r.v[i] * gains.background / 100 + mean(sum(levels, i), weight(levels, i), 100);
    }
    for (int32_t k = levels; k >= 1; --k) {
      const RefPlane e = RefExpand(t, r, k);
      RefPlane finer(e.w, e.h);
      const int64_t gd = EdfDetailGain(gains.detail, k);
      // FuseWeighted adds the expansion to level 0 unscaled, hence 100 at k = 1. Elsewhere the
      // gain is that of k, the level being expanded, although the result is level k - 1.
      const int64_t gb = k == 1 ? 100 : EdfBackgroundGain(1, gains.background, k, levels);
      for (size_t i = 0; i < finer.v.size(); ++i) {
        finer.v[i] = mean(sum(k - 1, i), weight(k - 1, i), gd) + gb * e.v[i] / 100;
        largest_sum = std::max(largest_sum, std::abs(sum(k - 1, i)));
      }
      r = std::move(finer);
    }
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        const int64_t byte = std::clamp<int64_t>(int64_t(gains.output) * r.at(x + 2, y + 2) / 1600, 0, 255);
        const uint32_t word = fused[size_t(y) * kSide + size_t(x)];
        wrong += int64_t(word >> (16 - 8 * channel) & 0xFF) == byte ? 0 : 1;
      }
    }
  }
  EXPECT_GT(largest_sum, int64_t(INT32_MAX)) << "the job must pass 32 bits to show anything";
  EXPECT_EQ(wrong, 0u);
}

TEST(EdfFusion, TheSelectingFusionRebuildsAsThePlainReference) {
  constexpr int32_t kSide = 108;
  const EdfPyramidTable t = LevelTable(kSide, kSide);
  KernelBuffers b(t);
  const auto state = b.State();
  EdfInlineRunner runner;
  for (int32_t f = 0; f < 3; ++f) {
    const std::vector<uint32_t> frame = TextureWords(kSide, kSide, uint32_t(20 + f));
    StackFrameSelect(t, frame.data(), f, b.Scratch(), state.data(), runner);
  }
  const EdfFusionGains gains{140, 200, 60};
  std::vector<uint32_t> fused(b.words, 0x2000000u);
  FuseSelected(t, state.data(), gains, {b.planes[0].data(), b.planes[1].data(), b.planes[2].data(), b.planes[11].data()},
               fused.data());
  const int32_t levels = t.levels;
  ASSERT_GE(levels, 5) << "the background gain must differ from 100 somewhere";
  size_t wrong = 0;
  for (int32_t channel = 0; channel < 3; ++channel) {
    const EdfChannelState& c = state[size_t(channel)];
    // The state can still be read after the fusion, because FuseSelected copies level0 and levels
    // to scratch before rebuilding. This copies them again, so the reference can work in place.
    auto level = [&](int32_t k) {
      const EdfPlane p = EdfLevel(t, k == 0 ? c.level0 : c.levels, k);
      RefPlane r(p.width, p.height);
      for (size_t i = 0; i < r.v.size(); ++i) r.v[i] = p.words[i];
      return r;
    };
    RefPlane r = level(levels);
    const int32_t* low_pass = c.levels + t.half_size + t.offset[size_t(levels)];
    // The background option acts on the coarsest low-pass image directly, as 60 / 100, apart from
    // the gains per level below.
    for (size_t i = 0; i < r.v.size(); ++i) r.v[i] += int64_t(low_pass[i]) * gains.background / 100;
    for (int32_t k = levels; k >= 1; --k) {
      const RefPlane e = RefExpand(t, r, k);
      RefPlane finer = level(k - 1);
      const int64_t gd = EdfDetailGain(gains.detail, k);
      const int64_t gb = k == 1 ? 100 : EdfBackgroundGain(0, gains.background, k, levels);
      for (size_t i = 0; i < finer.v.size(); ++i) {
        // The two terms are truncated separately, as in FuseSelected: 150 / 100 + 150 / 100 is 2,
        // while 300 / 100 is 3. With detail 200, gd is 191 at k = 1, 183 at 2, 175 at 3 and 100
        // from 4 on.
        finer.v[i] = k == 1 ? gd * finer.v[i] / 100 + e.v[i] : gb * e.v[i] / 100 + gd * finer.v[i] / 100;
      }
      r = std::move(finer);
    }
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        // 1600 takes out the x 16 scale and the percent together. Multiplying first keeps the
        // fraction: 31 at gain 140 gives 4340 / 1600 = 2, while 31 / 16 taken first would end at
        // 1.
        const int64_t byte = std::clamp<int64_t>(int64_t(gains.output) * r.at(x + 2, y + 2) / 1600, 0, 255);
        wrong += int64_t(fused[size_t(y) * kSide + size_t(x)] >> (16 - 8 * channel) & 0xFF) == byte ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
