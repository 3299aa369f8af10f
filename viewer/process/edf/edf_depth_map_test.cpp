// Method 3: island removal and refilling, blending by depth, the contrast stretch,
// and whole depth-map fusions on the stacker.
#include "edf_kernel_fixture.h"
#include "edf_stacker_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace edf_test;

constexpr uint32_t kValid = 0x20000;

uint32_t Depth(int32_t frame, int32_t fraction = 0) { return kValid | uint32_t(frame * 256 + fraction); }

// A 40 x 40 map at frame 2 with a 2 x 5 region at frame 6 and a 2 x 2 one at frame 3.
struct IslandMap {
  static constexpr int32_t kSide = 40;
  std::vector<uint32_t> depth = std::vector<uint32_t>(kSide * kSide, Depth(2));
  IslandMap() {
    for (int32_t y = 10; y < 12; ++y) {
      for (int32_t x = 10; x < 15; ++x) at(x, y) = Depth(6, 40);
    }
    for (int32_t y = 25; y < 27; ++y) {
      for (int32_t x = 25; x < 27; ++x) at(x, y) = Depth(3);
    }
  }
  uint32_t& at(int32_t x, int32_t y) { return depth[size_t(y) * kSide + size_t(x)]; }
};

TEST(EdfDepthMap, IslandsBelowTheirThresholdsAreRemovedAndRefilledFromTheirSurroundings) {
  const struct {
    int32_t island;
    bool ten_removed;   // first pass: nearby frames, fewer than 3 x island pixels
    bool four_removed;  // second pass: one frame, fewer than island pixels
  } cases[] = {{5, true, true}, {4, true, false}, {3, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("island removal " + std::to_string(c.island));
    IslandMap m;
    RemoveIslands(m.depth.data(), IslandMap::kSide, IslandMap::kSide, 8, c.island);
    EXPECT_EQ(m.at(12, 10), c.ten_removed ? kEdfInvalidDepth : Depth(6, 40));
    EXPECT_EQ(m.at(14, 11), c.ten_removed ? kEdfInvalidDepth : Depth(6, 40));
    EXPECT_EQ(m.at(26, 26), c.four_removed ? kEdfInvalidDepth : Depth(3));
    EXPECT_EQ(m.at(0, 0), Depth(2));
    EXPECT_EQ(m.at(9, 10), Depth(2));
    EdfInlineRunner runner;
    FillDepthMap(m.depth.data(), IslandMap::kSide, IslandMap::kSide, 8, runner);
    EXPECT_EQ(m.at(12, 10), c.ten_removed ? Depth(2) : Depth(6, 40)) << "refilled from frame 2 around it";
    EXPECT_EQ(m.at(26, 26), c.four_removed ? Depth(2) : Depth(3));
  }
}

TEST(EdfDepthMap, WithoutAnyLabelTheFillGivesFrameZeroEverywhere) {
  std::vector<uint32_t> depth(96 * 80, kEdfInvalidDepth);
  EdfInlineRunner runner;
  FillDepthMap(depth.data(), 96, 80, 5, runner);
  EXPECT_EQ(std::count(depth.begin(), depth.end(), Depth(0)), std::ptrdiff_t(depth.size()));
  const std::vector<uint32_t> f0 = TextureWords(96, 80, 1), f1 = TextureWords(96, 80, 2);
  const uint32_t* frames[] = {f0.data(), f1.data()};
  std::vector<uint32_t> out(depth.size());
  BlendByDepth(depth.data(), frames, 2, depth.size(), out.data());
  EXPECT_EQ(out, f0);
}

TEST(EdfDepthMap, EachPixelBlendsTheTwoFramesAroundItsDepth) {
  const uint32_t a = 0x00C86420, b = 0x0010F0FF, last = 0x00123456;
  const uint32_t f0[] = {a}, f1[] = {b}, f2[] = {last};
  const uint32_t* frames[] = {f0, f1, f2};
  const struct {
    const char* name;
    uint32_t depth;
    uint32_t expected;
  } cases[] = {
      {"on frame 0", Depth(0), a},
      {"a fraction 255 past frame 0 is frame 1", Depth(0, 255), b},
      {"halfway", Depth(0, 128),
       uint32_t((0x10 * 128 + 0xC8 * 127) / 255) << 16 | uint32_t((0xF0 * 128 + 0x64 * 127) / 255) << 8 |
           uint32_t((0xFF * 128 + 0x20 * 127) / 255)},
      {"the last frame, unblended", Depth(2, 200), last},
      {"invalid", kEdfInvalidDepth, 0},
  };
  for (const auto& c : cases) {
    uint32_t out = 0xFFFFFFFF;
    BlendByDepth(&c.depth, frames, 3, 1, &out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(EdfDepthMap, TheContrastStretchTakesItsBlackPointFromTheFirstFullBin) {
  // 2000 pixels: e = 2000 / 1000 + 10 = 12. Mostly black; bins 100 and 200 sparse.
  std::vector<uint32_t> pixels(2000, 0);
  pixels[0] = 0x00C8C8C8;  // 200 in every channel
  pixels[1] = 0x00646464;  // 100
  const EdfStretch s = EdfContrastStretch(pixels.data(), pixels.size(), 1);
  EXPECT_DOUBLE_EQ(s.black, 0.5);
  EXPECT_DOUBLE_EQ(s.scale, 255.0 / (200 - 1.0 - 0.5));
  StretchContrast(pixels.data(), pixels.size(), 1);
  EXPECT_EQ(pixels[0], 0x00FFFFFFu);  // (200 - 0.5) x 1.28 clamps to 255
  EXPECT_EQ(pixels[1] & 0xFF, uint32_t((100 - 0.5) * (255.0 / 198.5)));
  EXPECT_EQ(pixels[2], 0u);
  // A full bin at 20 and contrast 9: the black point is the contrast itself.
  std::vector<uint32_t> grey(2000, 0x00141414);
  EXPECT_DOUBLE_EQ(EdfContrastStretch(grey.data(), grey.size(), 9).black, 9.0);
}

// A depth-map job on the stacker up to its fusion, the FFT plans made for exact runs.
struct DepthMapJob : StackerFixture {
  DepthMapJob(const std::vector<Rows>& frames, int32_t width, int32_t height) : StackerFixture(true) {
    edf_set_depth_map_plans_estimate(true);
    loaded = Load(frames, width, height) && stacker.PreparePyramid();
    for (int32_t i = 0; loaded && i < int32_t(frames.size()); ++i) loaded = EdfStackFrameSelect(stacker, i);
    edf_set_depth_map_plans_estimate(false);
  }
  bool Fuse(const EdfOptions& options) { return EdfFuseDepthMap(stacker, options); }
  bool loaded = false;
};

TEST(EdfDepthMap, WhenEveryStrongCoefficientIsFrameOnesTheOutputIsFrameOneSharpenedAndStretched) {
  const std::vector<Rows> frames = {Flat(100, 100, 90, 120, 60), Texture(100, 100, 4), Flat(100, 100, 30, 200, 140)};
  DepthMapJob job(frames, 100, 100);
  ASSERT_TRUE(job.loaded);
  const EdfOptions options{{3, 5, 250, 750, 5, 10}};
  ASSERT_TRUE(job.Fuse(options));
  const std::vector<uint32_t> depth = job.Words(kEdfSlotDepthMap);
  size_t not_frame_one = 0;
  for (const uint32_t d : depth) not_frame_one += (d & kValid) && ((d & 0xFFFF) + 128) >> 8 == 1 ? 0 : 1;
  EXPECT_EQ(not_frame_one, 0u);
  // Frame 1's slot through the same sharpening and stretch.
  const int32_t w = job.stacker.padded_width(), h = job.stacker.padded_height();
  std::vector<uint32_t> expected(size_t(w) * size_t(h));
  {
    EdfSlotHold hold(job.stacker);
    float* planes[3] = {hold.Get<float>(kEdfSlotFftPlanes), hold.Get<float>(kEdfSlotFftPlanes + 1),
                        hold.Get<float>(kEdfSlotFftPlanes + 2)};
    SharpenColour(job.stacker.fft, hold.Get<uint32_t>(1), w, h, 750, planes, hold.Get<float>(kEdfSlotFftWindow),
                  expected.data());
  }
  StretchContrast(expected.data(), expected.size(), 5);
  // The fill and the low-pass leave the depth a few 256ths short of frame 1 (at most
  // 9 within the picture), so the blend takes that share of frame 0: a few levels.
  const std::vector<uint32_t> output = job.Words(kEdfSlotOutput);
  const int32_t m = job.stacker.margin();
  int32_t worst = 0;
  int64_t total = 0;
  for (int32_t y = m; y < m + 100; ++y) {
    for (int32_t x = m; x < m + 100; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      EXPECT_GE(depth[i] & 0xFFFF, 256u - 9u) << x << ", " << y;
      for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t d = std::abs(int32_t(output[i] >> shift & 0xFF) - int32_t(expected[i] >> shift & 0xFF));
        worst = std::max(worst, d);
        total += d;
      }
    }
  }
  EXPECT_LE(worst, 4);
  EXPECT_LT(double(total) / (3 * 100 * 100), 0.5);
}

TEST(EdfDepthMap, ACancelledFusionStopsBetweenItsStagesWithoutAFailureOfItsOwn) {
  DepthMapJob job({Texture(100, 100, 1), Texture(100, 100, 2)}, 100, 100);
  ASSERT_TRUE(job.loaded);
  const std::vector<uint32_t> before = job.Words(kEdfSlotOutput);
  job.running.store(0);
  EXPECT_TRUE(job.Fuse(EdfOptions{{3, 5, 250, 750, 5, 10}}));
  EXPECT_EQ(job.Words(kEdfSlotOutput), before) << "the blend never ran";
  EXPECT_EQ(job.log.Finals(), 0);
}

}  // namespace
