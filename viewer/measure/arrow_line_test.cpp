/*
 * Paints lines onto small white images and checks single pixels, pixel counts, the moved end
 * points and the painter's state. Most tests go through Drawn, which passes the moved ends back in
 * its arguments; the last one compares all five codes with a stored picture.
 */
#include "arrow_line.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "golden_image.h"

namespace kestrix {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;

QImage Blank(int w = 64, int h = 48) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

QPen RedPen() {
  QPen pen(QColor(255, 0, 0));
  // Width 0 is Qt's cosmetic pen, one pixel wide under any transform, which keeps the pixel counts
  // exact.
  pen.setWidth(0);
  return pen;
}

int Count(const QImage& image, QRgb colour, QRect area) {
  int n = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
  // bounds.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

// A red line from `s` to `e` with a yellow fill on a blank picture; the moved ends
// come back in `s` and `e`.
QImage Drawn(QPoint& s, QPoint& e, int startCode, int endCode) {
  QImage image = Blank();
  QPainter painter(&image);
  DrawArrowLine(painter, s, e, RedPen(), RGB(255, 255, 0), startCode, endCode);
  return image;
}

TEST(ArrowLine, ABarCrossesAHorizontalEnd) {
  QPoint s(4, 20), e(44, 20);
  const QImage image = Drawn(s, e, 0, 3);
  EXPECT_EQ(s, QPoint(4, 20));
  EXPECT_EQ(e, QPoint(28, 20)) << "the marked end moves 16 inwards";
  // Half of the 16-unit vector reaches 8 pixels to either side of row 20, so rows 12 to 28 are red
  // and 11 and 29 stay white.
  for (int dy = -8; dy <= 8; ++dy) EXPECT_EQ(image.pixel(44, 20 + dy), kRed) << dy;
  EXPECT_EQ(image.pixel(44, 11), kWhite);
  EXPECT_EQ(image.pixel(44, 29), kWhite);
}

TEST(ArrowLine, AFilledHeadTakesTheFillAndLeavesThePainterAsItWas) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setPen(QPen(Qt::green));
  painter.setBrush(Qt::blue);
  QPoint s(4, 20), e(44, 20);
  DrawArrowLine(painter, s, e, RedPen(), RGB(255, 255, 0), 0, 2);
  EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
  EXPECT_EQ(painter.brush().color(), QColor(Qt::blue));
  painter.end();
  EXPECT_EQ(image.pixel(20, 20), kRed) << "the line";
  // Eleven pixels from the tip the head is 8 * 11 / 16 = 5.5 to either side, so two rows above the
  // axis lies inside.
  EXPECT_EQ(image.pixel(33, 18), kYellow) << "inside the head";
  EXPECT_GT(Count(image, kYellow, QRect(28, 12, 17, 17)), 20);
  EXPECT_EQ(image.pixel(28, 13), kRed) << "the head's outline at its base";
}

TEST(ArrowLine, CodesOutsideOneToFiveDrawNothingAtTheirEnd) {
  for (const int code : {0, 6, -1}) {
    QPoint s(4, 20), e(44, 20);
    const QImage image = Drawn(s, e, code, code);
    // Columns 4 to 44 inclusive make 41 pixels.
    EXPECT_EQ(Count(image, kRed, image.rect()), 41) << "only the line, " << code;
    EXPECT_EQ(e, code == 0 ? QPoint(44, 20) : QPoint(28, 20)) << code;
  }
}

TEST(ArrowLine, AShortLineStillDrawsBetweenItsUnmovedEnds) {
  QPoint s(20, 20), e(30, 20);
  const QImage image = Drawn(s, e, 1, 1);
  // Here n = 10 and u = -16, so the start moves from 20 to 36 and the end from 30 to 14.
  EXPECT_EQ(s, QPoint(36, 20));
  EXPECT_EQ(e, QPoint(14, 20)) << "moved past each other";
  for (int x = 20; x <= 30; ++x) EXPECT_EQ(image.pixel(x, 20), kRed) << x;

  // With n = 0 the function returns before it changes either end.
  QPoint a(10, 10), b(10, 10);
  const QImage none = Drawn(a, b, 5, 5);
  EXPECT_EQ(Count(none, kRed, none.rect()), 0);
  EXPECT_EQ(a, QPoint(10, 10));
}

TEST(ArrowLine, EachCodeLooksAsBefore) {
  QImage image = Blank(200, 60);
  QPainter painter(&image);
  for (int code = 1; code <= 5; ++code) {
    // Ends 30 across and 40 up give n = 50, u = -9 and v = 12, so the truncation of 9.6 and 12.8
    // shows in the picture too.
    QPoint s(10 + 38 * (code - 1), 50), e(40 + 38 * (code - 1), 10);
    DrawArrowLine(painter, s, e, RedPen(), RGB(255, 255, 0), code, code);
  }
  painter.end();
  EXPECT_TRUE(MatchesGolden(image, "arrow_line_codes"));
}

}  // namespace
}  // namespace kestrix
