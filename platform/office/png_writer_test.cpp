#include "office/png_writer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

uint32_t BigEndian(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
}

// The filtered rows the IDAT chunks carry, inflated by zlib, which also checks the
// stream's Adler-32; empty, with a failure, when the stream does not inflate to its end.
std::vector<uint8_t> Inflated(const QByteArray& png) {
  std::string stream;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian(png.constData() + at);
    if (png.mid(at + 4, 4) == "IDAT") stream.append(png.constData() + at + 8, length);
    at += 12 + qsizetype(length);
  }
  std::vector<uint8_t> out(1 << 16);
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (z.total_out == out.size()) out.resize(out.size() * 2);
    z.next_out = out.data() + z.total_out;
    z.avail_out = uInt(out.size() - z.total_out);
    rc = inflate(&z, Z_NO_FLUSH);
  }
  out.resize(z.total_out);
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  EXPECT_TRUE(whole) << "zlib: " << rc << ", " << z.avail_in << " bytes left";
  return whole ? out : std::vector<uint8_t>{};
}

// A picture is deflated in stripes of rows that are joined into one stream: at every
// join, on a short last stripe, with rows longer than a stripe, and with stripes of one
// row, libpng must read the same pixels and zlib the whole stream with its checksum.
TEST(EncodePng, StripesJoinIntoOneStreamAtAnySize) {
  struct Case {
    const char* what;
    QImage image;
    size_t channels;
  };
  const Case cases[] = {
      {"several stripes and a short last one", Gradient(300, 250, QImage::Format_RGB32), 3},
      {"a whole number of stripes", Gradient(300, 213, QImage::Format_RGB32), 3},
      {"RGBA over several stripes", Gradient(160, 400, QImage::Format_ARGB32), 4},
      {"rows longer than a stripe", Gradient(25000, 3, QImage::Format_RGB32), 3},
      {"one row longer than a stripe", Gradient(25000, 1, QImage::Format_RGB32), 3},
      {"one grey column, many rows a stripe", Gradient(1, 70000, QImage::Format_Grayscale8), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray png = EncodePng(c.image);
    ExpectSamePixels(c.image, Decoded(png));
    const std::vector<uint8_t> rows = Inflated(png);
    const size_t row_bytes = size_t(c.image.width()) * c.channels + 1;
    ASSERT_EQ(rows.size(), size_t(c.image.height()) * row_bytes);
    for (size_t at = 0; at < rows.size(); at += row_bytes) ASSERT_LE(rows[at], 4) << "row " << at / row_bytes;
  }
}

// The stripes are shared among threads; the bytes must not depend on how many there are,
// nor on the pictures encoded beside each other.
TEST(EncodePng, TheBytesAreTheSameOnAnyNumberOfThreads) {
  const std::vector<QImage> images = {Gradient(300, 250, QImage::Format_RGB32), QImage(),
                                      Gradient(7, 3, QImage::Format_ARGB32), Gradient(1, 70000, QImage::Format_Grayscale8)};
  const std::vector<QByteArray> alone = EncodePngs(images, 1);
  ASSERT_EQ(alone.size(), images.size());
  EXPECT_TRUE(alone[1].isEmpty());
  for (const unsigned threads : {2u, 3u, 8u, 0u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(EncodePngs(images, threads), alone);
  }
  for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(EncodePng(images[i]), alone[i]) << "image " << i;
  EXPECT_TRUE(EncodePngs({}).empty());
}

// Each row takes the filter that leaves it nearest zero: None for values near 0, Sub for
// rows flat along x, Up for a row equal to the one above, Paeth where a row is flat along
// x on its left and flat along y on its right.
TEST(EncodePng, EachRowTakesTheFilterThatLeavesItSmallest) {
  struct Case {
    const char* what;
    std::function<int(int x, int y)> grey;
    uint8_t filter;  // expected of every row but the first
  };
  const Case cases[] = {
      {"a checkerboard of 0 and 1", [](int x, int y) { return (x + y) % 2; }, 0},
      {"rows each of one shade", [](int, int y) { return 40 + 7 * y; }, 1},
      {"columns each of one shade", [](int x, int) { return (x * 29) % 256; }, 2},
      {"shaded by row on the left, by column on the right",
       [](int x, int y) { return x < 64 ? 5 * y : 100 + (x * 13) % 97; }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage image(128, 24, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.scanLine(y)[x] = uchar(c.grey(x, y));
    const QByteArray png = EncodePng(image);
    ExpectSamePixels(image, Decoded(png));
    const std::vector<uint8_t> rows = Inflated(png);
    ASSERT_EQ(rows.size(), 24u * 129u);
    for (int y = 1; y < image.height(); ++y) EXPECT_EQ(rows[size_t(y) * 129], c.filter) << "row " << y;
  }
}

// A flat camera-sized picture, the commonest kind in a report, deflates to almost nothing.
TEST(EncodePng, AFlatPictureDeflatesToAFewKilobytes) {
  QImage image(640, 480, QImage::Format_RGB888);
  image.fill(QColor::fromHsv(200, 160, 200));
  const QByteArray png = EncodePng(image);
  ExpectSamePixels(image, Decoded(png));
  EXPECT_LT(png.size(), 640 * 480 * 3 / 100);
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
