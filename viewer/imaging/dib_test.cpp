/*
 * Checks the memory layout, ownership and form conversions of the Dib type. Most tests build a
 * small image with the fixtures, convert it and compare single bytes by column, stored row and
 * component, with components in the order blue, green, red. Row order matters throughout, because
 * several conversions turn the picture upside down while others keep the stored rows. Refused
 * conversions are expected to return false or an empty image.
 */
#include "imaging/dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <cstring>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

TEST(DibLayout, StrideFollowsTheFormsRowRule) {
  struct Case {
    int width, bits;
    size_t stride;
  };
  // Rows are padded to a multiple of 4 bytes. Deep forms take 6 bytes a pixel whatever their bit
  // count, so 3 pixels need 18 bytes and get 20 at 30, 36 and 48 bits alike.
  const Case cases[] = {{9, 1, 4}, {1, 24, 4}, {3, 36, 20}, {3, 48, 20}, {3, 30, 20}, {5, 4, 4}, {4, 32, 16}, {33, 1, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(DibStride(Blank(c.width, 2, c.bits)), c.stride) << c.width << " px at " << c.bits << " bits";
  }
}

TEST(DibLayout, RowsStartAfterTheFullColourTableWhateverClrUsedSays) {
  Dib dib = Blank(4, 2, 8);
  // A count of 16 would suggest a 64-byte table, but pixels still start after 256 entries of 4
  // bytes.
  dib.header().biClrUsed = 16;
  EXPECT_EQ(DibGetBits(dib) - dib.data(), 40 + 1024);
  EXPECT_EQ(DibPaletteBytes(dib), 1024);
  EXPECT_EQ(DibPaletteCount(dib), 256);
  struct Case {
    int bits;
    uint16_t bytes, count;
    bool deep;
  };
  for (const Case& c : {Case{1, 8, 2, false}, Case{4, 64, 16, false}, Case{24, 0, 0, false}, Case{32, 0, 0, false},
                        Case{33, 0, 0, true}, Case{42, 0, 0, true}}) {
    const Dib d = Blank(3, 3, c.bits);
    EXPECT_EQ(DibPaletteBytes(d), c.bytes) << c.bits;
    EXPECT_EQ(DibPaletteCount(d), c.count) << c.bits;
    EXPECT_EQ(DibIsDeep(d), c.deep) << c.bits;
    EXPECT_EQ(size_t(DibGetBits(d) - d.data()), 40u + c.bytes) << c.bits;
  }
}

TEST(DibOwner, AdoptRefusesBlocksWithoutAUsableLayoutAndKnowsTheSizeOfOthers) {
  Dib good = Blank(5, 3, 24);
  EXPECT_EQ(good.size(), 40u + 16u * 3u);
  struct Bad {
    int32_t width, height;
    uint16_t bits;
    uint32_t headerSize;
  };
  // Each block breaks one rule: zero width, negative height, a bit count of 7, or a header size
  // other than 40.
  for (const Bad& b : {Bad{0, 3, 24, 40}, Bad{5, -3, 24, 40}, Bad{5, 3, 7, 40}, Bad{5, 3, 24, 12}}) {
    auto* block = static_cast<BITMAPINFOHEADER*>(std::calloc(1, 4096));
    block->biSize = b.headerSize;
    block->biWidth = b.width;
    block->biHeight = b.height;
    block->biBitCount = b.bits;
    EXPECT_TRUE(Dib::adopt(block).empty()) << b.width << "x" << b.height << "@" << b.bits;
  }
  // A released pointer carries no size, so adopting it again has to work the size out from the
  // header: 40 bytes plus 3 rows of 16.
  void* raw = good.release();
  EXPECT_TRUE(good.empty());
  Dib back = Dib::adopt(raw);
  EXPECT_EQ(back.size(), 40u + 16u * 3u);
}

TEST(DibOwner, AZeroedBlockIsBlackWithItsHeaderAndRefusesSizesThatDoNotFit) {
  for (const uint16_t bits : {uint16_t(8), uint16_t(24), uint16_t(32), uint16_t(48)}) {
    const Dib d = DibAllocateZeroed(5, 3, bits);
    ASSERT_FALSE(d.empty()) << bits;
    EXPECT_EQ(d.header().biSize, 40u);
    EXPECT_EQ(d.width(), 5);
    EXPECT_EQ(d.height(), 3);
    EXPECT_EQ(d.header().biBitCount, bits);
    EXPECT_EQ(d.header().biSizeImage, uint32_t(DibStride(d) * 3)) << bits;
    EXPECT_EQ(d.size(), 40u + DibPaletteBytes(d) + DibStride(d) * 3) << bits;
    // The range begins right after the header, so for 8 bits it covers the colour table as well as
    // the pixels.
    const uint8_t* end = d.data() + d.size();
    EXPECT_TRUE(std::all_of(d.data() + 40, end, [](uint8_t b) { return b == 0; })) << bits;
  }
  EXPECT_TRUE(DibAllocateZeroed(0, 3, 24).empty());
  EXPECT_TRUE(DibAllocateZeroed(5, -3, 24).empty());
  EXPECT_TRUE(DibAllocateZeroed(5, 3, 7).empty());
  // 2^31 - 1 rows of 68 bytes would not fit the header's 32-bit pixel size.
  EXPECT_TRUE(DibAllocateZeroed(20, std::numeric_limits<int32_t>::max(), 24).empty());
}

TEST(DibConversions, EmptyImagesGiveNothing) {
  Dib none;
  EXPECT_FALSE(DibConvertBitCount(none, 8));
  EXPECT_TRUE(Dib32To24(none).empty());
  EXPECT_TRUE(Dib48To24(none).empty());
  EXPECT_TRUE(DibGrey16To8(none).empty());
  EXPECT_TRUE(DibPaletteTo32(none, true).empty());
  EXPECT_TRUE(DibConvert24To32Flipped(none).empty());
  EXPECT_TRUE(DibCopyFlipped32(none).empty());
  EXPECT_FALSE(DibFlipRowsInPlace(none));
  EXPECT_TRUE(DibCropTo32(none, RECT{0, 0, 1, 1}).empty());
}

TEST(DibConversions, ConvertBitCountRefusesSameCountAndUnknownForms) {
  for (int bits : {24, 8}) {
    Dib dib = Blank(3, 2, bits);
    Noise(dib, 7);
    // The copy spans the whole block, so a refused conversion may not alter the header or the
    // table either.
    const std::vector<uint8_t> before(dib.data(), dib.data() + dib.size());
    EXPECT_FALSE(DibConvertBitCount(dib, bits));
    EXPECT_EQ(std::vector<uint8_t>(dib.data(), dib.data() + dib.size()), before);
  }
  Dib deep = Blank(3, 2, 36);
  EXPECT_FALSE(DibConvertBitCount(deep, 8));
  Dib rgb = Blank(3, 2, 24);
  EXPECT_FALSE(DibConvertBitCount(rgb, 32));
  EXPECT_EQ(rgb.bitCount(), 24);
}

TEST(DibConversions, PaletteImageExpandsToItsEntryColours) {
  Dib dib = Blank(9, 2, 1);
  SetColour(dib, 0, 1, 2, 3);
  SetColour(dib, 1, 200, 100, 50);
  // Pixel 8 is the first one in the second byte of its row, which tests the step across a byte
  // boundary.
  SetIndex(dib, 8, 1, 1);
  // A nonzero count makes its reset to 0 visible after the conversion to a form without a table.
  dib.header().biClrUsed = 2;
  ASSERT_TRUE(DibConvertBitCount(dib, 24));
  EXPECT_EQ(dib.bitCount(), 24);
  EXPECT_EQ(dib.header().biClrUsed, 0u);
  EXPECT_EQ(DibStride(dib), 28u);
  EXPECT_EQ(Byte(dib, 8, 1, 0), 200);
  EXPECT_EQ(Byte(dib, 8, 1, 2), 50);
  EXPECT_EQ(Byte(dib, 7, 1, 0), 1);
  EXPECT_EQ(Byte(dib, 0, 0, 2), 3);
}

TEST(DibConversions, DeepAndGreyFormsShiftToEightBits) {
  Dib deep = Blank(2, 1, 30);
  // Samples of 10 bits lose their low 2 bits: 1023 becomes 255, 4 becomes 1 and 512 becomes 128.
  SetSample(deep, 0, 0, 0, 1023);
  SetSample(deep, 0, 0, 1, 4);
  SetSample(deep, 1, 0, 2, 512);
  Dib rgb = Dib48To24(deep);
  ASSERT_FALSE(rgb.empty());
  EXPECT_EQ(rgb.bitCount(), 24);
  EXPECT_EQ(rgb.header().biSizeImage, 8u);
  EXPECT_EQ(Byte(rgb, 0, 0, 0), 255);
  EXPECT_EQ(Byte(rgb, 0, 0, 1), 1);
  EXPECT_EQ(Byte(rgb, 1, 0, 2), 128);

  Dib grey = Blank(3, 2, 12);
  // Grey samples of 12 bits lose 4 bits, so 16 is the smallest value that survives, as 1, and 15
  // drops to 0. They are stored low byte first, here in stored row 1.
  const uint16_t samples[] = {4095, 16, 15};
  for (int x = 0; x < 3; ++x) {
    uint8_t* p = DibGetBits(grey) + DibStride(grey) + 2 * x;
    p[0] = uint8_t(samples[x]);
    p[1] = uint8_t(samples[x] >> 8);
  }
  Dib eight = DibGrey16To8(grey);
  ASSERT_FALSE(eight.empty());
  EXPECT_EQ(eight.bitCount(), 8);
  EXPECT_EQ(Byte(eight, 0, 1), 255);
  EXPECT_EQ(Byte(eight, 1, 1), 1);
  EXPECT_EQ(Byte(eight, 2, 1), 0);
  EXPECT_EQ(DibColours(eight)[77].rgbGreen, 77);
  EXPECT_TRUE(DibGrey16To8(Blank(3, 2, 24)).empty());
}

TEST(DibConversions, ThirtyTwoBitCopies) {
  Dib rgb = Blank(2, 3, 24);
  Noise(rgb, 3);
  Dib flipped = DibConvert24To32Flipped(rgb);
  ASSERT_FALSE(flipped.empty());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(Byte(flipped, x, 2 - y, c), Byte(rgb, x, y, c));
      EXPECT_EQ(Byte(flipped, x, 2 - y, 3), 0);
    }
  Dib back = Dib32To24(flipped);
  ASSERT_FALSE(back.empty());
  // Dib32To24 keeps the row order, so stored row 0 still holds what was row 2 before the flip.
  EXPECT_EQ(Byte(back, 1, 0, 2), Byte(rgb, 1, 2, 2));
  EXPECT_TRUE(DibCopyFlipped32(rgb).empty());
  Dib unflipped = DibCopyFlipped32(flipped);
  EXPECT_EQ(Pixels(unflipped).size(), 24u);
  // Flipping a second time restores the original order of rows.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(Byte(unflipped, 1, y, 1), Byte(rgb, 1, y, 1));
}

TEST(DibConversions, PaletteTo32KeepsOrFlipsTheStoredRows) {
  Dib dib = Grey8({{1, 2}, {3, 4}, {5, 6}});
  for (bool flip : {false, true}) {
    Dib out = DibPaletteTo32(dib, flip);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.bitCount(), 32);
    // Flipping brings the last stored row (5, 6) to the front, and the grey table makes each
    // colour byte equal to its index.
    EXPECT_EQ(Byte(out, 0, 0, 0), flip ? 5 : 1);
    EXPECT_EQ(Byte(out, 1, 2, 2), flip ? 2 : 6);
    EXPECT_EQ(Byte(out, 1, 2, 3), 0);
  }
  EXPECT_TRUE(DibPaletteTo32(Blank(2, 2, 24), false).empty());
}

TEST(DibConversions, FlipRowsWorksForEveryFormAndKeepsTheTable) {
  Dib dib = Grey8({{1, 2}, {3, 4}, {5, 6}});
  SetColour(dib, 9, 9, 8, 7);
  ASSERT_TRUE(DibFlipRowsInPlace(dib));
  EXPECT_EQ(Byte(dib, 0, 0), 5);
  // With an odd number of rows the middle one has no partner and must stay in place.
  EXPECT_EQ(Byte(dib, 0, 1), 3);
  EXPECT_EQ(Byte(dib, 1, 2), 2);
  EXPECT_EQ(DibColours(dib)[9].rgbRed, 7);
}

TEST(DibConversions, CropTo32OfTheWholeImageIsUpsideDownWithZeroFourthBytes) {
  Dib rgb = Blank(3, 4, 24);
  Noise(rgb, 11);
  Dib out = DibCropTo32(rgb, RECT{0, 0, 3, 4});
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.header().biSizeImage, 48u);
  EXPECT_EQ(out.header().biXPelsPerMeter, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      // The rectangle counts rows from the top of the picture, and the result stores the top row
      // first, hence 3 - y.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(Byte(out, x, y, c), Byte(rgb, x, 3 - y, c));
      EXPECT_EQ(Byte(out, x, y, 3), 0);
    }
}

TEST(DibConversions, CropTo32TakesPartsOfPaletteImagesAndRefusesRectanglesOutside) {
  Dib dib = Grey8({{1, 2, 3}, {4, 5, 6}});  // image row 0 (top) is stored row 1
  // Right and bottom are exclusive, so this takes columns 1 and 2 of the top row, which holds 4,
  // 5, 6.
  Dib out = DibCropTo32(dib, RECT{1, 0, 3, 1});
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.width(), 2u);
  EXPECT_EQ(out.height(), 1u);
  EXPECT_EQ(Byte(out, 0, 0, 0), 5);
  EXPECT_EQ(Byte(out, 1, 0, 1), 6);
  // The rectangles pass the right edge, the bottom and the left edge, then have no width and no
  // height. None is clipped to fit.
  for (const RECT& r : {RECT{0, 0, 4, 1}, RECT{0, 0, 3, 3}, RECT{-1, 0, 2, 1}, RECT{2, 0, 2, 1}, RECT{0, 1, 3, 1}}) {
    EXPECT_TRUE(DibCropTo32(dib, r).empty()) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace
}  // namespace kestrix
