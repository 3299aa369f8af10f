/*
 * Builds 2 x 2 BMP files byte by byte and checks what ReadBmp makes of them: pixel order, bit
 * depth, palette length and refusal. HandBmp supplies the plain layout, and the palette tests
 * patch header bytes in place, which works because the info header always starts at byte 14 and is
 * 40 bytes long. Results are read through DibView, whose Bgr takes the column first and then the
 * stored row, row 0 being the bottom one.
 */
#include "rastio/bmp_codec.h"
#include "rastio/rastio_test_support.h"

namespace {

using namespace rastio_test;
using rastio::AppendLe16;
using rastio::AppendLe32;

// A BMP file of 2 x 2 pixels written by hand: file header, a 40-byte info header,
// optional masks after it, then rows padded to 4 bytes.
Bytes HandBmp(int32_t height, uint16_t bitCount, uint32_t compression, const std::vector<uint32_t>& masks,
              const std::vector<std::vector<uint8_t>>& rows) {
  Bytes info;
  AppendLe32(info, 40);
  AppendLe32(info, 2);
  // A negative height marks a top-down file; the cast keeps its two's-complement bits, so -2 is
  // written as FE FF FF FF.
  AppendLe32(info, uint32_t(height));
  AppendLe16(info, 1);
  AppendLe16(info, bitCount);
  AppendLe32(info, compression);
  // Image size, two resolutions, colours used and important colours, all zero; colours used lands
  // at info offset 32, which the palette tests overwrite.
  for (int i = 0; i < 5; ++i) AppendLe32(info, 0);
  for (uint32_t m : masks) AppendLe32(info, m);
  Bytes pixels;
  for (const auto& r : rows) {
    pixels.insert(pixels.end(), r.begin(), r.end());
    while (pixels.size() % 4) pixels.push_back(0);
  }
  Bytes file = {'B', 'M'};
  AppendLe32(file, uint32_t(14 + info.size() + pixels.size()));
  AppendLe32(file, 0);
  // Pixel offset: 14 + 40 = 54 without masks, 66 with three. A palette inserted later has to raise
  // it by its own size.
  AppendLe32(file, uint32_t(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

struct BgrPixel {
  unsigned b, g, r;
};

TEST(BmpReader, FileFormsBecomeBottomUpBitmaps) {
  struct Case {
    const char* what;
    Bytes file;
    uint16_t bitCount;
    BgrPixel bottomLeft, topRight;  // stored row 0 column 0, stored row 1 column 1
  };
  // The two 24-bit files hold the same rows; with height -2 the first row is the top one, so the
  // bottom-left pixel comes from the second row: 7, 8, 9.
  const Case cases[] = {
      {"24-bit bottom-up", HandBmp(2, 24, BI_RGB, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}), 24,
       {1, 2, 3}, {10, 11, 12}},
      {"24-bit top-down", HandBmp(-2, 24, BI_RGB, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}), 24,
       {7, 8, 9}, {4, 5, 6}},
      // 5-5-5: 0x7C00 is full red.
      {"16-bit 555", HandBmp(2, 16, BI_RGB, {}, {{0x00, 0x7C, 0x1F, 0x00}, {0xE0, 0x03, 0, 0}}), 24,
       {0, 0, 255}, {0, 0, 0}},
      // 5-6-5 through masks: 0x07E0 is full green.
      {"16-bit 565 bitfields",
       HandBmp(2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {{0xE0, 0x07, 0x00, 0xF8}, {0x1F, 0, 0, 0}}), 24,
       {0, 255, 0}, {0, 0, 0}},
      {"32-bit bitfields, fourth byte dropped",
       HandBmp(2, 32, BI_BITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF},
               {{10, 20, 30, 255, 40, 50, 60, 255}, {70, 80, 90, 0, 100, 110, 120, 0}}),
       24, {10, 20, 30}, {100, 110, 120}},
  };
  for (const Case& c : cases) {
    rastio::DibPtr dib = rastio::ReadBmp(c.file);
    ASSERT_TRUE(dib) << c.what;
    EXPECT_EQ(dib->biBitCount, c.bitCount) << c.what;
    DibView v(dib.get());
    const auto bl = v.Bgr(0, 0), tr = v.Bgr(1, 1);
    EXPECT_EQ(bl, (std::array<unsigned, 3>{c.bottomLeft.b, c.bottomLeft.g, c.bottomLeft.r})) << c.what;
    EXPECT_EQ(tr, (std::array<unsigned, 3>{c.topRight.b, c.topRight.g, c.topRight.r})) << c.what;
  }
}

TEST(BmpReader, RunLengthFilesDecodeThroughOpenCv) {
  // 8-bit RLE, palette {black, red}: bottom row two pixels of index 1, top row index 0.
  Bytes file = HandBmp(2, 8, BI_RLE8, {}, {});
  file[14 + 32] = 2;  // biClrUsed
  const Bytes palette = {0, 0, 0, 0, 0, 0, 255, 0};
  // Pairs of count and index: two pixels of index 1, end of line (0, 0), two of index 0, end of
  // line, then end of bitmap (0, 1).
  const Bytes rle = {2, 1, 0, 0, 2, 0, 0, 0, 0, 1};
  file.insert(file.end(), palette.begin(), palette.end());
  file.insert(file.end(), rle.begin(), rle.end());
  file[10] = 54 + 8;
  // One byte is enough for the file size: 54 + 8 + 10 = 72.
  file[2] = uint8_t(file.size());
  rastio::DibPtr dib = rastio::ReadBmp(file);
  ASSERT_TRUE(dib);
  DibView v(dib.get());
  EXPECT_EQ(v.Bgr(1, 0)[2], 255u) << "bottom row red";
  EXPECT_EQ(v.Bgr(1, 1)[2], 0u) << "top row black";
}

TEST(BmpReader, ShortPalettesAreExtendedWithBlack) {
  // An 8-bit file with biClrUsed = 2 holds two palette entries; the bitmap gets 256.
  Bytes file = HandBmp(2, 8, BI_RGB, {}, {{0, 1}, {1, 0}});
  file[14 + 32] = 2;  // biClrUsed
  const Bytes palette = {9, 8, 7, 0, 1, 2, 3, 0};
  file.insert(file.begin() + 54, palette.begin(), palette.end());
  file[10] = 54 + 8;  // pixel offset
  rastio::DibPtr dib = rastio::ReadBmp(file);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 8);
  const RGBQUAD* pal = rastio::PaletteOf(dib.get());
  EXPECT_EQ(pal[0].rgbBlue, 9);
  EXPECT_EQ(pal[1].rgbRed, 3);
  EXPECT_EQ(pal[255].rgbRed, 0);
  EXPECT_EQ(DibView(dib.get()).Bgr(1, 0)[0], 1u);
}

TEST(BmpReader, UnsupportedAndTruncatedFilesAreRefused) {
  Bytes rows = HandBmp(2, 24, BI_RGB, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  // Each row takes 8 bytes with padding, so cutting 4 removes two padding bytes and the last two
  // colour bytes, 11 and 12.
  Bytes shortRows(rows.begin(), rows.end() - 4);
  Bytes jpegInside = HandBmp(2, 24, 4 /* BI_JPEG */, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  Bytes twoBits = HandBmp(2, 2, BI_RGB, {}, {{0}, {0}});
  for (const Bytes* f : {&shortRows, &jpegInside, &twoBits}) {
    EXPECT_THROW(rastio::ReadBmp(*f), rastio::Failure);
  }
}

}  // namespace
