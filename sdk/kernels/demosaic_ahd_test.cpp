#include "kernels/demosaic_ahd.h"

#include <gtest/gtest.h>

#include "kernels/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

TEST(RgbToYcc, BlackGivesTheScaledStudioOffsets) {
  struct Case {
    uint8_t bits;
    uint16_t s;
  };
  for (const Case& c : {Case{8, 1}, Case{10, 4}, Case{12, 16}, Case{16, 257}}) {
    uint16_t y, cb, cr;
    RgbToYcc16(0, 0, 0, y, cb, cr, c.bits);
    EXPECT_EQ(y, 16 * c.s);
    EXPECT_EQ(cb, 128 * c.s);
    EXPECT_EQ(cr, 128 * c.s);
  }
  uint8_t y, cb, cr;
  RgbToYcc(0, 0, 0, y, cb, cr, 8);
  EXPECT_EQ(y, 16);
  EXPECT_EQ(cb, 128);
  // Pure blue: Cb above and Cr below the offset; the argument order is R, G, B.
  RgbToYcc(0, 0, 255, y, cb, cr, 8);
  EXPECT_GT(cb, 200);
  EXPECT_LT(cr, 128);
  EXPECT_LT(y, 50);
}

TestFrame Random(int w, int h, uint32_t seed) {
  TestFrame f;
  f.width = w;
  f.height = h;
  f.bayer_index = int(seed % 4);
  f.upside_down = seed % 2 == 0;
  std::mt19937 rng(seed);
  f.Randomise(rng, 255);
  return f;
}

TEST(DemosaicAhd, DirectionalGreensHalveEachSampleSeparately) {
  TestFrame f;
  f.width = f.height = 7;
  f.bayer_index = 1;
  f.upside_down = true;
  f.raw.assign(49, 101);
  f.Sync();
  f.FillOut(0);
  AhdWorkBuffers8 work;
  DemosaicAhd(f.Args<uint8_t>(f.out), true, work);
  // Red (2, 2) and blue (3, 3): 50 + 50 + 50 - 25 - 25.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{3, 3}}) {
    EXPECT_EQ(work.horz[3 * (y * 7 + x) + 1], 100);
    EXPECT_EQ(work.vert[3 * (y * 7 + x) + 1], 100);
  }
}

// The candidates' border band and their Y'CbCr are rebuilt from each frame: buffers that
// held a larger, different frame give the same image as fresh ones.
TEST(DemosaicAhd, ReusedBuffersGiveTheSameImageAsFreshOnes) {
  for (int w : {5, 8, 9}) {
    AhdWorkBuffers8 used;
    TestFrame big = Random(40, 30, 99);
    DemosaicAhd(big.Args<uint8_t>(big.out), true, used);
    const uint8_t* before = used.horz.get();
    TestFrame f = Random(w, 7, uint32_t(w));
    std::vector<uint8_t> fresh_out = f.out;
    AhdWorkBuffers8 fresh;
    DemosaicAhd(f.Args<uint8_t>(fresh_out), false, fresh);
    DemosaicAhd(f.Args<uint8_t>(f.out), false, used);
    EXPECT_EQ(f.out, fresh_out) << w;
    EXPECT_EQ(used.horz.get(), before) << "a smaller frame must not reallocate";
  }
}

TEST(DemosaicAhd, AllocatesForTheLargestFrameOnceAndGrowsBeyondIt) {
  AhdWorkBuffers16 work;
  work.SetLargestFrame(32, 16);
  EXPECT_EQ(work.CapacityPixels(), 0u);  // nothing before the first frame
  TestFrame f;
  f.width = 8;
  f.height = 8;
  f.wide = true;
  f.bit_depth = 12;
  std::mt19937 rng(5);
  f.Randomise(rng, 4095);
  DemosaicAhd16(f.Args<uint16_t>(f.out), true, work);
  EXPECT_EQ(work.CapacityPixels(), 32u * 16u);
  // A frame larger than announced still works: the set grows.
  TestFrame g = f;
  g.width = 40;
  g.height = 20;
  g.Randomise(rng, 4095);
  std::vector<uint8_t> expected = g.out;
  uint8_t table[16];
  demosaic_reference::RefDemosaic(3, g.Ref(table), expected);
  DemosaicAhd16(g.Args<uint16_t>(g.out), true, work);
  EXPECT_EQ(work.CapacityPixels(), 40u * 20u);
  EXPECT_EQ(g.out, expected);
}

}  // namespace
}  // namespace ostrel
