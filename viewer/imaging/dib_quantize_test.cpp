/*
 * Runs DibConvertBitCount on small in-memory pictures and checks the result through its header,
 * colour table and pixel indices. Colours are compared by looking up each pixel's index in the
 * table, so the tests do not depend on the order of the entries. The cases cover colour accuracy,
 * a two-way split, very small pictures and a palette source.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

// A 24-bit picture of 16 distinct colours in blocks.
Dib SixteenColours(int width, int height) {
  Dib dib = Blank(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Block number 0 to 15, four across and four down: in a 64 x 48 picture, pixel (20, 30)
      // gives 1 + 4 * 2 = 9, hence blue 155, green 123, red 105.
      const int k = (x * 4 / width) + 4 * (y * 4 / height);
      SetByte(dib, x, y, 0, uint8_t(20 + 15 * k));
      SetByte(dib, x, y, 1, uint8_t(240 - 13 * k));
      SetByte(dib, x, y, 2, uint8_t((k * 97) % 256));
    }
  return dib;
}

TEST(DibQuantize, SixteenColoursKeepTheirColoursInAnEightBitTable) {
  const Dib source = SixteenColours(64, 48);
  // The conversion replaces its argument, so the source stays aside for the comparison.
  Dib dib = source.clone();
  ASSERT_TRUE(DibConvertBitCount(dib, 8));
  EXPECT_EQ(dib.bitCount(), 8);
  EXPECT_EQ(dib.header().biClrUsed, 256u);
  EXPECT_EQ(dib.header().biClrImportant, 0u);
  const RGBQUAD* table = DibColours(dib);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const RGBQUAD& c = table[Index(dib, x, y)];
      ASSERT_LE(std::abs(c.rgbBlue - Byte(source, x, y, 0)), 3) << x << "," << y;
      ASSERT_LE(std::abs(c.rgbGreen - Byte(source, x, y, 1)), 3) << x << "," << y;
      ASSERT_LE(std::abs(c.rgbRed - Byte(source, x, y, 2)), 3) << x << "," << y;
    }
}

TEST(DibQuantize, ReductionToOneBitGivesTwoEntriesAndSeparatesDarkFromLight) {
  Dib dib = Blank(40, 40, 24);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c) SetByte(dib, x, y, c, x < 20 ? 10 : 240);
  ASSERT_TRUE(DibConvertBitCount(dib, 1));
  EXPECT_EQ(dib.bitCount(), 1);
  EXPECT_EQ(dib.header().biClrUsed, 2u);
  // 40 one-bit pixels fill 5 bytes, and rows are padded to a multiple of 4.
  EXPECT_EQ(DibStride(dib), 8u);
  const RGBQUAD* table = DibColours(dib);
  const unsigned dark = Index(dib, 0, 0), light = Index(dib, 39, 39);
  EXPECT_NE(dark, light);
  EXPECT_LT(table[dark].rgbGreen, table[light].rgbGreen);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Index(dib, x, y), x < 20 ? dark : light);
}

TEST(DibQuantize, TinyPicturesQuantizeWithoutFault) {
  struct Case {
    int size, target;
  };
  // Even 10 x 10 has only 320 bytes with padding; 320 / 30 = 10 samples is below kCycles, so Learn
  // steps through consecutive triples instead.
  for (const Case& c : {Case{1, 8}, Case{2, 8}, Case{10, 8}, Case{1, 1}, Case{2, 4}, Case{10, 4}, Case{10, 1}}) {
    Dib dib = Blank(c.size, c.size, 24);
    Noise(dib, uint32_t(c.size));
    ASSERT_TRUE(DibConvertBitCount(dib, c.target)) << c.size << " to " << c.target;
    EXPECT_EQ(dib.bitCount(), c.target);
    EXPECT_EQ(dib.width(), size_t(c.size));
  }
}

TEST(DibQuantize, PaletteSourcesAreExpandedThenReduced) {
  Dib dib = Blank(16, 16, 4);
  for (unsigned i = 0; i < 16; ++i) SetColour(dib, i, uint8_t(i * 16), uint8_t(255 - i * 16), 128);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetIndex(dib, x, y, unsigned(x));
  ASSERT_TRUE(DibConvertBitCount(dib, 1));
  EXPECT_EQ(dib.bitCount(), 1);
  // Only the two ends of the ramp must differ; where the columns between them split is left open.
  EXPECT_NE(Index(dib, 0, 0), Index(dib, 15, 0));
}

}  // namespace
}  // namespace kestrix
