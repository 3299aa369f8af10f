/*
 * Checks the geometry operations on small fixture pictures whose results can be worked out by
 * hand. Refusals are tested by comparing the whole memory block before and after, successes by
 * size, header fields and selected pixels. Fixture rows are in stored order while crop rectangles
 * count from the top, so expected values appear flipped vertically against the rectangle.
 */
#include "imaging/dib_geometry.h"

#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "imaging/dib_sampling.h"

namespace kestrix {
namespace {

using namespace fixtures;

// Covers header, colour table and row padding as well as pixels, so a stray change anywhere in the
// block shows up.
std::vector<uint8_t> Block(const Dib& dib) { return {dib.data(), dib.data() + dib.size()}; }

// Looks for any single byte of 255, not a whole white pixel, so it tells the rotation fill from
// picture content only if the source has no such byte.
bool AnyWhite(const Dib& dib) {
  for (uint8_t v : Pixels(dib))
    if (v == 255) return true;
  return false;
}

TEST(DibRotate, WholeTurnsAndTinyAnglesChangeNothing) {
  // 1080.004 loses three whole turns and leaves about 0.004, which like 0.005 is under the 0.01
  // degree threshold.
  for (float angle : {360.0f, -720.0f, 0.005f, 0.0f, 1080.004f}) {
    Dib dib = Blank(6, 4, 24);
    Noise(dib, 5);
    const auto before = Block(dib);
    EXPECT_FALSE(DibRotate(dib, angle, 0)) << angle;
    EXPECT_EQ(Block(dib), before) << angle;
  }
  Dib none;
  EXPECT_FALSE(DibRotate(none, 45.0f, 0));
}

TEST(DibRotate, FortyFiveDegreesGrowsTheCanvasWithWhiteCorners) {
  for (int mode : {0, 1}) {
    Dib dib = Rgb24Filled(100, 50, 10, 20, 30);
    ASSERT_TRUE(DibRotate(dib, 45.0f, mode));
    EXPECT_EQ(dib.width(), 106u);
    EXPECT_EQ(dib.height(), 106u);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(Byte(dib, 0, 0, c), 255);
      EXPECT_EQ(Byte(dib, 105, 105, c), 255);
    }
    // The centre lies well inside the turned rectangle, so sampling blends equal colours there and
    // must return them unchanged in both modes.
    EXPECT_EQ(Byte(dib, 53, 53, 0), 10);
    EXPECT_EQ(Byte(dib, 53, 53, 2), 30);
  }
}

TEST(DibRotate, NearQuarterTurnsAreExactButNegativeOnesTakeTheGeneralPath) {
  Dib source = Blank(4, 2, 8);
  GreyRamp(source);
  Noise(source, 9);
  // Keeps every index below 200, so a 255 found later can only come from the rotation fill.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) SetByte(source, x, y, 0, uint8_t(Byte(source, x, y) % 200));
  Dib exact = source.clone();
  ASSERT_EQ(DibRotate90(exact), 1);
  Dib near = source.clone();
  // Within 0.01 of a quarter turn the exact routine runs and the mode has no effect.
  ASSERT_TRUE(DibRotate(near, 90.004f, 3));
  EXPECT_EQ(Block(near), Block(exact));
  Dib plus450 = source.clone();
  ASSERT_TRUE(DibRotate(plus450, 450.0f, 0));
  EXPECT_EQ(Block(plus450), Block(exact));

  Dib general = source.clone();
  ASSERT_TRUE(DibRotate(general, -90.0f, 0));
  EXPECT_TRUE(AnyWhite(general));  // the sampler leaves pixels outside the source at the fill
  Dib turned = source.clone();
  ASSERT_EQ(DibRotate270(turned), 1);
  EXPECT_FALSE(AnyWhite(turned));
}

// 45 degrees is stopped by the list of accepted bit counts; 90 degrees takes the quarter-turn
// route, which has to refuse these forms as well.
TEST(DibRotate, RefusesThirtyTwoBitAndDeepImages) {
  for (int bits : {32, 36}) {
    Dib dib = Blank(5, 5, bits);
    const auto before = Block(dib);
    EXPECT_FALSE(DibRotate(dib, 45.0f, 0)) << bits;
    EXPECT_FALSE(DibRotate(dib, 90.0f, 0)) << bits;
    EXPECT_EQ(Block(dib), before);
  }
}

TEST(DibScale, SameOrZeroSizeIsRefused) {
  Dib dib = Blank(5, 4, 24);
  const auto before = Block(dib);
  EXPECT_FALSE(DibScale(dib, 5, 4, 2));
  EXPECT_FALSE(DibScale(dib, 0, 4, 2));
  EXPECT_EQ(Block(dib), before);
  // The new size is valid here, so the refusal comes from the bit count alone.
  Dib wide = Blank(5, 4, 32);
  EXPECT_FALSE(DibScale(wide, 10, 4, 2));
}

TEST(DibScale, TwentyFourBitGoesThroughPixworkAndScalesTheResolution) {
  Dib dib = Rgb24Filled(10, 6, 40, 80, 120);
  dib.header().biXPelsPerMeter = 3779;
  dib.header().biYPelsPerMeter = 1001;
  ASSERT_TRUE(DibScale(dib, 20, 3, 1));
  EXPECT_EQ(dib.width(), 20u);
  EXPECT_EQ(dib.height(), 3u);
  EXPECT_EQ(dib.header().biXPelsPerMeter, 7558);
  EXPECT_EQ(dib.header().biYPelsPerMeter, 501);  // 500.5 rounds away from zero
  EXPECT_EQ(Byte(dib, 19, 2, 1), 80);
  Dib deep = Blank(4, 4, 36);
  // One full-scale sample among zeros is where an interpolating filter could overshoot; 36 bits
  // means 12 per sample, so 4095 is the limit.
  SetSample(deep, 1, 1, 0, 4095);
  ASSERT_TRUE(DibScale(deep, 8, 8, 4));
  EXPECT_EQ(deep.bitCount(), 36);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_LE(Sample(deep, x, y, 0), 4095);
}

TEST(DibScale, PaletteImagesGoThroughTheSamplerAndKeepTheirTable) {
  Dib dib = Blank(3, 2, 4);
  // All sixteen colours differ, so index 7 is the only entry that matches its colour exactly. With
  // every pixel the same, any blend of neighbours must lead back to 7.
  for (unsigned i = 0; i < 16; ++i) SetColour(dib, i, uint8_t(i * 10), uint8_t(i * 5), uint8_t(i));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetIndex(dib, x, y, 7);
  ASSERT_TRUE(DibScale(dib, 7, 5, 2));
  EXPECT_EQ(dib.bitCount(), 4);
  EXPECT_EQ(DibColours(dib)[7].rgbBlue, 70);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(Index(dib, x, y), 7u) << x << "," << y;
}

// With a single column there is no neighbour to the left or right, so the sampler must keep its
// column lookups inside the row.
TEST(DibScale, OnePixelWidePicturesScaleWithoutReadingOutside) {
  for (int mode : {1, 2}) {
    Dib dib = Blank(1, 3, 24);
    for (int y = 0; y < 3; ++y) SetByte(dib, 0, y, 0, uint8_t(100 * y));
    // pixwork takes 24-bit pictures; the sampler's own path is exercised with 8 bits.
    Dib grey = Grey8({{0}, {100}, {200}});
    ASSERT_TRUE(DibScale(dib, 4, 6, mode));
    ASSERT_TRUE(DibScale(grey, 4, 6, mode));
    // The last column of the first stored row still shows the source's first value, although the
    // source has no column beyond 0.
    EXPECT_EQ(Byte(grey, 3, 0), 0);
  }
}

TEST(DibCrop, CutsInclusiveRectanglesFromTheTop) {
  Dib dib = Grey8({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});  // image row 0 is stored row 2
  Dib one = dib.clone();
  // Equal edges select one pixel. The top image row is the last stored one, {7, 8, 9}, so column 1
  // holds 8.
  ASSERT_TRUE(DibCrop(one, RECT{1, 0, 1, 0}));
  EXPECT_EQ(one.width(), 1u);
  EXPECT_EQ(one.height(), 1u);
  EXPECT_EQ(Byte(one, 0, 0), 8);
  // Image rows 1 and 2 are stored rows 1 and 0, and the result keeps stored order: 2, 3 before 5,
  // 6.
  ASSERT_TRUE(DibCrop(dib, RECT{1, 1, 2, 2}));
  EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{2, 3, 5, 6}));
}

TEST(DibCrop, DeepAndPackedFormsKeepTheirPixels) {
  Dib deep = Blank(5, 2, 36);
  for (int x = 0; x < 5; ++x)
    for (int c = 0; c < 3; ++c) SetSample(deep, x, 1, c, uint16_t(1000 * c + x));
  // Top row 0 of a picture 2 high is stored row 1, where the samples were set. Three pixels take
  // 18 bytes, padded to 20.
  ASSERT_TRUE(DibCrop(deep, RECT{2, 0, 4, 0}));
  EXPECT_EQ(deep.width(), 3u);
  EXPECT_EQ(DibStride(deep), 20u);
  EXPECT_EQ(Sample(deep, 0, 0, 2), 2002);
  EXPECT_EQ(Sample(deep, 2, 0, 1), 1004);

  Dib bits = Blank(12, 1, 1);
  SetColour(bits, 1, 255, 255, 255);
  for (int x : {3, 5, 6}) SetIndex(bits, x, 0, 1);
  // Starts in the middle of a byte: set columns 3, 5 and 6 must land on 0, 2 and 3.
  ASSERT_TRUE(DibCrop(bits, RECT{3, 0, 10, 0}));
  std::vector<unsigned> got;
  for (int x = 0; x < 8; ++x) got.push_back(Index(bits, x, 0));
  EXPECT_EQ(got, (std::vector<unsigned>{1, 0, 1, 1, 0, 0, 0, 0}));
}

TEST(DibCrop, RefusesThirtyTwoBitsAndRectanglesOutsideTheImage) {
  Dib wide = Blank(4, 4, 32);
  EXPECT_FALSE(DibCrop(wide, RECT{0, 0, 1, 1}));
  // The columns end at 3, so right 4 is one too far, and likewise bottom 4. Then come a negative
  // left edge, a width of 0 and a height of 0.
  for (const RECT& r : {RECT{0, 0, 4, 1}, RECT{0, 0, 1, 4}, RECT{-1, 0, 1, 1}, RECT{2, 0, 1, 1}, RECT{0, 3, 1, 2}}) {
    Dib dib = Blank(4, 4, 24);
    Noise(dib, 1);
    const auto before = Block(dib);
    EXPECT_FALSE(DibCrop(dib, r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(Block(dib), before);
  }
}

TEST(DibCopyRegion, CopiesFromTheTopAndRefusesOtherFormsAndOutsideRegions) {
  const Dib dib = Grey8({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Takes width and height rather than inclusive edges; the top two image rows are stored rows 1
  // and 2.
  Dib region = DibCopyRegion(dib, 0, 0, 2, 2);
  ASSERT_FALSE(region.empty());
  EXPECT_EQ(region.header().biSizeImage, 0u);
  EXPECT_EQ(Pixels(region), (std::vector<uint8_t>{4, 5, 7, 8}));
  EXPECT_TRUE(DibCopyRegion(Blank(3, 3, 32), 0, 0, 1, 1).empty());
  EXPECT_TRUE(DibCopyRegion(Blank(3, 3, 36), 0, 0, 1, 1).empty());
  EXPECT_TRUE(DibCopyRegion(dib, 2, 0, 2, 1).empty());
  EXPECT_TRUE(DibCopyRegion(dib, 0, 0, 0, 1).empty());
  EXPECT_TRUE(DibCopyRegion(dib, 0, -1, 1, 1).empty());
}

TEST(DibFlip, HorizontalMirrorsEveryFormAndVerticalReversesRows) {
  // Ten one-bit pixels span two bytes, so columns 0 and 3 must cross the byte boundary to reach 9
  // and 6.
  Dib bits = Blank(10, 1, 1);
  SetIndex(bits, 0, 0, 1);
  SetIndex(bits, 3, 0, 1);
  ASSERT_TRUE(DibFlipHorizontal(bits));
  EXPECT_EQ(Index(bits, 9, 0), 1u);
  EXPECT_EQ(Index(bits, 6, 0), 1u);
  EXPECT_EQ(Index(bits, 0, 0), 0u);

  // With an odd width the middle nibble stays in place while the outer two trade bytes.
  Dib nibbles = Blank(3, 1, 4);
  SetIndex(nibbles, 0, 0, 5);
  SetIndex(nibbles, 1, 0, 9);
  ASSERT_TRUE(DibFlipHorizontal(nibbles));
  EXPECT_EQ(Index(nibbles, 2, 0), 5u);
  EXPECT_EQ(Index(nibbles, 1, 0), 9u);

  Dib deep = Blank(2, 1, 48);
  // The value must stay in channel 2: pixels are mirrored, the samples inside them are not.
  SetSample(deep, 0, 0, 2, 65535);
  ASSERT_TRUE(DibFlipHorizontal(deep));
  EXPECT_EQ(Sample(deep, 1, 0, 2), 65535);
  EXPECT_EQ(Sample(deep, 0, 0, 2), 0);

  Dib rows = Grey8({{1}, {2}, {3}});
  ASSERT_TRUE(DibFlipVertical(rows));
  EXPECT_EQ(Pixels(rows), (std::vector<uint8_t>{3, 2, 1}));
  Dib none;
  EXPECT_FALSE(DibFlipHorizontal(none));
}

}  // namespace
}  // namespace kestrix
