#include "manual_count_marks.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QRegion>

#include <gtest/gtest.h>

#include <random>

#include "screen_dpi.h"

namespace kestrix {
namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

ManualCountClass Marks(uint32_t colour, uint8_t size, uint8_t shape, std::vector<ViewPoint> marks) {
  return ManualCountClass{QString(), colour, size, shape, std::move(marks)};
}

class ManualMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    savedX_ = ScreenDpiX;
    savedY_ = ScreenDpiY;
    ScreenDpiX = ScreenDpiY = 96;
  }
  void TearDown() override {
    ScreenDpiX = savedX_;
    ScreenDpiY = savedY_;
  }
  static QImage Render(const ManualCountList& classes, ZoomRatio zoom = {1, 1}, bool numbers = false,
                       int weight = 400, int percent = 100, QSize size = {96, 64}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawManualMarks(painter, classes, zoom, weight, percent, numbers);
    return image;
  }
  // The smallest rectangle holding every pixel that is not white, and their number.
  static std::pair<QRect, int> Inked(const QImage& image, QRect within = {}) {
    if (within.isNull()) within = image.rect();
    QRect box;
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
      for (int x = within.left(); x <= within.right(); ++x) {
        if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
        box |= QRect(x, y, 1, 1);
        ++n;
      }
    }
    return {box, n};
  }

 private:
  int savedX_ = 96, savedY_ = 96;
};

TEST_F(ManualMarks, SquaresFillTwiceTheHalfSizeAroundTheMarkWhateverTheZoom) {
  const ManualCountList size3{Marks(kRed, 3, kMarkSquare, {{10, 10}})};
  const QImage one = Render(size3);
  EXPECT_EQ(Inked(one), std::make_pair(QRect(7, 7, 6, 6), 36));
  EXPECT_EQ(one.pixel(7, 7), qRgb(255, 0, 0));

  const ManualCountList moved{Marks(kRed, 3, kMarkSquare, {{5, 4}})};
  EXPECT_EQ(Inked(Render(moved, {4, 1})), std::make_pair(QRect(17, 13, 6, 6), 36));
  // 1:2 rounds the position as MulDiv does: 5 / 2 shows at 3.
  EXPECT_EQ(Inked(Render(moved, {1, 2})).first, QRect(0, -1, 6, 6) & QRect(0, 0, 96, 64));

  // At 192 DPI the half-size doubles; at 200 % as well.
  ScreenDpiX = 192;
  EXPECT_EQ(Inked(Render(size3)).first, QRect(4, 4, 12, 12));
  ScreenDpiX = 96;
  EXPECT_EQ(Inked(Render(size3, {1, 1}, false, 400, 200)).first, QRect(4, 4, 12, 12));
}

TEST_F(ManualMarks, EachShapeHasItsCornersOnTheNineByNineSquare) {
  // Size 4 at 96 DPI: the figure's square runs from the mark - 4 to the mark + 4.
  struct Case {
    int shape;
    std::vector<QPoint> inked, clear;  // offsets from the square's top-left corner
  };
  const Case cases[] = {
      {kMarkTriangleUp, {{4, 0}, {0, 8}, {8, 8}, {4, 8}}, {{0, 0}, {8, 0}, {1, 1}}},
      {kMarkTriangleDown, {{4, 8}, {0, 0}, {8, 0}, {4, 0}}, {{0, 8}, {8, 8}, {1, 7}}},
      {kMarkTriangleRight, {{0, 0}, {0, 8}, {8, 4}, {0, 4}}, {{8, 0}, {8, 8}, {7, 1}}},
      {kMarkTriangleLeft, {{8, 8}, {8, 0}, {0, 4}, {8, 4}}, {{0, 0}, {0, 8}, {1, 1}}},
      {kMarkDiamond, {{0, 4}, {4, 0}, {8, 4}, {4, 8}, {4, 4}}, {{0, 0}, {8, 0}, {0, 8}, {8, 8}, {1, 2}}},
      {kMarkCircle, {{4, 0}, {0, 4}, {4, 4}}, {{0, 0}, {8, 0}, {0, 8}, {8, 8}}},
  };
  for (const Case& c : cases) {
    const QImage image = Render({Marks(kBlue, 4, uint8_t(c.shape), {{20, 20}})});
    const QPoint corner(16, 16);
    EXPECT_EQ(Inked(image).first, QRect(16, 16, 9, 9)) << "shape " << c.shape;
    for (QPoint p : c.inked) EXPECT_EQ(image.pixel(corner + p), qRgb(0, 0, 255)) << c.shape << " at " << p.x() << "," << p.y();
    for (QPoint p : c.clear) EXPECT_EQ(image.pixel(corner + p), qRgb(255, 255, 255)) << c.shape << " at " << p.x() << "," << p.y();
  }
  // A shape value no editor offers is drawn round.
  EXPECT_EQ(Render({Marks(kBlue, 4, 9, {{20, 20}})}), Render({Marks(kBlue, 4, kMarkCircle, {{20, 20}})}));
}

TEST_F(ManualMarks, NumbersStartAtOneInEachClassAndAreLeftOutWhenOff) {
  // The red class's second mark and the blue class's only mark sit at the same place
  // in two renderings; only the blue one shows "1" as a lone red mark would.
  const ViewPoint at{12, 40};
  const ManualCountList both{Marks(kRed, 3, kMarkSquare, {{12, 12}, at}), Marks(kRed, 3, kMarkSquare, {}),
                             Marks(kBlue, 3, kMarkSquare, {{60, 40}})};
  const QImage numbered = Render(both, {1, 1}, true);
  const QRect redText(at.x + 6, at.y - 14, 24, 28);
  const QRect blueText(60 + 6, 40 - 14, 24, 28);
  const QImage loneRed = Render({Marks(kRed, 3, kMarkSquare, {at})}, {1, 1}, true);
  const QImage loneBlue = Render({Marks(kBlue, 3, kMarkSquare, {{60, 40}})}, {1, 1}, true);
  ASSERT_GT(Inked(numbered, blueText).second, 0) << "a number is drawn";
  EXPECT_EQ(numbered.copy(blueText), loneBlue.copy(blueText));
  EXPECT_NE(numbered.copy(redText), loneRed.copy(redText)) << "the red class's second mark is 2";
  // The numbers take their class's colour.
  for (int y = blueText.top(); y <= blueText.bottom(); ++y)
    for (int x = blueText.left(); x <= blueText.right(); ++x)
      EXPECT_EQ(qRed(numbered.pixel(x, y)), qGreen(numbered.pixel(x, y))) << "blue ink only";

  // Without numbering only the three squares are drawn.
  const QImage plain = Render(both);
  EXPECT_EQ(Inked(plain).second, 3 * 36);
}

TEST_F(ManualMarks, AClassWithoutMarksChangesNothingAndThePainterIsLeftAsItWas) {
  const ManualCountList alone{Marks(kBlue, 2, kMarkDiamond, {{30, 30}, {40, 20}})};
  const ManualCountList withEmpty{Marks(kRed, 7, kMarkCircle, {}), alone[0], Marks(kRed, 1, kMarkSquare, {})};
  EXPECT_EQ(Render(withEmpty, {1, 1}, true), Render(alone, {1, 1}, true));

  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::green, 3));
  painter.setBrush(Qt::yellow);
  QFont font = painter.font();
  font.setPixelSize(5);
  painter.setFont(font);
  DrawManualMarks(painter, {Marks(kRed, 7, kMarkCircle, {})}, {1, 1}, 400, 100, true);
  EXPECT_EQ(Inked(image).second, 0);
  DrawManualMarks(painter, withEmpty, {1, 1}, 900, 100, true);
  EXPECT_EQ(painter.pen(), QPen(Qt::green, 3));
  EXPECT_EQ(painter.brush(), QBrush(Qt::yellow));
  EXPECT_EQ(painter.font().pixelSize(), 5);
}

TEST_F(ManualMarks, ExportSizeAndWeightScaleTheMarksAndThickenTheNumbers) {
  const ManualCountList one{Marks(kRed, 3, kMarkSquare, {{20, 30}})};
  const QImage normal = Render(one, {1, 1}, true, 400, 100, {160, 80});
  const QImage heavy = Render(one, {1, 1}, true, 900, 200, {160, 80});
  // 200 %: half-size 6, a 12 x 12 square; numbers 22 pixels high instead of 11.
  EXPECT_EQ(ManualMarkHalfSize(3, 200, 96), 6);
  EXPECT_EQ(ManualNumberHeight(3, 100, 96), 11);
  EXPECT_EQ(ManualNumberHeight(3, 200, 96), 21);
  EXPECT_EQ(Inked(heavy, QRect(0, 0, 32, 80)).first, QRect(14, 24, 12, 12));
  const int normalInk = Inked(normal, QRect(26, 0, 134, 80)).second;
  const int heavyInk = Inked(heavy, QRect(32, 0, 128, 80)).second;
  EXPECT_GT(heavyInk, 4 * normalInk) << "twice the size and heavier strokes";

  // The weight alone: the same size's number holds more ink at 900 than at 400.
  const QImage bold = Render(one, {1, 1}, true, 900, 100, {160, 80});
  EXPECT_GT(Inked(bold, QRect(26, 0, 134, 80)).second, Inked(normal, QRect(26, 0, 134, 80)).second);
}

// Numbers are placed glyph by glyph, not laid out one by one, and drawn in batches:
// every class's numbers, of one to five digits, at even and odd heights, in boxes cut
// by the picture's top and left edges, at the view's and the export's sizes and
// weights, spread out or crowded over each other and over later figures, must come out
// pixel for pixel as drawText draws them after each figure in turn.
TEST_F(ManualMarks, NumbersComeOutAsDrawTextDrawsThemAfterEachFigure) {
  struct Case {
    int percent, weight;
    bool crowded;
  };
  const ViewPoint away{-100000, -100000};
  for (const Case c : {Case{100, 400, false}, Case{33, 400, false}, Case{133, 700, false}, Case{400, 900, false},
                       Case{5, 400, false}, Case{100, 400, true}, Case{250, 700, true}}) {
    SCOPED_TRACE(testing::Message() << c.percent << " % weight " << c.weight << (c.crowded ? " crowded" : ""));
    const int cell = c.percent / 2 + 40, line = c.percent / 4 + 12;
    const QSize picture(24 * cell, 7 * line + 40);
    std::mt19937 random(11);
    ManualCountList classes;
    for (uint8_t size = 1; size <= 7; ++size) {
      // 9,990 marks far outside the picture first, so the visible ones carry four- and
      // five-digit numbers; then a row of marks a little apart, the first ones cut, or
      // 60 marks thrown into a small corner.
      std::vector<ViewPoint> marks(9990, away);
      if (c.crowded) {
        std::uniform_int_distribution<int> x(-4, 3 * cell), y(-4, 2 * line);
        for (int i = 0; i < 60; ++i) marks.push_back({x(random), y(random)});
      } else {
        for (int i = 0; i < 24; ++i) marks.push_back({i * cell - 5 + i % 3, (size - 1) * line - 3 + i % 2});
      }
      classes.push_back(Marks(size % 2 ? kRed : kBlue, size, uint8_t(size - 1), std::move(marks)));
    }
    const QImage drawn = Render(classes, {1, 1}, true, c.weight, c.percent, picture);

    QImage expected(picture, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    QFont font = QGuiApplication::font();
    font.setWeight(QFont::Weight(c.weight));
    for (const ManualCountClass& k : classes) {
      const int h = ManualMarkHalfSize(k.size, c.percent, 96), t = ManualNumberHeight(k.size, c.percent, 96);
      font.setPixelSize(std::max(1, t));
      unsigned sequence = 0;
      for (const ViewPoint m : k.marks) {
        if (++sequence, m.x == away.x) continue;
        DrawManualMarks(painter, {Marks(k.colour, k.size, k.shape, {m})}, {1, 1}, c.weight, c.percent, false);
        painter.setFont(font);
        painter.setPen(QColor(int(k.colour & 0xFF), int((k.colour >> 8) & 0xFF), int((k.colour >> 16) & 0xFF)));
        painter.drawText(QRect(QPoint(m.x + 2 * h, m.y - h - t), QPoint(m.x + 2 * h + 32 * t, m.y + h + t)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(sequence));
      }
    }
    painter.end();
    ASSERT_GT(Inked(drawn).second, Inked(Render(classes, {1, 1}, false, c.weight, c.percent, picture)).second);
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) differing += drawn.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

// A view zoomed in paints only what lies on its viewport and within the clip: marks
// out of sight are skipped, and every mark that reaches the viewport, its figure or
// only its number, must still show exactly as in the whole picture.
TEST_F(ManualMarks, APaintedWindowShowsExactlyItsPartOfTheWholePicture) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x(-20, 259), y(-20, 179);
  ManualCountList classes;
  for (uint8_t size = 1; size <= 7; ++size) {
    std::vector<ViewPoint> marks;
    for (int i = 0; i < 60; ++i) marks.push_back({x(random), y(random)});
    classes.push_back(Marks(size % 2 ? kRed : kBlue, size, uint8_t(size - 1), std::move(marks)));
  }
  const ZoomRatio zoom{2, 1};
  const QImage whole = Render(classes, zoom, true, 400, 100, {520, 360});
  struct Case {
    QPoint origin;  // the window's top-left corner in the whole picture
    QSize size;
    QRect clip;  // in window coordinates; null for none
  };
  for (const Case c : {Case{{0, 0}, {520, 360}, {}}, Case{{130, 90}, {160, 100}, {}}, Case{{300, 200}, {220, 160}, {}},
                       Case{{100, 60}, {200, 150}, QRect(30, 20, 90, 70)}}) {
    SCOPED_TRACE(testing::Message() << c.origin.x() << "," << c.origin.y() << " clip " << c.clip.width());
    QImage window(c.size, QImage::Format_RGB32);
    window.fill(Qt::white);
    QPainter painter(&window);
    if (!c.clip.isNull()) painter.setClipRect(c.clip);
    painter.translate(-c.origin);
    DrawManualMarks(painter, classes, zoom, 400, 100, true);
    painter.end();
    const QRect shown = c.clip.isNull() ? window.rect() : c.clip;
    int differing = 0, inked = 0;
    for (int wy = 0; wy < window.height(); ++wy) {
      for (int wx = 0; wx < window.width(); ++wx) {
        const QRgb expected = shown.contains(wx, wy) ? whole.pixel(c.origin + QPoint(wx, wy)) : qRgb(255, 255, 255);
        differing += window.pixel(wx, wy) != expected;
        inked += expected != qRgb(255, 255, 255);
      }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(differing, 0);
  }
}

// Figures on a picture in memory are stamped pixel by pixel; on any other device (here
// a pixmap) the painter draws each one. Both must set the same pixels: every shape at
// half-sizes from 0 to 28, marks cut by the picture's edges, a shifted painter with a
// clip, and pictures with and without alpha.
TEST_F(ManualMarks, StampedFiguresSetThePixelsThePainterDraws) {
  struct Case {
    QImage::Format format;
    QPoint shift;
    QRect clip;  // null for none
    int percent;
  };
  const Case cases[] = {
      {QImage::Format_RGB32, {0, 0}, {}, 100},       {QImage::Format_RGB32, {0, 0}, {}, 5},
      {QImage::Format_RGB32, {0, 0}, {}, 400},       {QImage::Format_ARGB32_Premultiplied, {0, 0}, {}, 250},
      {QImage::Format_ARGB32, {-37, 21}, QRect(13, 9, 150, 101), 133},
  };
  const uint32_t colours[] = {kRed, kBlue, 0x30A0C0};
  std::mt19937 random(3);
  std::uniform_int_distribution<int> x(-30, 230), y(-30, 150);
  ManualCountList classes;
  for (uint8_t shape = 0; shape <= 7; ++shape) {
    for (uint8_t size = 1; size <= 7; size = uint8_t(size + 3)) {
      std::vector<ViewPoint> marks;
      for (int i = 0; i < 12; ++i) marks.push_back({x(random), y(random)});
      classes.push_back(Marks(colours[(shape + size) % 3], size, shape, std::move(marks)));
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " at " << c.percent << " %");
    const auto draw = [&](QPaintDevice& device, bool direct) {
      QPainter painter(&device);
      painter.fillRect(QRect(0, 0, device.width(), device.height()), Qt::white);
      if (!c.clip.isNull()) painter.setClipRect(c.clip);
      painter.translate(c.shift);
      EXPECT_EQ(ManualMarksWrittenDirectly(painter), direct);
      DrawManualMarks(painter, classes, {1, 1}, 400, c.percent, false);
    };
    QImage stamped(200, 120, c.format);
    draw(stamped, true);
    QPixmap drawn(200, 120);
    draw(drawn, false);
    const QImage painted = drawn.toImage();
    int differing = 0;
    for (int py = 0; py < stamped.height(); ++py)
      for (int px = 0; px < stamped.width(); ++px) differing += stamped.pixel(px, py) != painted.pixel(px, py);
    EXPECT_GT(Inked(painted).second, c.percent < 10 ? 50 : 2000);
    EXPECT_EQ(differing, 0);
  }
}

// Where the painter would blend, scale, shift by part of a pixel or clip to a shape,
// it draws the figures itself.
TEST_F(ManualMarks, FiguresAreWrittenDirectlyOnlyWhereNothingButTheirPixelsChange) {
  struct Case {
    const char* what;
    QImage::Format format;
    void (*set)(QPainter&);
    bool direct;
  };
  const Case cases[] = {
      {"plain", QImage::Format_RGB32, [](QPainter&) {}, true},
      {"whole-pixel shift", QImage::Format_RGB32, [](QPainter& p) { p.translate(-7, 3); }, true},
      {"rectangular clip", QImage::Format_ARGB32, [](QPainter& p) { p.setClipRect(QRect(2, 3, 20, 10)); }, true},
      {"part of a pixel", QImage::Format_RGB32, [](QPainter& p) { p.translate(0.5, 0); }, false},
      {"scaled", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 2); }, false},
      {"half opaque", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); }, false},
      {"xor", QImage::Format_ARGB32_Premultiplied,
       [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }, false},
      {"round clip", QImage::Format_RGB32,
       [](QPainter& p) { p.setClipRegion(QRegion(QRect(0, 0, 30, 30), QRegion::Ellipse)); }, false},
      {"16-bit picture", QImage::Format_RGB16, [](QPainter&) {}, false},
  };
  for (const Case& c : cases) {
    QImage image(40, 40, c.format);
    QPainter painter(&image);
    c.set(painter);
    EXPECT_EQ(ManualMarksWrittenDirectly(painter), c.direct) << c.what;
  }
}

// A recording device has no fixed area: everything is recorded and shows when played.
TEST_F(ManualMarks, MarksRecordedIntoAPictureShowWhenItIsPlayed) {
  const ManualCountList classes{Marks(kRed, 3, kMarkSquare, {{10, 10}, {60, 40}}),
                                Marks(kBlue, 4, kMarkDiamond, {{30, 50}, {80, 12}})};
  QPicture recorded;
  QPainter recorder(&recorded);
  DrawManualMarks(recorder, classes, {1, 1}, 400, 100, true);
  recorder.end();
  QImage played(96, 64, QImage::Format_RGB32);
  played.fill(Qt::white);
  QPainter player(&played);
  player.drawPicture(0, 0, recorded);
  player.end();
  const QImage direct = Render(classes, {1, 1}, true);
  // Played text may be smoothed differently; the figures and where ink lies may not.
  EXPECT_EQ(Inked(played).first, Inked(direct).first);
  EXPECT_EQ(played.copy(0, 0, 16, 64), direct.copy(0, 0, 16, 64)) << "the first square and its left";
}

}  // namespace
}  // namespace kestrix
