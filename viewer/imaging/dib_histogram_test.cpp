/*
 * Checks the histogram, stretch, threshold and binarization functions on pictures whose bounds can
 * be worked out by hand. The fixtures build a picture and set single bytes, indices or table
 * entries; the tests then call a function and read back pixels, entries or bounds. Many expected
 * values rest on truncation, both of the tail counts and of the stretch, so a change of rounding
 * in either would break them.
 */
#include "imaging/dib_histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

TEST(DibHistogram, CountsAChannelOrGreyAndKindFourTurnsTheImageGrey) {
  Dib dib = Rgb24Filled(4, 2, 10, 20, 250);
  // One pixel loses its red, so the red bins hold 7 at 250 and 1 at 0 while green and blue stay
  // whole.
  SetByte(dib, 0, 0, 2, 0);
  int hist[256];
  struct Case {
    int kind, level, count;
  };
  for (const Case& c : {Case{1, 250, 7}, Case{1, 0, 1}, Case{2, 20, 8}, Case{3, 10, 8}}) {
    ASSERT_TRUE(DibHistogram(dib, hist, c.kind));
    EXPECT_EQ(hist[c.level], c.count) << "kind " << c.kind;
    EXPECT_EQ(std::accumulate(hist, hist + 256, 0), 8);
  }
  // Kind 4 comes last because it rewrites the picture that the channel counts read.
  ASSERT_TRUE(DibHistogram(dib, hist, 4));
  // (30 x 250 + 59 x 20 + 11 x 10) / 100 = 87.9, cut to 87.
  EXPECT_EQ(hist[87], 7);
  EXPECT_EQ(hist[12], 1);  // (59 x 20 + 11 x 10) / 100
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(Byte(dib, x, 1, 0), 87);
    EXPECT_EQ(Byte(dib, x, 1, 2), 87);
  }
  EXPECT_EQ(Byte(dib, 0, 0, 1), 12);
}

TEST(DibHistogram, PaletteImagesCountThroughTheirEntries) {
  Dib dib = Blank(3, 1, 4);
  SetColour(dib, 2, 0, 0, 100);
  SetColour(dib, 5, 0, 0, 200);
  SetColour(dib, 9, 50, 60, 70);  // used by no pixel
  SetIndex(dib, 0, 0, 2);
  SetIndex(dib, 1, 0, 5);
  SetIndex(dib, 2, 0, 5);
  int hist[256];
  ASSERT_TRUE(DibHistogram(dib, hist, 1));
  EXPECT_EQ(hist[100], 1);
  EXPECT_EQ(hist[200], 2);
  ASSERT_TRUE(DibHistogram(dib, hist, 4));
  EXPECT_EQ(DibColours(dib)[5].rgbBlue, 60);
  EXPECT_EQ(DibColours(dib)[9].rgbRed, 70);  // unused entries keep their colour
  // Both pixels share entry 5, which turns grey at the first one: 30 x 200 / 100 = 60. The second
  // must still count as 60.
  EXPECT_EQ(hist[60], 2);
}

TEST(DibHistogram, RefusesOtherFormsAndNullArguments) {
  int hist[256];
  Dib wide = Blank(2, 2, 32);
  EXPECT_FALSE(DibHistogram(wide, hist, 1));
  Dib dib = Blank(2, 2, 24);
  EXPECT_FALSE(DibHistogram(dib, nullptr, 1));
  // An unknown kind clears the bins and succeeds, except for the 1-bit picture below.
  EXPECT_TRUE(DibHistogram(dib, hist, 7));
  EXPECT_EQ(std::accumulate(hist, hist + 256, 0), 0);
  Dib bits = Blank(2, 2, 1);
  EXPECT_FALSE(DibHistogram(bits, hist, 7));
}

TEST(DibAutoContrast, FindsTheChannelBoundsAndStretches) {
  Dib dib = Rgb24Filled(10, 10, 10, 20, 30);
  ASSERT_TRUE(DibAutoContrast(dib, 0.005, 0.995));
  EXPECT_EQ(Byte(dib, 5, 5, 0), 0);
  // The tails of 100 pixels are 0 and 99, giving lows 10, 20, 30 and highs 9, 19, 29. The common
  // bounds are 10 and 29, so green becomes 10 x 255 / 19 = 134.
  EXPECT_EQ(Byte(dib, 5, 5, 1), 134);
  EXPECT_EQ(Byte(dib, 5, 5, 2), 255);
}

TEST(DibAutoContrast, CoincidingBoundsChangeNothing) {
  Dib dib = Rgb24Filled(10, 10, 0, 0, 1);
  // All channels: low 0 (blue and green start at 0) ... the largest high is 0.
  const std::vector<uint8_t> before = Pixels(dib);
  EXPECT_FALSE(DibAutoContrast(dib, 0.005, 0.995));
  EXPECT_EQ(Pixels(dib), before);
  Dib deep = Blank(4, 4, 36);
  EXPECT_FALSE(DibAutoContrast(deep, 0.005, 0.995));
}

TEST(DibAutoContrast, PaletteImagesKeepTheirTableAndTakeTheNearestEntry) {
  Dib dib = Blank(4, 1, 8);
  GreyRamp(dib);
  const uint8_t values[] = {50, 100, 150, 200};
  for (int x = 0; x < 4; ++x) SetIndex(dib, x, 0, values[x]);
  ASSERT_TRUE(DibAutoContrast(dib, 0.0, 1.0));
  // Bounds 50 and 199 (the highest level whose count stays strictly below 4):
  // 50 -> 0, 100 -> 85, 150 -> 171, 200 -> 255, each the index of that grey.
  EXPECT_EQ(Index(dib, 0, 0), 0u);
  EXPECT_EQ(Index(dib, 1, 0), 85u);
  EXPECT_EQ(Index(dib, 2, 0), 171u);
  EXPECT_EQ(Index(dib, 3, 0), 255u);
  EXPECT_EQ(DibColours(dib)[100].rgbRed, 100);
}

TEST(DibAutoLevel, UsesTheTailCountsOfAMillionPixels) {
  // Blue levels: 5000 x 10, 1 x 20, many x 100, 1 x 150, 1 x 200, 4999 x 250. With
  // L = 5000 the low bound is 20 (not 10); with H = 995000 the high bound is 199.
  Dib dib = Blank(1000, 1000, 24);
  uint8_t* bits = DibGetBits(dib);
  for (size_t i = 0; i < 1000000; ++i) {
    const uint8_t v = i < 5000 ? 10 : i == 5000 ? 20 : i < 994999 ? 100 : i == 994999 ? 150 : i == 995000 ? 200 : 250;
    bits[3 * i] = v;
    bits[3 * i + 1] = 128;
    // A ramp: levels 0 to 63 occur 3907 times and the rest 3906. Level 1 brings the sum to 7814,
    // above 5000; level 253 brings it to 992188, still within 995000, which level 254 passes.
    bits[3 * i + 2] = uint8_t(i % 256);
  }
  // 24-bit pictures are stretched in place, so the pointer taken above stays good.
  ASSERT_TRUE(DibAutoLevel(dib, 0.005, 0.995));
  EXPECT_EQ(bits[0], 0);                 // 10 lies below the low bound
  EXPECT_EQ(bits[3 * 5000], 0);          // 20 is the low bound
  EXPECT_EQ(bits[3 * 6000], 80 * 255 / 179);
  EXPECT_EQ(bits[3 * 994999], 130 * 255 / 179);
  EXPECT_EQ(bits[3 * 995000], 255);
  EXPECT_EQ(bits[1], 255);               // green: one level 128 lies above its high bound 127
  EXPECT_EQ(bits[2 + 3 * 200], (200 - 1) * 255 / (253 - 1));  // red: bounds 1 and 253 of a ramp
}

TEST(DibAutoLevel, CoincidingChannelBoundsSplitTheValues) {
  // Two entries: L = 0 and H = 1; green and red have low 50 and high 50.
  Dib dib = Blank(2, 1, 1);
  SetColour(dib, 0, 50, 50, 50);
  SetColour(dib, 1, 200, 51, 51);
  ASSERT_TRUE(DibAutoLevel(dib, 0.005, 0.995));
  const RGBQUAD* e = DibColours(dib);
  // Green has both bounds at 50: the bound itself goes to 0 and 51, just above it, to 255.
  EXPECT_EQ(e[0].rgbGreen, 0);
  EXPECT_EQ(e[1].rgbGreen, 255);
  EXPECT_EQ(e[0].rgbBlue, 0);    // blue: bounds 50 and 199
  EXPECT_EQ(e[1].rgbBlue, 255);
}

TEST(DibAutoRangeBounds, CountsTheEntriesOfPaletteImages) {
  // The fill changes which entry the pixels use but not the entries, so all three give the same
  // bounds.
  for (int fill : {0, 128, 255}) {
    Dib dib = Grey8Filled(7, 3, uint8_t(fill));
    int low = -1, high = -1;
    ASSERT_TRUE(DibAutoRangeBounds(dib, &low, &high));
    // 256 entries give tails of 1 (from 1.28) and 254 (from 254.72). The sum first exceeds 1 at
    // level 1 and is last within 254 at level 253.
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 253);
    EXPECT_EQ(DibColours(dib)[1].rgbGreen, 0);
    EXPECT_EQ(DibColours(dib)[127].rgbGreen, 126 * 255 / 252);
    EXPECT_EQ(DibColours(dib)[254].rgbGreen, 255);
  }
}

TEST(DibAutoRangeBounds, CoincidingBoundsSplitTheValues) {
  // Two entries: L = 0 and H = 1, so green and red give low 50 and high 50.
  Dib dib = Blank(2, 1, 1);
  SetColour(dib, 0, 50, 50, 50);
  SetColour(dib, 1, 200, 51, 51);
  int low = 0, high = 0;
  ASSERT_TRUE(DibAutoRangeBounds(dib, &low, &high));
  EXPECT_EQ(low, 50);
  // Blue alone would give 199; the smallest high of the channels wins.
  EXPECT_EQ(high, 50);
  const RGBQUAD* e = DibColours(dib);
  EXPECT_EQ(e[0].rgbBlue, 0);
  EXPECT_EQ(e[0].rgbRed, 0);
  EXPECT_EQ(e[1].rgbBlue, 255);
  EXPECT_EQ(e[1].rgbGreen, 255);
  Dib wide = Blank(2, 2, 32);
  EXPECT_FALSE(DibAutoRangeBounds(wide, &low, &high));
}

TEST(DibFindThreshold, MedianOfBlackAndWhiteHalves) {
  Dib dib = Rgb24Filled(10, 4, 0, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x)
      for (int c = 0; c < 3; ++c) SetByte(dib, x, y, c, 255);
  // Half of 40 is 20. The sum stays 20 up to level 254 and reaches 40 at 255, so 254 is 0 away
  // from half and 255 is 20 away.
  EXPECT_EQ(DibFindThreshold(dib), 254);
  // One level: half (4) lies nearer the count below it (0) than its own (9).
  EXPECT_EQ(DibFindThreshold(Grey8Filled(3, 3, 90)), 89);
  EXPECT_EQ(DibFindThreshold(Blank(3, 3, 36)), 0);
}

TEST(DibToBinary, TieRulesOnBothSidesOf128) {
  struct Case {
    int bits;
    uint8_t grey;
    int threshold;
    unsigned white;
  };
  const Case cases[] = {{24, 100, 100, 0}, {24, 128, 128, 0}, {24, 129, 129, 1}, {24, 130, 129, 1}, {24, 128, 129, 0},
                        {8, 128, 128, 0},  {8, 200, 200, 1},  {4, 200, 200, 1}};
  for (const Case& c : cases) {
    Dib dib = c.bits == 24 ? Rgb24Filled(3, 2, c.grey, c.grey, c.grey) : Blank(3, 2, c.bits);
    if (c.bits != 24) {
      SetColour(dib, 1, c.grey, c.grey, c.grey);
      for (int x = 0; x < 3; ++x) SetIndex(dib, x, 1, 1);
    }
    ASSERT_TRUE(DibToBinary(dib, c.threshold));
    ASSERT_EQ(dib.bitCount(), 1);
    EXPECT_EQ(dib.header().biClrUsed, 2u);
    EXPECT_EQ(DibColours(dib)[1].rgbRed, 255);
    // Index 1 is white in the result's table, so the index doubles as the answer.
    EXPECT_EQ(Index(dib, 2, 1), c.white) << c.bits << " bits, grey " << int(c.grey) << " at " << c.threshold;
  }
}

TEST(DibToBinary, OneBitSourcesKeepPixelsAndRecolourTheirEntries) {
  struct Case {
    uint8_t grey;
    int threshold;
    bool white;
  };
  for (const Case& c : {Case{128, 128, true}, Case{127, 127, false}, Case{150, 100, true}, Case{50, 100, false}}) {
    Dib dib = Blank(9, 1, 1);
    SetColour(dib, 0, c.grey, c.grey, c.grey);
    SetColour(dib, 1, 255, 255, 255);
    // Pixel 8 lies in the row's second byte, so the copy is checked past the first.
    SetIndex(dib, 8, 0, 1);
    ASSERT_TRUE(DibToBinary(dib, c.threshold));
    EXPECT_EQ(DibColours(dib)[0].rgbGreen, c.white ? 255 : 0) << int(c.grey) << " at " << c.threshold;
    EXPECT_EQ(Index(dib, 8, 0), 1u);
    EXPECT_EQ(Index(dib, 7, 0), 0u);
  }
  Dib none;
  EXPECT_FALSE(DibToBinary(none, 5));
}

}  // namespace
}  // namespace kestrix
