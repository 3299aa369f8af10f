#include "office/png_writer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

namespace office {
namespace {

// Pixels that differ from their neighbours in every channel, so a wrong filter, channel
// order or row stride shows.
QImage Gradient(int w, int h, QImage::Format format) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgba((x * 37 + y) & 0xff, (y * 53 + 3 * x) & 0xff, (x * y + 7) & 0xff,
                                 format == QImage::Format_ARGB32 ? (x * 11 + y * 5) & 0xff : 0xff));
  return image.convertToFormat(format);
}

QImage Decoded(const QByteArray& png) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(png, "PNG")) << "libpng refuses the stream";
  return image;
}

// Equal as unpremultiplied RGBA; grey compares as grey.
void ExpectSamePixels(const QImage& expected, const QImage& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  const QImage a = expected.convertToFormat(QImage::Format_RGBA8888);
  const QImage b = actual.convertToFormat(QImage::Format_RGBA8888);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << "at " << x << "," << y;
}

TEST(EncodePng, DecodesToTheSamePixelsInEveryFormat) {
  struct Case {
    const char* what;
    QImage image;
    bool alpha;
    bool grey;
  };
  QImage indexed(5, 3, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3), qRgb(250, 0, 9), qRgb(0, 128, 255)});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) indexed.setPixel(x, y, uint((x + y) % 3));
  const Case cases[] = {
      {"RGB32", Gradient(33, 17, QImage::Format_RGB32), false, false},
      {"RGB888 with an odd row length", Gradient(7, 5, QImage::Format_RGB888), false, false},
      {"ARGB32 with varying alpha", Gradient(19, 9, QImage::Format_ARGB32), true, false},
      {"premultiplied ARGB", Gradient(8, 8, QImage::Format_ARGB32_Premultiplied), true, false},
      {"grey", Gradient(21, 4, QImage::Format_Grayscale8), false, true},
      {"indexed", indexed, false, false},
      {"one pixel", Gradient(1, 1, QImage::Format_RGB32), false, false},
      {"one column", Gradient(1, 40, QImage::Format_RGB32), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage back = Decoded(EncodePng(c.image));
    EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
    EXPECT_EQ(back.isGrayscale(), c.grey);
    ExpectSamePixels(c.image, back);
  }
}

TEST(EncodePng, KeepsTheResolutionWhenTheImageHasOne) {
  QImage image = Gradient(4, 4, QImage::Format_RGB32);
  image.setDotsPerMeterX(11811);  // 300 dpi
  image.setDotsPerMeterY(5906);
  const QImage back = Decoded(EncodePng(image));
  EXPECT_EQ(back.dotsPerMeterX(), 11811);
  EXPECT_EQ(back.dotsPerMeterY(), 5906);
}

TEST(EncodePng, ALargePhotoLikeImageRoundTripsAndCompresses) {
  // Large enough that the deflated rows need more than one pass of the output buffer
  // logic in a naive writer, and smooth enough that the Sub filter should pay.
  QImage image(1200, 900, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 1200, 900);
  gradient.setColorAt(0, QColor(10, 40, 200));
  gradient.setColorAt(1, QColor(240, 180, 20));
  painter.fillRect(image.rect(), gradient);
  painter.end();
  const QByteArray png = EncodePng(image);
  ExpectSamePixels(image, Decoded(png));
  EXPECT_LT(png.size(), 1200 * 900 * 3 / 4) << "the smooth picture hardly compressed";
}

TEST(EncodePng, ANullImageGivesNothing) { EXPECT_TRUE(EncodePng(QImage()).isEmpty()); }

}  // namespace
}  // namespace office
