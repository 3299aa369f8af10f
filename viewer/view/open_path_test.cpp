/*
 * Checks reader choice, window titles, adoption of library blocks and automatic names by calling
 * the functions directly. The path tests run tables of cases and print the path on a failure. The
 * picture tests build raw blocks by hand, a 40-byte header, a 1024-byte colour table and then the
 * rows, and hand each one over, so no test frees a block itself.
 */
#include "view/open_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace kestrix {
namespace {

TEST(OpenPath, ReaderByEditionAndExtension) {
  struct Case {
    const char* path;
    Edition edition;
    bool url;
    PathReader reader;
  };
  // Some paths appear under both editions, because their extension has its own reader in just one
  // of them. "/data/fits" has no dot, so its ending does not count as an extension.
  const Case cases[] = {
      {"/data/night.SER", Edition::kAstronomy, false, PathReader::kSer},
      {"/data/m31.fits", Edition::kAstronomy, false, PathReader::kFits},
      {"/data/m31.FIT", Edition::kAstronomy, false, PathReader::kFits},
      {"/data/m31.fits", Edition::kStandard, false, PathReader::kRastio},
      {"/data/night.ser", Edition::kStandard, false, PathReader::kRastio},
      {"/data/cells.tft", Edition::kStandard, false, PathReader::kTft},
      {"/data/cells.tft", Edition::kAstronomy, false, PathReader::kRastio},
      {"/data/cells.png", Edition::kStandard, false, PathReader::kRastio},
      {"https://host/a.tft", Edition::kStandard, true, PathReader::kRastio},
      {"/data/fits", Edition::kAstronomy, false, PathReader::kRastio},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseReader(QString::fromUtf8(c.path), c.edition, c.url), c.reader) << c.path;
  }
}

TEST(OpenPath, TitleIsTheLastSegment) {
  struct Case {
    const char* path;
    bool url;
    const char* title;
  };
  const Case cases[] = {
      {"/home/u/pictures/cells.png", false, "cells.png"},
      {"cells.png", false, "cells.png"},
      {"/home/u/a%20b.png", false, "a%20b.png"},  // files are not unescaped
      {"https://host/dir/my%20cells.png?size=2&x=/y", true, "my cells.png"},
      {"https://host/dir/a.png?q=1?r=2", true, "a.png?q=1"},  // cut at the last '?'
      {"https://host/dir/", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleOfPath(QString::fromUtf8(c.path), c.url), QString::fromUtf8(c.title)) << c.path;
  }
  const QString longName = QStringLiteral("/x/") + QString(300, QChar(0x00e9));
  EXPECT_EQ(TitleOfPath(longName, false).size(), 260);
  // A cut never ends between the halves of a surrogate pair.
  QString pairs = QStringLiteral("/x/a");
  for (int i = 0; i < 200; ++i) pairs += QString::fromUcs4(U"\U0001F600");
  // The name is one unit and 200 pairs, 401 units in all. Cutting at 260 keeps the "a", 129 whole
  // pairs and one high half, which is then dropped to leave 259.
  const QString cut = TitleOfPath(pairs, false);
  EXPECT_LE(cut.size(), 260);
  EXPECT_FALSE(cut.back().isHighSurrogate());
}

// A block of exactly header, 256 colours and rows whose header claims 4096
// colours: taken as the 8-bit form it is, nothing read past its end.
TEST(OpenPath, LibraryPictureIsSizedByItsBitCount) {
  // Rows of three one-byte pixels are padded to 4 bytes, so two rows take 8 and the block is 1072
  // bytes.
  const size_t bytes = 40 + 1024 + 4 * 2;
  auto* block = static_cast<uint8_t*>(std::malloc(bytes));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0, bytes);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 3;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = 4096;
  std::memcpy(block, &h, sizeof h);
  // Colour entries are 4 bytes in the order blue, green, red, reserved, so offset 2 is the red.
  block[40 + 4 * 255 + 2] = 0x7f;  // the last colour's red
  // With a positive height the rows are stored bottom up, so the second stored row is the top one.
  block[40 + 1024 + 4 + 2] = 0xff; // last pixel of the top row
  const Dib picture = TakeLibraryPicture(block, uint64_t(1) << 30);
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture.size(), bytes);
  EXPECT_EQ(DibPaletteCount(picture), 256);
  EXPECT_EQ(DibColours(picture)[255].rgbRed, 0x7f);
  EXPECT_EQ(DibGetBits(picture)[4 + 2], 0xff);
  const Dib copy = picture.clone();  // copying reads the block's own size only
  EXPECT_EQ(copy.size(), bytes);
}

TEST(OpenPath, LibraryPictureAboveTheBudgetOrMalformedIsRefused) {
  const auto make = [](int32_t width, uint16_t bits) {
    const size_t bytes = 40 + 1024 + 64;
    auto* block = static_cast<uint8_t*>(std::calloc(1, bytes));
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = bits;
    std::memcpy(block, &h, sizeof h);
    return block;
  };
  // Two rows of 4 bytes make the picture 1072 bytes, so a budget of 1071 refuses it and 1072 takes
  // it. The spare row bytes that make() allocates do not count.
  EXPECT_TRUE(TakeLibraryPicture(make(4, 8), 40 + 1024 + 8 - 1).empty());
  EXPECT_FALSE(TakeLibraryPicture(make(4, 8), 40 + 1024 + 8).empty());
  EXPECT_TRUE(TakeLibraryPicture(make(-4, 8), uint64_t(1) << 30).empty());
  EXPECT_TRUE(TakeLibraryPicture(make(4, 7), uint64_t(1) << 30).empty());
  EXPECT_TRUE(TakeLibraryPicture(nullptr, uint64_t(1) << 30).empty());
}

TEST(OpenPath, AutomaticNamesCountAcrossTheProcess) {
  uint32_t first = 0;
  const QString a = NextAutoName(&first);
  const QString b = NextAutoName();
  // Other callers in the process may have advanced the counter, so the names are compared with the
  // first number received and not with "0001".
  EXPECT_EQ(a, QStringLiteral("%1").arg(first, 4, 10, QLatin1Char('0')));
  EXPECT_EQ(b, QStringLiteral("%1").arg(first + 1, 4, 10, QLatin1Char('0')));
}

}  // namespace
}  // namespace kestrix
