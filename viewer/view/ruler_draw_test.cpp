// Ruler ticks and labels, and the ruler as painted with the pinned font.
#include "view/ruler_draw.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace kestrix {
namespace {

constexpr int R = 20;

RulerScale Scale(ZoomRatio zoom, double resolution = 0, RulerUnit unit = {}, int origin = 0, bool horizontal = true,
                 int length = 250) {
  return RulerScale{.horizontal = horizontal, .zoom = zoom, .resolution = resolution, .unit = unit,
                    .origin = origin, .thickness = R, .length = length};
}

TEST(RulerTicks, UncalibratedStepsFollowTheZoom) {
  // 1:1 at 96 DPI: a tick every 10 pixels, labels every 100.
  const std::vector<RulerTick> ticks = RulerTicks(Scale({1, 1}));
  ASSERT_EQ(ticks.size(), 24u);
  EXPECT_EQ(ticks[0], (RulerTick{R - 1, true, 0, 0})) << "the first tick sits on the ruler's edge";
  EXPECT_EQ(ticks[1], (RulerTick{R + 10, false, 10, 0}));
  EXPECT_EQ(ticks[10], (RulerTick{R + 100, true, 100, 0}));
  EXPECT_EQ(ticks.back().position, 250) << "a tick on the far edge is drawn";
  // 1:20: a tick every 100 picture pixels, 5 apart on the screen.
  const std::vector<RulerTick> far = RulerTicks(Scale({1, 20}));
  EXPECT_EQ(far[1], (RulerTick{R + 5, false, 100, 0}));
  EXPECT_EQ(far[10], (RulerTick{R + 50, true, 1000, 0}));
}

TEST(RulerTicks, ScrolledAndUnknownOrigins) {
  // Ticks left of the ruler's start are skipped, however far the picture is scrolled.
  const std::vector<RulerTick> scrolled = RulerTicks(Scale({1, 1}, 0, {}, -1005));
  ASSERT_FALSE(scrolled.empty());
  EXPECT_EQ(scrolled[0], (RulerTick{25, false, 1010, 0}));
  EXPECT_EQ(RulerTicks(Scale({1, 1}, 0, {}, -2000000000)).size(), 24u) << "only the shown ticks";
  EXPECT_TRUE(RulerTicks(Scale({1, 1}, 0, {}, kRulerOriginUnknown)).empty());
  // The vertical ruler starts at 0 and has no corner to skip.
  const std::vector<RulerTick> vertical = RulerTicks(Scale({1, 1}, 0, {}, 3, false, 100));
  EXPECT_EQ(vertical[0], (RulerTick{3, true, 0, 0}));
  EXPECT_EQ(vertical.back(), (RulerTick{93, false, 90, 0}));
}

TEST(RulerTicks, CalibratedTicksInTheUnit) {
  // 300 px/mm in millimetres: 0.5 mm labelled steps 150 pixels apart, ticks every 15.
  const RulerUnit mm{3, 1000};
  const std::vector<RulerTick> ticks = RulerTicks(Scale({1, 1}, 3e5, mm, 0, true, 400));
  ASSERT_GE(ticks.size(), 21u);
  EXPECT_EQ(ticks[1], (RulerTick{R + 15, false, 0, -1}));
  EXPECT_EQ(ticks[10], (RulerTick{R + 150, true, 5, -1}));
  EXPECT_EQ(RulerLabel(ticks[10].value, ticks[10].exponent), "0.5");
  EXPECT_EQ(ticks[20], (RulerTick{R + 300, true, 10, -1}));
  EXPECT_EQ(RulerLabel(ticks[20].value, ticks[20].exponent), "1.0");
  // Pixels current: the calibration is not used.
  EXPECT_EQ(RulerTicks(Scale({1, 1}, 3e5, RulerUnit{0, 0}))[1].position, R + 10);
  // An exponent of -6: the origin's label carries the power note, the others plain mantissas.
  const std::vector<RulerTick> micro = RulerTicks(Scale({1, 1}, 1e8, RulerUnit{1, 1}, 0, true, 400));
  ASSERT_GE(micro.size(), 11u);
  EXPECT_EQ(micro[0].exponent, -6);
  EXPECT_TRUE(RulerHasPowerNote(micro[0]));
  EXPECT_FALSE(RulerHasPowerNote(micro[10]));
  EXPECT_EQ(RulerLabel(micro[10].value, micro[10].exponent), "1");
  // A calibration no spacing can show draws no ticks instead of looping.
  EXPECT_TRUE(RulerTicks(Scale({1, 1}, 1e300, RulerUnit{1, 1e-300})).size() < 1000);
}

TEST(RulerLabels, ValuesAndExponents) {
  struct Case {
    int value, exponent;
    const char* text;
  };
  const Case cases[] = {{25, -1, "2.5"}, {25, 2, "2500"}, {12, 1, "120"}, {3, 3, "3000"}, {3, -3, "0.003"},
                        {0, -6, "0"},    {7, 5, "7"},      {7, -4, "7"},   {150, 0, "150"}, {-20, -1, "-2.0"}};
  for (const Case& c : cases) EXPECT_EQ(RulerLabel(c.value, c.exponent), c.text) << c.value << "e" << c.exponent;
}

TEST(RulerLabels, BackgroundByStyle) {
  const QColor face(1, 2, 3);
  EXPECT_EQ(RulerBackground(0, face), QColor(191, 219, 255));
  EXPECT_EQ(RulerBackground(1, face), QColor(83, 83, 83));
  EXPECT_EQ(RulerBackground(2, face), QColor(196, 202, 217));
  EXPECT_EQ(RulerBackground(3, face), QColor(208, 212, 221));
  EXPECT_EQ(RulerBackground(4, face), face);
}

// The ruler as painted: tick columns in the border colour, labels inside their
// boxes, the pointer line and the markers.
class PaintedRuler : public ::testing::Test {
 protected:
  RulerPicture Picture(bool horizontal) {
    RulerPicture p;
    p.horizontal = horizontal;
    p.width = horizontal ? 300 : R;
    p.height = horizontal ? R : 300;
    p.thickness = R;
    p.ticks = RulerTicks(Scale({1, 1}, 0, {}, 0, horizontal, 300));
    p.background = Qt::white;
    p.text = Qt::black;
    p.border = QColor(0, 0, 255);
    p.font = QFont(QStringLiteral("DejaVu Sans"));
    p.font.setPixelSize(12);
    p.smallFont = p.font;
    return p;
  }
  QImage Paint(const RulerPicture& p) {
    QImage image(p.width, p.height, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintRuler(painter, p);
    return image;
  }
};

TEST_F(PaintedRuler, HorizontalTicksLabelsAndPointer) {
  RulerPicture p = Picture(true);
  p.pointerShown = true;
  p.pointer = 155;
  const QImage image = Paint(p);
  // Row 17 lies within minor and major ticks (minor from 15 down to R - 1).
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixel(x, 17) == qRgb(0, 0, 255)) columns.push_back(x);
  std::vector<int> want;
  for (const RulerTick& t : p.ticks)
    if (t.position < image.width()) want.push_back(t.position);
  EXPECT_EQ(columns, want);
  // Major ticks reach the top; minor ones do not.
  EXPECT_EQ(image.pixel(R + 100, 2), qRgb(0, 0, 255));
  EXPECT_NE(image.pixel(R + 10, 2), qRgb(0, 0, 255));
  // The label "100" lies in its box, right of its tick.
  const QRect box = RulerLabelRect(p, p.ticks[10]);
  EXPECT_EQ(box.left(), R + 100 + 5);
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = R + 101; x < R + 190; ++x)
      if (qGray(image.pixel(x, y)) < 100 && image.pixel(x, y) != qRgb(0, 0, 255) && x != p.pointer)
        (box.contains(x, y) ? inside : outside)++;
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);
  // The dotted red pointer line from 8 down.
  int red = 0;
  for (int y = 8; y < R; ++y) red += image.pixel(155, y) == qRgb(255, 0, 0);
  EXPECT_GT(red, 3);
  EXPECT_NE(image.pixel(155, 3), qRgb(255, 0, 0));
}

TEST_F(PaintedRuler, VerticalLabelsRunDownwards) {
  const RulerPicture p = Picture(false);
  const QImage image = Paint(p);
  const QRect box = RulerLabelRect(p, p.ticks[10]);
  EXPECT_GT(box.height(), box.width()) << "a turned label is taller than wide";
  EXPECT_EQ(box.top(), 100 + 5);
  int inside = 0, outside = 0;
  for (int y = 101; y < 190; ++y)
    for (int x = 0; x < R - 1; ++x)
      if (qGray(image.pixel(x, y)) < 100 && image.pixel(x, y) != qRgb(0, 0, 255))
        (box.contains(x, y) ? inside : outside)++;
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);
  // Ticks are rows across the ruler.
  EXPECT_EQ(image.pixel(17, 110), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(R - 1, 150), qRgb(0, 0, 255)) << "the border along the right edge";
}

}  // namespace
}  // namespace kestrix
