/*
 * Checks text labels burnt into a Dib and SVG pictures rendered to a Dib, both by the pixels that
 * come out. The label tests need a running QApplication, because TextStampInit leaves the stamp
 * empty without one. Pictures are compared as they show on screen or through their stored bytes,
 * where row 0 is the bottom row and channel 0 is blue.
 */
#include "imaging/text_stamp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "golden_image.h"
#include "imaging/dib_fixtures.h"
#include "imaging/vector_picture.h"
#include "screen_dpi.h"

namespace kestrix {
namespace {

// The picture as it shows: rows top first, colours from the stored BGR bytes.
QImage Shown(const Dib& dib) {
  QImage image(int(dib.width()), int(dib.height()), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int stored = image.height() - 1 - y;
      image.setPixel(x, y,
                     qRgb(fixtures::Byte(dib, x, stored, 2), fixtures::Byte(dib, x, stored, 1),
                          fixtures::Byte(dib, x, stored, 0)));
    }
  return image;
}

TEST(TextStamp, ALetterBurntIntoAGreyPictureMatchesItsReviewedPicture) {
  // The reference picture holds the letter in this font; with another one the comparison would
  // fail for a reason unrelated to the drawing.
  ASSERT_EQ(QApplication::font("QMenu").family(), QStringLiteral("DejaVu Sans"));
  Dib picture = fixtures::Rgb24Filled(24, 20, 128, 128, 128);
  TextStamp stamp;
  TextStampInit(stamp, picture);
  ASSERT_TRUE(stamp.font.has_value());
  EXPECT_EQ(stamp.font->styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
  // The colour is 0x00BBGGRR, so 0x0000FF is red and shows as (255, 0, 0).
  TextStampDraw(stamp, QStringLiteral("A"), 12, 10, 0x0000FF, false);
  const QImage shown = Shown(picture);
  EXPECT_TRUE(MatchesGolden(shown, "text_stamp_A"));
  // Only the two colours: no antialiased edge pixels.
  int red = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb p = shown.pixel(x, y);
      ASSERT_TRUE(p == qRgb(255, 0, 0) || p == qRgb(128, 128, 128)) << x << "," << y;
      red += p == qRgb(255, 0, 0);
    }
  // A label that was never drawn would pass the loop above, so some red pixels are required.
  EXPECT_GT(red, 10);
}

TEST(TextStamp, XorInvertsTheLabelAndEmptyTextsOrStampsDrawNothing) {
  Dib picture = fixtures::Rgb24Filled(30, 20, 10, 20, 30);
  const std::vector<uint8_t> before = fixtures::Pixels(picture);
  TextStamp empty;
  TextStampDraw(empty, QStringLiteral("8"), 15, 10, 0xFFFFFF, false);
  TextStamp stamp;
  TextStampInit(stamp, picture);
  TextStampDraw(stamp, QString(), 15, 10, 0xFFFFFF, false);
  EXPECT_EQ(fixtures::Pixels(picture), before);
  // Colour 0 shows that XOR mode flips against white instead of using the colour: blue goes from
  // 10 to 245.
  TextStampDraw(stamp, QStringLiteral("8"), 15, 10, 0, true);
  int inverted = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) inverted += fixtures::Byte(picture, x, y, 0) == (10 ^ 0xFF);
  EXPECT_GT(inverted, 5);
  TextStampDraw(stamp, QStringLiteral("8"), 15, 10, 0, true);  // twice: back as it was
  EXPECT_EQ(fixtures::Pixels(picture), before);
}

TEST(VectorPicture, PhysicalSizesFollowTheScreenDpiAndPixelSizesStay) {
  struct Case {
    const char* width;
    const char* height;
    double dpi;
    int pixelsX, pixelsY;
  };
  // 72pt and 6pc are both one inch, hence 96 pixels at 96 dpi. Sizes are rounded to the nearest
  // pixel: 10.6mm is 40.06 and gives 40, 0.1in is 9.6 and gives 10. Plain numbers and px ignore
  // the dpi, as the row with 200 shows.
  const Case cases[] = {{"25.4mm", "25.4mm", 96, 96, 96},
                        {"2.54cm", "1in", 120, 120, 120},
                        {"72pt", "6pc", 96, 96, 96},
                        {"40", "30px", 200, 40, 30},
                        {"10.6mm", "0.1in", 96, 40, 10}};
  for (const Case& c : cases) {
    const QByteArray svg =
        QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' viewBox='0 0 10 10'>"
            "<rect x='0' y='0' width='5' height='10' fill='#ff0000'/></svg>")
            .arg(QLatin1String(c.width), QLatin1String(c.height))
            .toUtf8();
    const Dib dib = DibFromVectorPicture(svg, c.dpi, c.dpi);
    ASSERT_FALSE(dib.empty()) << c.width;
    EXPECT_EQ(dib.bitCount(), 24);
    EXPECT_EQ(int(dib.width()), c.pixelsX) << c.width;
    EXPECT_EQ(int(dib.height()), c.pixelsY) << c.height;
    // Left half red, right half the white background.
    EXPECT_EQ(fixtures::Byte(dib, 0, 0, 2), 255);
    // Red and white both have full red, so blue is what tells the rectangle from the background.
    EXPECT_EQ(fixtures::Byte(dib, 0, 0, 0), 0);
    EXPECT_EQ(fixtures::Byte(dib, int(dib.width()) - 1, 0, 0), 255);
  }
}

TEST(VectorPicture, BrokenEmptyOrHugePicturesGiveNothing) {
  const char* pictures[] = {
      "not a picture",
      "<svg xmlns='http://www.w3.org/2000/svg' width='0mm' height='10mm'/>",
      "<svg xmlns='http://www.w3.org/2000/svg' width='100000in' height='100000in'/>",
  };
  // Covers text that is no SVG, a zero width, and a side of 100000 x 96 = 9600000 pixels; each
  // must give an empty Dib.
  for (const char* p : pictures)
    EXPECT_TRUE(DibFromVectorPicture(QByteArray(p), 96, 96).empty()) << p;
  // Without a size the view box gives it.
  const Dib boxed =
      DibFromVectorPicture(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 12 "
                                      "7'><rect width='12' height='7'/></svg>"));
  ASSERT_FALSE(boxed.empty());
  // The view box is 12 by 7 units, and each unit becomes one pixel.
  EXPECT_EQ(boxed.width(), 12u);
  EXPECT_EQ(boxed.height(), 7u);
}

}  // namespace
}  // namespace kestrix
