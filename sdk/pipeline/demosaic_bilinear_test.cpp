#include "pipeline/demosaic_bilinear.h"

#include <gtest/gtest.h>

#include "pipeline/bayer_border.h"
#include "pipeline/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

TEST(DemosaicBilinear, FiveByFiveOverwritesTheBandInsideItsBlock) {
  TestFrame f;
  f.width = f.height = 5;
  f.bayer_index = 1;  // R G / G B
  f.upside_down = true;
  std::mt19937 rng(11);
  f.Randomise(rng, 255);
  std::vector<uint8_t> border = f.out;
  FillBayerBorder(f.Args<uint8_t>(border));
  DemosaicBilinear(f.Args<uint8_t>(f.out));
  const auto P = [&](int x, int y) { return f.raw[y * 5 + x]; };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      if (x >= 2 && x <= 3 && y >= 2 && y <= 3) continue;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(f.At(f.out, x, y, k), f.At(border, x, y, k));
    }
  // (3, 2) is green in a red row: green with its upper-left, red left/right, blue up/down.
  EXPECT_EQ(f.At(f.out, 3, 2, 1), (P(3, 2) + P(2, 1)) >> 1);
  EXPECT_EQ(f.At(f.out, 3, 2, 2), (P(2, 2) + P(4, 2)) >> 1);
  EXPECT_EQ(f.At(f.out, 3, 2, 0), (P(3, 1) + P(3, 3)) >> 1);
  // (3, 3) is blue.
  EXPECT_EQ(f.At(f.out, 3, 3, 0), P(3, 3));
  EXPECT_EQ(f.At(f.out, 3, 3, 1), (P(2, 3) + P(4, 3) + P(3, 2) + P(3, 4)) >> 2);
  EXPECT_EQ(f.At(f.out, 3, 3, 2), (P(2, 2) + P(4, 2) + P(2, 4) + P(4, 4)) >> 2);
}

TEST(DemosaicBilinear, InnerGreenIsTheMeanWithItsUpperLeftNeighbour) {
  TestFrame f;
  f.width = f.height = 6;
  f.bayer_index = 0;  // G R / B G: (2, 2) is green
  f.upside_down = false;
  f.raw.assign(36, 50);
  f.raw[2 * 6 + 2] = 4;
  f.raw[1 * 6 + 1] = 199;
  f.Sync();
  f.FillOut(0);
  DemosaicBilinear(f.Args<uint8_t>(f.out));
  EXPECT_EQ(f.At(f.out, 2, 2, 1), 101u);
  // Bottom-up output: image row 2 of a 6-row frame is buffer row 3.
  EXPECT_EQ(f.out[3 * f.StrideBytes() + 2 * 3 + 1], 101);
}

}  // namespace
}  // namespace ostrel
