/*
 * Checks screen grabs against a window painted in known colours, and image conversion against
 * small images built in memory. The grab tests need a running QApplication with a readable screen,
 * which is why the program has its own main. Pixels are compared in top-down coordinates through
 * At(), while Index() and Byte() take the stored row, counted from the bottom.
 */
#include "imaging/screen_capture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using namespace fixtures;

// Four quadrants of known colours.
class Pattern : public QWidget {
 public:
  static constexpr QRgb kColours[4] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(10, 20, 220), qRgb(250, 250, 0)};
  // The widget paints each of its pixels itself, so Qt need not erase the background first.
  Pattern() { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int w = width() / 2, h = height() / 2;
    p.fillRect(0, 0, w, h, QColor(kColours[0]));
    // The right and bottom parts take the remainder, so an odd width such as 121 splits into 60
    // and 61 without a gap.
    p.fillRect(w, 0, width() - w, h, QColor(kColours[1]));
    p.fillRect(0, h, w, height() - h, QColor(kColours[2]));
    p.fillRect(w, h, width() - w, height() - h, QColor(kColours[3]));
  }
};

// The colour of image pixel (x, y from the top) of a 24-bit Dib.
QRgb At(const Dib& dib, int x, int y) {
  // Row 0 of the picture is the last one stored: with height 80, y 0 reads stored row 79. The
  // bytes of a pixel lie in the order blue, green, red.
  const int stored = int(dib.height()) - 1 - y;
  return qRgb(Byte(dib, x, stored, 2), Byte(dib, x, stored, 1), Byte(dib, x, stored, 0));
}

TEST(ScreenCapture, GrabsAWindowAsItShows) {
  Pattern window;
  // Without a frame, the geometry set below is exactly the area that is grabbed.
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.setGeometry(200, 150, 120, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.repaint();
  QCoreApplication::processEvents();
  Dib dib;
  // The X server draws asynchronously, and late on a loaded machine: allow seconds.
  for (int attempt = 0; attempt < 250; ++attempt) {
    dib = GrabWindowToDib(&window);
    // The bottom right pixel belongs to the quadrant painted last, so its colour tells that the
    // drawing has arrived. 250 attempts with waits of 20 ms allow about 5 seconds.
    if (dib && At(dib, 119, 79) == Pattern::kColours[3]) break;
    QTest::qWait(20);
  }
  ASSERT_FALSE(dib.empty());
  EXPECT_EQ(dib.bitCount(), 24);
  EXPECT_EQ(dib.width(), 120u);
  EXPECT_EQ(dib.height(), 80u);
  struct Probe {
    int x, y, quadrant;
  };
  // The probes sit at the outer corners and on both sides of the seams, columns 59 and 60 and rows
  // 39 and 40, so a shift by one pixel is noticed.
  for (const Probe& p : {Probe{0, 0, 0}, Probe{59, 39, 0}, Probe{60, 0, 1}, Probe{119, 39, 1}, Probe{0, 40, 2},
                         Probe{59, 79, 2}, Probe{60, 40, 3}, Probe{119, 79, 3}}) {
    EXPECT_EQ(At(dib, p.x, p.y), Pattern::kColours[p.quadrant]) << p.x << "," << p.y;
  }
  EXPECT_TRUE(GrabWindowToDib(nullptr).empty());
}

TEST(ScreenCapture, RectanglesAreClippedToTheDesktop) {
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  const int right = desktop.x() + desktop.width();
  // Of the 100 columns asked for, only the 20 left of the desktop's edge remain.
  Dib dib = GrabScreenRectToDib(RECT{right - 20, 10, right + 80, 50});
  ASSERT_FALSE(dib.empty());
  EXPECT_EQ(dib.width(), 20u);
  EXPECT_EQ(dib.height(), 40u);
  // With the desktop starting at 0,0, clipping leaves columns 0 to 4 and rows 0 to 6.
  Dib corner = GrabScreenRectToDib(RECT{-30, -10, 5, 7});
  ASSERT_FALSE(corner.empty());
  EXPECT_EQ(corner.width(), 5u);
  EXPECT_EQ(corner.height(), 7u);
  EXPECT_TRUE(GrabScreenRectToDib(RECT{10, 10, 10, 20}).empty());
  EXPECT_TRUE(GrabScreenRectToDib(RECT{right + 10, 0, right + 20, 10}).empty());
}

TEST(DibFromImage, BitCountByImageForm) {
  QImage mono(10, 3, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(0);
  mono.setPixel(9, 0, 1);  // top row, last column
  QImage sixteen(5, 2, QImage::Format_Indexed8);
  QImage many(5, 2, QImage::Format_Indexed8);
  QList<QRgb> table16, table256;
  // Each entry has its own colour; entry 15 has red 15 * 16 = 240, which is checked below.
  for (int i = 0; i < 16; ++i) table16.push_back(qRgb(i * 16, 0, 255 - i * 16));
  for (int i = 0; i < 256; ++i) table256.push_back(qRgb(i, i, 0));
  sixteen.setColorTable(table16);
  many.setColorTable(table256);
  sixteen.fill(3);
  many.fill(200);
  // The odd pixel is in the bottom row of the image and must turn up in stored row 0, while the
  // top row keeps index 3.
  sixteen.setPixel(4, 1, 15);
  QImage rgb(4, 2, QImage::Format_ARGB32);
  rgb.fill(qRgb(1, 2, 3));
  rgb.setPixel(0, 0, qRgb(250, 100, 7));
  struct Case {
    const QImage& image;
    int bits;
  };
  for (const Case& c : {Case{mono, 1}, Case{sixteen, 4}, Case{many, 8}, Case{rgb, 24}}) {
    const Dib dib = DibFromImage(c.image);
    ASSERT_FALSE(dib.empty()) << c.bits;
    EXPECT_EQ(dib.bitCount(), c.bits);
    EXPECT_EQ(dib.header().biSize, 40u);
    EXPECT_EQ(dib.header().biPlanes, 1);
    // 0 colours used means the full palette of the bit depth, even where the image's table is
    // shorter, as in the one-bit case of other images.
    EXPECT_EQ(dib.header().biClrUsed, 0u);
    EXPECT_EQ(dib.width(), size_t(c.image.width()));
  }
  const Dib m = DibFromImage(mono);
  EXPECT_EQ(Index(m, 9, 2), 1u);  // the top row is the last stored row
  EXPECT_EQ(Index(m, 9, 0), 0u);
  EXPECT_EQ(DibColours(m)[1].rgbGreen, 255);
  const Dib s = DibFromImage(sixteen);
  EXPECT_EQ(Index(s, 4, 0), 15u);
  EXPECT_EQ(Index(s, 0, 1), 3u);
  EXPECT_EQ(DibColours(s)[15].rgbRed, 240);
  const Dib e = DibFromImage(many);
  EXPECT_EQ(Index(e, 2, 1), 200u);
  EXPECT_EQ(DibColours(e)[200].rgbGreen, 200);
  const Dib t = DibFromImage(rgb);
  EXPECT_EQ(At(t, 0, 0), qRgb(250, 100, 7));
  EXPECT_EQ(At(t, 3, 1), qRgb(1, 2, 3));
  EXPECT_TRUE(DibFromImage(QImage()).empty());
}

}  // namespace
}  // namespace kestrix

// The QApplication has to exist before any test creates a widget or asks for a screen, and it must
// outlive them all.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
