#include "kernels/bayer_border.h"

#include <gtest/gtest.h>

#include "kernels/demosaic_bilinear.h"
#include "kernels/demosaic_test_support.h"

namespace ostrel {
namespace {

using demosaic_test::TestFrame;

TestFrame Frame(int w, int h, int index, bool wide, int bits) {
  TestFrame f;
  f.width = w;
  f.height = h;
  f.bayer_index = index;
  f.wide = wide;
  f.bit_depth = bits;
  f.upside_down = true;
  return f;
}

TEST(FillBayerBorder, FillsEveryPixelOfAFourByFourFrame) {
  TestFrame f = Frame(4, 4, 1, false, 8);  // R G / G B
  std::mt19937 rng(7);
  f.Randomise(rng, 255);
  f.FillOut(0xEE);
  const auto before = f.out;
  FillBayerBorder(f.Args<uint8_t>(f.out));
  // Corner (0, 0) is red: green is the mean of (1, 0) and (0, 1), blue is (1, 1).
  const auto P = [&](int x, int y) { return f.raw[y * 4 + x]; };
  EXPECT_EQ(f.At(f.out, 0, 0, 2), P(0, 0));
  EXPECT_EQ(f.At(f.out, 0, 0, 1), (P(1, 0) + P(0, 1)) / 2);
  EXPECT_EQ(f.At(f.out, 0, 0, 0), P(1, 1));
  // Every colour sample written; the bilinear kernel adds nothing at this size.
  std::vector<uint8_t> bilinear = before;
  DemosaicBilinear(f.Args<uint8_t>(bilinear));
  EXPECT_EQ(bilinear, f.out);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int own = ArrangementFor(true)[4 + 2 * (x & 1) + (y & 1)];
      EXPECT_EQ(f.At(f.out, x, y, own), P(x, y));
    }
}

TEST(FillBayerBorder, LimitsMeansToTheBitDepth) {
  // 10-bit frame whose samples exceed 1023: the means become 1023, own samples stay.
  TestFrame f = Frame(6, 6, 2, true, 10);
  f.raw.assign(36, 2000);
  f.raw[0] = 100;
  f.Sync();
  f.FillOut(0);
  FillBayerBorder16(f.Args<uint16_t>(f.out));
  EXPECT_EQ(f.At(f.out, 0, 0, 0), 100u);      // B own sample, BGR order
  EXPECT_EQ(f.At(f.out, 0, 0, 1), 1023u);
  EXPECT_EQ(f.At(f.out, 0, 0, 2), 1023u);
  EXPECT_EQ(f.At(f.out, 1, 0, 1), 2000u);     // green own sample, not limited
  EXPECT_EQ(f.At(f.out, 1, 0, 0), 1023u);     // mean of 100 and 2000 is 1050
}

TEST(FillBayerBorder, LeavesFramesBelowFourPixelsUntouched) {
  for (auto [w, h] : {std::pair{3, 8}, std::pair{8, 3}, std::pair{0, 0}, std::pair{1, 9}}) {
    TestFrame f = Frame(w, h, 0, false, 8);
    std::mt19937 rng(w * 16 + h);
    f.Randomise(rng, 255);
    const auto before = f.out;
    FillBayerBorder(f.Args<uint8_t>(f.out));
    EXPECT_EQ(f.out, before) << w << "x" << h;
  }
}

TEST(FillBayerBorder, RefusesATableThatIsNoBayerPattern) {
  TestFrame f = Frame(6, 6, 0, false, 8);
  std::mt19937 rng(3);
  f.Randomise(rng, 255);
  const auto before = f.out;
  auto args = f.Args<uint8_t>(f.out);
  const uint8_t all_green[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  args.arrangement = all_green;
  FillBayerBorder(args);
  EXPECT_EQ(f.out, before);
}

}  // namespace
}  // namespace ostrel
