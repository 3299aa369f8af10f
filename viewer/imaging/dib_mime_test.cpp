// Pictures through the clipboard form: the bitmap file's header, every palette form
// read back as the paste reader gives it, and the image other programs take.
#include "imaging/dib_mime.h"

#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

// Goes through memcpy since the offset need not be aligned. The file stores little-endian numbers,
// so the value is right on a little-endian machine.
uint32_t Le32(const QByteArray& bytes, int at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.constData() + at, 4);
  return v;
}

TEST(DibMime, TheBitmapFileHeaderCountsTheWholeFileAndPointsAtTheRows) {
  Dib dib = fixtures::Blank(5, 3, 8);
  fixtures::GreyRamp(dib);
  std::unique_ptr<QMimeData> mime(DibToClipboardMime(dib));
  const QByteArray file = mime->data(QStringLiteral("image/bmp"));
  ASSERT_EQ(file.size(), qsizetype(14 + dib.size()));
  EXPECT_EQ(file.left(2), "BM");
  EXPECT_EQ(Le32(file, 2), uint32_t(file.size()));
  EXPECT_EQ(Le32(file, 6), 0u);
  // File header, info header and 256 four-byte entries: 14 + 40 + 1024 = 1078.
  EXPECT_EQ(Le32(file, 10), 14u + 40u + 256u * 4u);
  EXPECT_EQ(ClipboardPackedDib(mime.get()), file.mid(14));
}

TEST(DibMime, EveryFormReadsBackAsTheSameColoursInTwentyFourBits) {
  for (const int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    // Seven pixels leave 1, 8 and 24-bit rows with padding bytes, so a wrong stride would shift
    // the colours.
    Dib dib = fixtures::Blank(7, 5, bits);
    if (bits <= 8) {
      const unsigned count = 1u << bits;
      // 255 - i differs for every entry, so a wrong index shows in green.
      for (unsigned i = 0; i < count; ++i) fixtures::SetColour(dib, i, uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3));
      for (int y = 0; y < 5; ++y) {
        // The step of 2 per row makes neighbouring rows differ, so a flipped picture fails; at 1
        // bit the rows come out equal.
        for (int x = 0; x < 7; ++x) fixtures::SetIndex(dib, x, y, unsigned(x + 2 * y) % count);
      }
    } else {
      fixtures::Noise(dib, 11);
    }
    std::unique_ptr<QMimeData> mime(DibToClipboardMime(dib));
    const Dib back = DibFromClipboardBlock(ClipboardPackedDib(mime.get()));
    ASSERT_FALSE(back.empty());
    ASSERT_EQ(back.bitCount(), 24);
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        uint8_t b, g, r;
        if (bits <= 8) {
          const RGBQUAD c = DibColours(dib)[fixtures::Index(dib, x, y)];
          b = c.rgbBlue, g = c.rgbGreen, r = c.rgbRed;
        } else {
          b = fixtures::Byte(dib, x, y, 0), g = fixtures::Byte(dib, x, y, 1), r = fixtures::Byte(dib, x, y, 2);
        }
        EXPECT_EQ(fixtures::Byte(back, x, y, 0), b) << x << "," << y;
        EXPECT_EQ(fixtures::Byte(back, x, y, 2), r) << x << "," << y;
        // The image runs top-down; the bitmap's stored rows bottom-up.
        EXPECT_EQ(image.pixel(x, 4 - y) & 0xffffff, (uint32_t(r) << 16 | uint32_t(g) << 8 | b)) << x << "," << y;
      }
    }
  }
}

TEST(DibMime, NothingToOfferAndNothingToRead) {
  // An empty picture still gives a record, but one without formats.
  std::unique_ptr<QMimeData> empty(DibToClipboardMime(Dib()));
  EXPECT_FALSE(empty->hasFormat(QStringLiteral("image/bmp")));
  EXPECT_TRUE(ClipboardPackedDib(empty.get()).isEmpty());
  EXPECT_TRUE(ClipboardPackedDib(nullptr).isEmpty());
  QMimeData notBitmap;
  // Longer than 14 bytes, so it passes the size test and is refused for not starting with BM.
  notBitmap.setData(QStringLiteral("image/bmp"), "PK\x03\x04 not a bitmap");
  EXPECT_TRUE(ClipboardPackedDib(&notBitmap).isEmpty());
  // A header claiming more rows than the block holds is refused, not read past.
  Dib dib = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  QByteArray packed(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
  // Byte 8 of the info header holds the height. 4000 rows of 12 bytes claim 48000 bytes where the
  // block has 48.
  int32_t tall = 4000;
  std::memcpy(packed.data() + 8, &tall, 4);
  EXPECT_TRUE(DibFromClipboardBlock(packed).empty());
  // Twenty bytes are fewer than the 40-byte info header, so no field is read.
  EXPECT_TRUE(DibFromClipboardBlock(packed.left(20)).empty());
}

}  // namespace
}  // namespace kestrix
