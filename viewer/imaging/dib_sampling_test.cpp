/*
 * Checks pixel-level reading and moving of pictures: the exact quarter turns, the cubic weight,
 * the scaled sampler and the palette search. Small pictures with known values go in, and the
 * results are read back as indexes or bytes by stored row, where row 0 is the bottom one. The
 * sampler writes a single destination pixel per call, so each expectation isolates one position.
 * Its last argument selects the method, 1 for bilinear and 2 for bicubic.
 */
#include "imaging/dib_sampling.h"

#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

TEST(DibQuarterTurns, MoveEveryPixelExactly) {
  struct Case {
    int (*turn)(Dib&);
    std::vector<uint8_t> pixels;
    size_t width;
  };
  // Expected pixels are listed by stored row. A 90 degree turn makes the last column (3, 6) the
  // first stored row, while 270 degrees starts with the first column read from the upper row down
  // (4, 1).
  const Case cases[] = {{DibRotate90, {3, 6, 2, 5, 1, 4}, 2},
                        {DibRotate180, {6, 5, 4, 3, 2, 1}, 3},
                        {DibRotate270, {4, 1, 5, 2, 6, 3}, 2}};
  for (const Case& c : cases) {
    Dib dib = Grey8({{1, 2, 3}, {4, 5, 6}});
    ASSERT_EQ(c.turn(dib), 1);
    EXPECT_EQ(dib.width(), c.width);
    EXPECT_EQ(Pixels(dib), c.pixels);
    EXPECT_EQ(DibColours(dib)[200].rgbRed, 200);
  }
}

TEST(DibQuarterTurns, OneBitImagesTurnBitByBit) {
  Dib dib = Blank(3, 2, 1);
  SetIndex(dib, 0, 0, 1);  // bottom left
  SetIndex(dib, 2, 0, 1);
  ASSERT_EQ(DibRotate180(dib), 1);
  EXPECT_EQ(Index(dib, 0, 1), 1u);
  EXPECT_EQ(Index(dib, 2, 1), 1u);
  EXPECT_EQ(Index(dib, 1, 1), 0u);
  EXPECT_EQ(Index(dib, 0, 0), 0u);
  Dib twentyFour = Blank(2, 3, 24);
  // The pixel in the last column of stored row 0 lands at (0, 0), and its third byte must travel
  // with it.
  SetByte(twentyFour, 1, 0, 2, 99);
  ASSERT_EQ(DibRotate90(twentyFour), 1);
  EXPECT_EQ(Byte(twentyFour, 0, 0, 2), 99);
}

TEST(DibQuarterTurns, RefuseOtherForms) {
  for (auto turn : {DibRotate90, DibRotate180, DibRotate270}) {
    Dib dib = Blank(3, 2, 32);
    Noise(dib, 2);
    const std::vector<uint8_t> before = Pixels(dib);
    EXPECT_EQ(turn(dib), 0);
    EXPECT_EQ(Pixels(dib), before);
    Dib none;
    EXPECT_EQ(turn(none), 0);
  }
}

TEST(CubicWeight, IsTheConvolutionKernelWithParameterMinusOne) {
  // For distances up to 1 the weight is 1 - 2x² + x³, so 0.5 gives 0.625. From 1 to 2 it is 4 - 8x
  // + 5x² - x³, so 1.5 gives -0.125.
  const std::pair<float, double> cases[] = {{0.0f, 1.0}, {0.5f, 0.625}, {1.0f, 0.0}, {1.5f, -0.125}, {2.0f, 0.0},
                                            {-0.5f, 0.625}, {2.5f, 0.0}};
  for (const auto& [x, w] : cases) EXPECT_DOUBLE_EQ(CubicWeight(x), w) << x;
}

TEST(DibSampleScaled, BilinearAtTheLastColumnTakesTheBlockOneEarlier) {
  const Dib src = Grey8({{10, 20, 30}, {40, 50, 60}});
  const DibPalette palette = DibCreatePalette(src);
  Dib dst = Grey8({{0}});
  struct Case {
    float x, y;
    uint8_t expected;
  };
  // Integer positions give the pixel itself except at the last column or row.
  for (const Case& c : {Case{0, 0, 10}, Case{1, 0, 20}, Case{2, 0, 20}, Case{0, 1, 10}, Case{1.5f, 0, 25}}) {
    // Height comes before width here (2, 3). At x = 2 the block starts at column 1 with fraction
    // 0, hence 20 and not 30.
    DibSampleScaled(c.x, c.y, int(c.x), int(c.y), 0, 0, DibGetBits(src), 2, 3, DibStride(src), DibGetBits(dst), 1, 1,
                    DibStride(dst), palette, src, 1);
    EXPECT_EQ(Byte(dst, 0, 0), c.expected) << c.x << "," << c.y;
  }
}

TEST(DibSampleScaled, BicubicOnAFlatPictureKeepsItsValue) {
  const Dib src = Rgb24Filled(4, 4, 50, 60, 70);
  Dib dst = Blank(1, 1, 24);
  // The kernel reaches rows 1 to 4 around y = 2.5, and row 4 lies outside, so the edge must not
  // darken the result.
  DibSampleScaled(1.25f, 2.5f, 1, 2, 0, 0, DibGetBits(src), 4, 4, DibStride(src), DibGetBits(dst), 1, 1,
                  DibStride(dst), DibCreatePalette(src), src, 2);
  EXPECT_EQ(Byte(dst, 0, 0, 0), 50);
  EXPECT_EQ(Byte(dst, 0, 0, 2), 70);
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

TEST(DibPalette, NearestEntryBySquaredDistanceLowestIndexOnTies) {
  Dib dib = fixtures::Blank(1, 1, 4);
  fixtures::SetColour(dib, 0, 0, 0, 0);
  fixtures::SetColour(dib, 3, 10, 10, 10);    // blue, green, red
  fixtures::SetColour(dib, 5, 0, 0, 20);
  fixtures::SetColour(dib, 9, 10, 10, 10);    // same as 3
  const DibPalette palette = DibCreatePalette(dib);
  ASSERT_EQ(palette.count, 16);
  EXPECT_EQ(palette.colours[5].red, 20);
  struct Case {
    int r, g, b;
    unsigned index;
  };
  // (15, 5, 5) is also a tie, at distance 75 from entries 3 and 5. (3, 3, 3) is 27 from black and
  // 147 from entry 3.
  for (const Case& c : {Case{10, 10, 10, 3}, Case{9, 9, 9, 3}, Case{20, 0, 0, 5}, Case{3, 3, 3, 0},
                        Case{15, 5, 5, 3}}) {
    EXPECT_EQ(DibNearestPaletteIndex(palette, c.r, c.g, c.b), c.index) << c.r << "," << c.g << "," << c.b;
  }
  // (10, 0, 0) lies at squared distance 100 from entries 0 and 5: the lower index wins.
  EXPECT_EQ(DibNearestPaletteIndex(palette, 10, 0, 0), 0u);
  EXPECT_EQ(DibCreatePalette(fixtures::Blank(2, 2, 24)).count, 0);
}

TEST(DibSampleScaled, OnePixelHighPicturesUseTheirSingleRow) {
  const Dib src = fixtures::Grey8({{10, 20, 30}});
  Dib dst = fixtures::Grey8({{0}});
  // Row 0 is also the last row here, so stepping one row back would leave the picture.
  for (float y : {0.0f, 0.5f}) {
    DibSampleScaled(1.0f, y, 1, 0, 0, 0, DibGetBits(src), 1, 3, DibStride(src), DibGetBits(dst), 1, 1,
                    DibStride(dst), DibCreatePalette(src), src, 1);
    EXPECT_EQ(fixtures::Byte(dst, 0, 0), 20) << y;
  }
}

}  // namespace
}  // namespace kestrix
