/*
 * Pins the arithmetic of the packed bitmap layout with worked numbers, going from row stride and
 * colour table up to whole headers and blocks. Most tests run a table of cases and print the
 * failing case's values or name. Refusals are tested as closely as results, since callers rely on
 * a zero stride or an invalid layout to stop before they allocate or read.
 */
#include "rastio/dib_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace dib_layout;

TEST(DibLayout, StrideFollowsTheFourByteRuleWithDeepFormsAt48Bits) {
  struct Case {
    int64_t width;
    uint32_t bitCount;
    uint64_t stride;
  };
  // Widths sit around the 4-byte steps: 32 one-bit pixels fill 4 bytes, and the 33rd gives (33 +
  // 31) / 32 x 4 = 8. For 3 pixels at 36 bits, 48 are stored for each, so (144 + 31) / 32 x 4 =
  // 20.
  const Case cases[] = {
      {9, 1, 4},     {32, 1, 4},     {33, 1, 8},    {1, 4, 4},     {9, 4, 8},
      {3, 8, 4},     {5, 8, 8},      {1, 24, 4},    {3, 24, 12},   {5, 24, 16},
      {1, 32, 4},    {7, 32, 28},    {3, 36, 20},   {3, 30, 20},   {3, 48, 20},
      {1, 33, 8},    {2, 42, 12},    {5, 48, 32},
      // The widest row a 32-bit width allows still fits.
      {std::numeric_limits<int32_t>::max(), 48, (uint64_t(std::numeric_limits<int32_t>::max()) * 48 + 31) / 32 * 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stride(c.width, c.bitCount), c.stride) << c.width << " x " << c.bitCount;
  }
}

TEST(DibLayout, StrideRefusesWidthsAndFormsItCannotLayOut) {
  // 2^31 is the first width past the int32_t range; 16 and 31 are bit counts that belong to no
  // form.
  const struct {
    int64_t width;
    uint32_t bitCount;
  } cases[] = {{0, 24}, {-1, 24}, {int64_t(1) << 31, 24}, {4, 0}, {4, 2}, {4, 16}, {4, 31}, {4, 64}};
  for (const auto& c : cases) {
    EXPECT_EQ(Stride(c.width, c.bitCount), 0u) << c.width << " x " << c.bitCount;
  }
}

TEST(DibLayout, ColourTableIsFullForPaletteFormsAndAbsentOtherwise) {
  const struct {
    uint32_t bitCount;
    uint32_t count;
    uint32_t bytes;
  } cases[] = {{1, 2, 8},   {4, 16, 64},  {8, 256, 1024}, {24, 0, 0},
               {32, 0, 0},  {30, 0, 0},   {36, 0, 0},     {48, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColourTableCount(c.bitCount), c.count) << c.bitCount;
    EXPECT_EQ(ColourTableBytes(c.bitCount), c.bytes) << c.bitCount;
  }
}

TEST(DibLayout, DeepSampleMaximumFollowsTheSignificantBits) {
  const struct {
    uint32_t bitCount;
    uint32_t max;
  } cases[] = {{30, 1023}, {33, 2047}, {36, 4095}, {42, 16383}, {48, 65535}, {24, 255}};
  // A 33-bit pixel has 11 bits per sample, hence 2^11 - 1 = 2047.
  for (const auto& c : cases) {
    EXPECT_EQ(DeepSampleMax(c.bitCount), c.max) << c.bitCount;
  }
}

TEST(DibLayout, PixelRowsFollowTheFullTableWhateverClrUsedSays) {
  BITMAPINFOHEADER h = MakeHeader(5, 3, 8);
  // If this count were honoured, the rows would start at 40 + 16 x 4 = 104 instead of 1064.
  h.biClrUsed = 16;
  const Layout l = LayoutOf(h);
  ASSERT_TRUE(l.valid);
  EXPECT_EQ(l.pixelOffset, 40u + 1024u);
  EXPECT_EQ(l.stride, 8u);
  EXPECT_EQ(l.pixelBytes, 24u);
  EXPECT_EQ(l.blockSize, 40u + 1024u + 24u);

  // A larger header moves the table and the rows with it.
  h.biSize = 124;
  EXPECT_EQ(LayoutOf(h).pixelOffset, 124u + 1024u);
}

TEST(DibLayout, MakeHeaderWritesTheFieldsEveryBlockCarries) {
  const BITMAPINFOHEADER h = MakeHeader(3, 2, 36);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 36);
  EXPECT_EQ(h.biCompression, BI_RGB);
  // Three pixels stored at 48 bits make a 20-byte row, and two rows make 40; a size taken from 36
  // bits would be smaller.
  EXPECT_EQ(h.biSizeImage, 40u);
  EXPECT_EQ(h.biClrUsed, 0u);
}

TEST(DibLayout, HeadersThatCannotBeLaidOutAreRefused) {
  struct Case {
    const char* what;
    BITMAPINFOHEADER h;
  };
  // Starts from a valid header and applies one change, so a refusal can only come from that
  // change.
  auto with = [](auto change) {
    BITMAPINFOHEADER h = MakeHeader(4, 4, 24);
    change(h);
    return h;
  };
  const Case cases[] = {
      {"short header", with([](BITMAPINFOHEADER& h) { h.biSize = 12; })},
      {"huge header", with([](BITMAPINFOHEADER& h) { h.biSize = 1u << 20; })},
      {"zero width", with([](BITMAPINFOHEADER& h) { h.biWidth = 0; })},
      {"negative height", with([](BITMAPINFOHEADER& h) { h.biHeight = -4; })},
      {"16-bit form", with([](BITMAPINFOHEADER& h) { h.biBitCount = 16; })},
      {"compressed", with([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; })},
      // 2^31-1 square at 48 bits needs about 2^65 bytes: the size check must catch it.
      {"overflowing size", with([](BITMAPINFOHEADER& h) {
         // The stride alone is about 1.3 x 10^10 bytes, more than the 63-bit maximum divided by
         // the height (about 4.3 x 10^9), so LayoutOf refuses before it multiplies.
         h.biWidth = h.biHeight = std::numeric_limits<int32_t>::max();
         h.biBitCount = 48;
       })},
  };
  for (const Case& c : cases) {
    const Layout l = LayoutOf(c.h);
    EXPECT_FALSE(l.valid) << c.what;
    // A refused header yields an empty Layout, with no partly computed sizes left in it.
    EXPECT_EQ(l.blockSize, 0u) << c.what;
  }
}

TEST(DibLayout, LargeButRepresentableBlocksAreComputedWithoutWrapping) {
  // 100,000 x 100,000 at 24 bits is 30 GB: beyond 32 bits, well inside 64.
  const Layout l = LayoutOf(40, 100000, 100000, 24);
  ASSERT_TRUE(l.valid);
  EXPECT_EQ(l.pixelBytes, uint64_t(300000) * 100000);
  EXPECT_EQ(l.blockSize, 40 + uint64_t(300000) * 100000);
}

TEST(DibLayout, BlockLayoutChecksTheBytesPresent) {
  const BITMAPINFOHEADER h = MakeHeader(3, 2, 8);
  // The exact size: header, 256 palette entries, and two rows of 3 bytes padded to 4.
  std::vector<uint8_t> block(40 + 1024 + 8);
  std::memcpy(block.data(), &h, sizeof h);
  EXPECT_TRUE(LayoutOfBlock(block.data(), block.size()).valid);
  // One byte short cuts into the last row's padding, which counts as part of the block.
  EXPECT_FALSE(LayoutOfBlock(block.data(), block.size() - 1).valid);
  // 39 bytes cannot hold the header, so the refusal comes before any field is read.
  EXPECT_FALSE(LayoutOfBlock(block.data(), 39).valid);
  EXPECT_FALSE(LayoutOfBlock(nullptr, block.size()).valid);
}

}  // namespace
