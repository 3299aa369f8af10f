/*
 * Checks the drawing helpers against a table of pens, font sizes at a fixed DPI, and images
 * compared pixel by pixel. The frame tests take their expected colours from ExpectedFramePixel, a
 * separate formula over the whole canvas, so a missing pixel and a stray one both fail. Painters
 * live in inner blocks and have finished before their image is read.
 */
#include "draw_helpers.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "screen_dpi.h"

namespace {

TEST(StrokeStyles, FivePensAsTabled) {
  struct Row {
    Qt::PenStyle style;
    Qt::PenCapStyle cap;
  };
  const Row rows[5] = {{Qt::SolidLine, Qt::FlatCap},
                       {Qt::DashLine, Qt::FlatCap},
                       {Qt::DotLine, Qt::RoundCap},
                       {Qt::DashDotLine, Qt::FlatCap},
                       {Qt::DashDotDotLine, Qt::FlatCap}};
  const auto& pens = StrokeStyles();
  for (int i = 0; i < 5; ++i) {
    // Adds the pen's index to the failure messages, which would otherwise not tell which pen was
    // wrong.
    SCOPED_TRACE(i);
    EXPECT_EQ(pens[size_t(i)].style(), rows[i].style);
    EXPECT_EQ(pens[size_t(i)].capStyle(), rows[i].cap);
    EXPECT_EQ(pens[size_t(i)].joinStyle(), Qt::MiterJoin);
    EXPECT_DOUBLE_EQ(pens[size_t(i)].miterLimit(), 1.0);
    EXPECT_DOUBLE_EQ(pens[size_t(i)].dashOffset(), 0.0);
  }
}

// Reports one fixed DPI for both axes, so the expected font sizes do not depend on the machine
// that runs the test.
class FixedScreen final : public ScreenMetricsSource {
 public:
  explicit FixedScreen(int dpi) : dpi_(dpi) {}
  std::optional<ScreenDpiReading> Read() override { return ScreenDpiReading{dpi_, dpi_, 1.0}; }

 private:
  int dpi_;
};

TEST(CreateTextFormat, PointsFollowTheScreenAndNegativeSizesArePixels) {
  FixedScreen screen(144);
  // A DPI cached by an earlier test would hide the fake screen, so the cache is emptied first.
  ResetScreenDpiCache();
  SetScreenMetricsSource(&screen);
  const auto nine = CreateTextFormat(QStringLiteral("DejaVu Sans"), 9, 400);
  const auto px12 = CreateTextFormat(QStringLiteral("DejaVu Sans"), -12, 700);
  // The screen is a local object, so its pointer is withdrawn and the cached 144 dropped before
  // the assertion below, which can leave the test early.
  SetScreenMetricsSource(nullptr);
  ResetScreenDpiCache();
  ASSERT_TRUE(nine && px12);
  // 9 points * 144 / 72 = 18 pixels; the size of -12 below ignores the DPI and stays 12.
  EXPECT_EQ(nine->pixelSize(), 18);
  EXPECT_EQ(nine->weight(), QFont::Normal);
  EXPECT_EQ(px12->pixelSize(), 12);
  EXPECT_EQ(px12->weight(), QFont::Bold);
  EXPECT_EQ(nine->family(), QStringLiteral("DejaVu Sans"));
}

TEST(MeasureTextDWrite, TrailingBlanksDoNotCount) {
  const auto font = CreateTextFormat(QStringLiteral("DejaVu Sans"), -12, 400);
  ASSERT_TRUE(font);
  const QSize bare = MeasureTextDWrite(QStringLiteral("Label"), font);
  EXPECT_GT(bare.width(), 0);
  EXPECT_GE(bare.height(), 12);
  // Compares the whole size, so the blanks may not change the height either.
  EXPECT_EQ(MeasureTextDWrite(QStringLiteral("Label   "), font), bare);
  // Leading blanks do count, so the trimming is only at the end.
  EXPECT_GT(MeasureTextDWrite(QStringLiteral("  Label"), font).width(), bare.width());
  // A second line adds height, not width.
  const QSize two = MeasureTextDWrite(QStringLiteral("Label\nLab"), font);
  // "Lab" is narrower than "Label", so the first line still decides the width.
  EXPECT_EQ(two.width(), bare.width());
  EXPECT_GT(two.height(), bare.height());
  EXPECT_EQ(MeasureTextDWrite(QStringLiteral("Label"), std::nullopt), QSize(0, 0));
}

QImage Canvas() {
  // RGB32 reads back with alpha 0xFF, which is why black appears as 0xFF000000 in the checks.
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// QRgb holds red above green above blue, COLORREF the reverse, so red is 0xFF0000 here and
// 0x0000FF in the call.
constexpr QRgb kTopLeft = 0xFFFF0000;      // COLORREF 0x0000FF
constexpr QRgb kBottomRight = 0xFF0000FF;  // COLORREF 0xFF0000

// The colour each pixel must have after a frame on (l, t, r, b), else `outside`.
QRgb ExpectedFramePixel(int x, int y, int l, int t, int r, int b, QRgb outside) {
  // The right column and bottom row are tested first, so they win the two corners they share with
  // the top and left edges.
  if (x == r - 1 && y >= t && y < b) return kBottomRight;
  if (y == b - 1 && x >= l && x < r) return kBottomRight;
  if (y == t && x >= l && x < r - 1) return kTopLeft;
  if (x == l && y >= t && y < b - 1) return kTopLeft;
  return outside;
}

TEST(Draw3dRectD2D, PaintsExactlyTheOnePixelBorder) {
  // Edges on whole pixels must stay sharp with antialiasing as well, without blended neighbours.
  for (bool antialiased : {false, true}) {
    QImage image = Canvas();
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, antialiased);
      Draw3dRectD2D(p, RectI{10, 10, 20, 20}, 0x0000FF, 0xFF0000);
    }
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(image.pixel(x, y), ExpectedFramePixel(x, y, 10, 10, 20, 20, 0xFF000000))
            << "pixel " << x << "," << y << (antialiased ? " antialiased" : "");
  }
}

TEST(Draw3dRectD2D, ASecondCallShrunkByOneDrawsTheDoubleFrame) {
  QImage image = Canvas();
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Draw3dRectD2D(p, RectI{10, 10, 20, 20}, 0x0000FF, 0xFF0000);
    Draw3dRectD2D(p, RectI{11, 11, 19, 19}, 0x0000FF, 0xFF0000);
  }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The outer frame's colour serves as `outside` for the inner one, so one comparison covers
      // both frames and the background. At (18, 11) the inner frame's right column applies.
      const QRgb outer = ExpectedFramePixel(x, y, 10, 10, 20, 20, 0xFF000000);
      ASSERT_EQ(image.pixel(x, y), ExpectedFramePixel(x, y, 11, 11, 19, 19, outer)) << x << "," << y;
    }
}

TEST(FillRectD2D, FloatAndIntegerFormsFillTheSamePixels) {
  QImage a = Canvas();
  QImage b = Canvas();
  {
    QPainter pa(&a);
    pa.setRenderHint(QPainter::Antialiasing);
    FillRectD2D(pa, RectF{3.f, 4.f, 9.f, 7.f}, 0x00FF00);
    QPainter pb(&b);
    pb.setRenderHint(QPainter::Antialiasing);
    FillRectD2D(pb, RectI{3, 4, 9, 7}, 0x00FF00);
  }
  EXPECT_EQ(a, b);
  // The fill covers x 3 to 8 and y 4 to 6. Green reads the same in both byte orders, so the order
  // of the channels is left to the frame tests.
  EXPECT_EQ(a.pixel(3, 4), 0xFF00FF00u);
  EXPECT_EQ(a.pixel(8, 6), 0xFF00FF00u);
  EXPECT_EQ(a.pixel(9, 6), 0xFF000000u);  // right edge exclusive
  EXPECT_EQ(a.pixel(8, 7), 0xFF000000u);  // bottom edge exclusive
}

}  // namespace
