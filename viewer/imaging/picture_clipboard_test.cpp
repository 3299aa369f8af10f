// Colour test and area copies read back from the offscreen platform's clipboard.
#include "imaging/picture_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <functional>

#include "imaging/dib_fixtures.h"
#include "imaging/dib_mime.h"

namespace kestrix {
namespace {

// Builds a 6 x 4 palette picture and lets the callback edit its colour table before it is
// returned.
Dib Palette(int bits, const std::function<void(Dib&)>& colour) {
  Dib dib = fixtures::Blank(6, 4, bits);
  colour(dib);
  return dib;
}

TEST(PictureClipboard, ColourTest) {
  const auto none = [](Dib&) {};
  struct Case {
    const char* name;
    Dib picture;
    bool colour;
  };
  // The first four rows show that depth alone decides: equal channels or grey pixels still give
  // true. SetColour takes index, blue, green, red, so entry 255 below differs from grey by one
  // step of red, in the last place the scan reaches.
  Case cases[] = {
      {"48-bit, three equal channels", fixtures::Blank(6, 4, 48), true},
      {"36-bit", fixtures::Blank(6, 4, 36), true},
      {"24-bit grey", fixtures::Rgb24Filled(6, 4, 9, 9, 9), true},
      {"32-bit", fixtures::Blank(6, 4, 32), true},
      {"8-bit grey palette", fixtures::Grey8Filled(6, 4, 100), false},
      {"8-bit, last entry coloured", Palette(8, [](Dib& d) { fixtures::SetColour(d, 255, 255, 255, 254); }), true},
      {"4-bit, one coloured entry", Palette(4, [](Dib& d) { fixtures::SetColour(d, 9, 1, 2, 3); }), true},
      {"4-bit all grey", Palette(4, [](Dib& d) { fixtures::SetColour(d, 9, 7, 7, 7); }), false},
      {"1-bit black", Palette(1, none), false},
      {"1-bit, blue entry", Palette(1, [](Dib& d) { fixtures::SetColour(d, 1, 255, 0, 0); }), true},
      {"no picture", Dib(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsColorImage(&c.picture), c.colour) << c.name;
  }
  EXPECT_FALSE(IsColorImage(nullptr));
}

class PictureClipboardCopy : public testing::Test {
 protected:
  // The text is a marker: a successful copy replaces the whole clipboard content, so finding it
  // later shows that nothing was written.
  void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
  // The picture on the clipboard as the paste reader gives it.
  static Dib Pasted() { return DibFromClipboardBlock(ClipboardPackedDib(QGuiApplication::clipboard()->mimeData())); }
  static void ExpectUntouched() {
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(Pasted().empty());
  }
};

// A byte of a 24-bit picture by column and row counted from the top.
uint8_t FromTop(const Dib& dib, int x, int y, int channel) {
  // Stored rows run bottom-up, so the row is flipped: in a picture 50 high, row 7 from the top is
  // stored row 42.
  return fixtures::Byte(dib, x, int(dib.height()) - 1 - y, channel);
}

TEST_F(PictureClipboardCopy, TheAreaCountedFromTheTopReadsBack) {
  Dib picture = fixtures::Blank(40, 50, 24);
  // With noise instead of a flat fill, a shifted or flipped area shows up as differing bytes.
  fixtures::Noise(picture, 5);
  ASSERT_EQ(CopyDibAreaToClipboard(&picture, 4, 7, 10, 21), 1);
  const Dib back = Pasted();
  ASSERT_FALSE(back.empty());
  ASSERT_EQ(back.width(), 10u);
  ASSERT_EQ(back.height(), 21u);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 10; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(FromTop(back, x, y, c), FromTop(picture, x + 4, y + 7, c)) << x << ", " << y;
      }
    }
  }
  // The clipboard must also offer the area as an image, not only as the block read above.
  EXPECT_FALSE(qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData()).isNull());
}

TEST_F(PictureClipboardCopy, PaletteAreasKeepTheirColours) {
  Dib picture = fixtures::Blank(8, 8, 4);
  // Blue steps by 16, green falls and red rises, so the 16 entries differ in each channel and a
  // wrong index cannot match.
  for (unsigned i = 0; i < 16; ++i) fixtures::SetColour(picture, i, uint8_t(i * 16), uint8_t(255 - i), uint8_t(i));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) fixtures::SetIndex(picture, x, y, unsigned(x + 3 * y) % 16);
  }
  ASSERT_EQ(CopyDibAreaToClipboard(&picture, 1, 2, 5, 3), 1);
  const Dib back = Pasted();
  ASSERT_EQ(back.width(), 5u);
  ASSERT_EQ(back.height(), 3u);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The expected colour comes from the source's own palette. For x = 0, y = 0 it reads column
      // 1 of stored row 5, whose index is (1 + 3 * 5) % 16 = 0, so the pasted pixel must be blue
      // 0, green 255, red 0.
      const RGBQUAD c = DibColours(picture)[fixtures::Index(picture, x + 1, 8 - 1 - (y + 2))];
      EXPECT_EQ(FromTop(back, x, y, 0), c.rgbBlue);
      EXPECT_EQ(FromTop(back, x, y, 1), c.rgbGreen);
      EXPECT_EQ(FromTop(back, x, y, 2), c.rgbRed);
    }
  }
}

TEST_F(PictureClipboardCopy, RefusedCopiesLeaveTheClipboardAsItWas) {
  struct Case {
    const char* name;
    Dib picture;
    int left, top, width, height;
  };
  // The first two are refused for their depth although the area fits; 16 + 5 = 21 passes the right
  // edge of a 20-wide picture by one column.
  Case cases[] = {
      {"32-bit", fixtures::Blank(20, 20, 32), 0, 0, 5, 5},
      {"48-bit", fixtures::Blank(20, 20, 48), 0, 0, 5, 5},
      {"beyond the right edge", fixtures::Rgb24Filled(20, 20, 1, 2, 3), 16, 0, 5, 5},
      {"negative top", fixtures::Rgb24Filled(20, 20, 1, 2, 3), 0, -1, 5, 5},
      {"zero width", fixtures::Rgb24Filled(20, 20, 1, 2, 3), 0, 0, 0, 5},
      {"no picture", Dib(), 0, 0, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CopyDibAreaToClipboard(&c.picture, c.left, c.top, c.width, c.height), 0);
    ExpectUntouched();
  }
  EXPECT_EQ(CopyDibAreaToClipboard(nullptr, 0, 0, 1, 1), 0);
  ExpectUntouched();
}

}  // namespace
}  // namespace kestrix
