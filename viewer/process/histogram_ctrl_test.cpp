// The histogram pane's drawing control: zoom, panning, the axis labels, the
// statistics line, what it paints, and camera histograms through its message.
#include "histogram_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <vector>

#include "colorref.h"
#include "screen_dpi.h"
#include "visual_style.h"

namespace {

std::vector<uint32_t> Counts(size_t n, uint32_t value) {
  return std::vector<uint32_t>(n, value);
}

// A control 300 x 120 showing a 256-bin grey histogram.
struct Shown {
  // The defaults stand for 8 bits, hence 256 bins. A colour histogram holds its three channels one
  // after another, so it needs 3 x 256 = 768 counts. The format is set before the push, so that
  // the counts match the format the control expects.
  explicit Shown(uint32_t value = 10, bool monochrome = true) {
    ctrl.resize(300, 120);
    ctrl.SetFormat(8, monochrome, false);
    const auto h = Counts(monochrome ? 256 : 768, value);
    ctrl.PushHistogram(h);
  }
  QImage Render() {
    // A new QImage has undefined contents, so a test may only read pixels that Paint has covered.
    QImage image(ctrl.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    ctrl.Paint(painter);
    return image;
  }
  CHistogramCtrl ctrl{nullptr};
};

// sendEvent runs the handler before it returns, so expectations can follow at once. A release
// reports no button as still held, while a press reports its own button as both the cause and the
// held one.
void Send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// Both edges are inclusive, because QRect's right() and bottom() are the last column and row
// inside. The colour must be opaque, as qRgb makes it, to equal a pixel of an RGB32 image.
int CountColour(const QImage& image, QRect area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

TEST(HistogramCtrlZoom, InStepsByHalvesUpToTheLimitAndOutBackTo100) {
  Shown s;
  // Each step is the zoom before it times 3/2 with the fraction dropped: 225 gives 337, not 337.5.
  // After 8614 the next value would be 12921, which is held at 10000, and a further step stays
  // there.
  const int expected[] = {150,  225,  337,  505,  757,   1135, 1702,
                          2553, 3829, 5743, 8614, 10000, 10000};
  for (const int e : expected) {
    s.ctrl.ZoomIn(true);
    EXPECT_EQ(s.ctrl.horizontalZoom, e);
  }
  // ZoomIn(true) acts on the horizontal axis alone, so twelve steps and more leave the vertical
  // zoom as it was.
  EXPECT_EQ(s.ctrl.verticalZoom, 100);
  EXPECT_EQ(HistogramZoomOut(150), 100);
  // Two thirds of 100 would be 66, so this checks that the zoom never falls below 100.
  EXPECT_EQ(HistogramZoomOut(100), 100);
  EXPECT_EQ(HistogramZoomOut(225), 150);
}

TEST(HistogramCtrlZoom, KeepsTheMiddleOfTheGraphInPlace) {
  Shown s;
  const int w = s.ctrl.GraphRect().width();
  // The scroll is the distance in zoomed pixels from the start of the range to the left edge of
  // the view. In a graph 200 pixels wide, the middle at 100 moves to 150 at 150 %, and a scroll of
  // 50 brings it back to the middle.
  s.ctrl.ZoomIn(true);
  // The middle w / 2 at 100 % is at 1.5 x w / 2 at 150 %.
  EXPECT_EQ(s.ctrl.horizontalScroll, MulDiv(MulDiv(w / 2, 100, 100), 150, 100) - w / 2);
  // At 100 % the range is as wide as the view, so the scroll has no room and must return to 0.
  s.ctrl.ZoomOut(true);
  EXPECT_EQ(s.ctrl.horizontalScroll, 0);
}

TEST(HistogramCtrlZoom, NeedsAShownHistogram) {
  CHistogramCtrl ctrl(nullptr);
  ctrl.resize(300, 120);
  ctrl.SetFormat(8, true, true);  // camera mode, nothing arrived yet
  ctrl.ZoomIn(true);
  EXPECT_EQ(ctrl.horizontalZoom, 100);
}

TEST(HistogramCtrlMouse, UnzoomedTheCursorIsNormalAndAClickDoesNotPan) {
  Shown s;
  EXPECT_EQ(s.ctrl.cursor().shape(), Qt::ArrowCursor);
  Send(s.ctrl, QEvent::MouseButtonPress, {100, 50});
  Send(s.ctrl, QEvent::MouseMove, {50, 70});
  // At 100 % there is nothing outside the view, so the press does not start a pan and the move
  // after it has nothing to act on.
  EXPECT_FALSE(s.ctrl.Panning());
  EXPECT_EQ(s.ctrl.horizontalScroll, 0);
  EXPECT_EQ(s.ctrl.verticalScroll, 0);
}

TEST(HistogramCtrlMouse, ZoomedADragPansWithinTheZoomedRange) {
  Shown s;
  // Three steps take both axes to 337 %, which leaves room to move in both directions before a
  // limit is met.
  for (int i = 0; i < 3; ++i) s.ctrl.ZoomIn(true), s.ctrl.ZoomIn(false);
  EXPECT_EQ(s.ctrl.cursor().shape(), Qt::OpenHandCursor);
  const int h0 = s.ctrl.horizontalScroll, v0 = s.ctrl.verticalScroll;
  Send(s.ctrl, QEvent::MouseButtonPress, {100, 50});
  EXPECT_TRUE(s.ctrl.Panning());
  EXPECT_EQ(s.ctrl.cursor().shape(), Qt::ClosedHandCursor);
  // Dragging left shows higher bins; dragging down shows higher counts.
  Send(s.ctrl, QEvent::MouseMove, {80, 60});
  // The cursor goes from 100 to 80, and the 20 pixels are added to the horizontal scroll. The
  // vertical scroll has the opposite sense: going from 50 down to 60 adds 10.
  EXPECT_EQ(s.ctrl.horizontalScroll, h0 + 20);
  EXPECT_EQ(s.ctrl.verticalScroll, v0 + 10);
  // Far beyond the ends the scroll stays in range.
  Send(s.ctrl, QEvent::MouseMove, {5000, -5000});
  // This drag asks for a negative scroll on both axes, and each is held at 0.
  EXPECT_EQ(s.ctrl.horizontalScroll, 0);
  EXPECT_EQ(s.ctrl.verticalScroll, 0);
  // No move comes before the release, so the expectations below hold only if the release itself
  // pans to its own position before the pan ends.
  Send(s.ctrl, QEvent::MouseButtonRelease, {-5000, 5000});
  const QRect g = s.ctrl.GraphRect();
  // The largest scroll is the zoomed size less the visible size. A graph 200 pixels wide at 337 %
  // has a range of 674 and stops at 474.
  EXPECT_EQ(s.ctrl.horizontalScroll, MulDiv(g.width(), s.ctrl.horizontalZoom, 100) - g.width());
  EXPECT_EQ(s.ctrl.verticalScroll, MulDiv(g.height(), s.ctrl.verticalZoom, 100) - g.height());
  EXPECT_FALSE(s.ctrl.Panning());
  EXPECT_EQ(s.ctrl.cursor().shape(), Qt::OpenHandCursor);
}

TEST(HistogramCtrlAxis, ZeroOnlyUnscrolledAndTheEndOnlyWhenTheRightEndIsInView) {
  struct Case {
    int zoom, scroll;
    bool zero, end;
  };
  // 256 bins over 400 pixels; at 200 % the range is 800 pixels and ends at scroll 400.
  for (const Case c : {Case{100, 0, true, true}, Case{200, 0, true, false},
                       Case{200, 10, false, false}, Case{200, 400, false, true}}) {
    // With scroll 10 at 200 % the view covers pixels 10 to 410 of 800, so neither end is in view
    // and both labels must go.
    const HistogramAxisLayout a = LayoutHistogramAxis(0, 400, 256, c.zoom, c.scroll, 96, 20);
    EXPECT_EQ(a.zeroLabel, c.zero) << c.zoom << " " << c.scroll;
    EXPECT_EQ(a.endLabel, c.end) << c.zoom << " " << c.scroll;
    // A tick may stand exactly on either edge, so both bounds are inclusive.
    for (const HistogramAxisTick& t : a.ticks) EXPECT_TRUE(t.x >= 0 && t.x <= 400);
  }
}

TEST(HistogramCtrlAxis, TickStepsFollowTheWidthOfHundredBins) {
  // 256 bins over 400 pixels: 100 bins are 156 pixels, so every 100 bins; the last
  // tick, within 100 pixels and the end label's width of the right end, keeps its
  // line and loses its label.
  HistogramAxisLayout a = LayoutHistogramAxis(10, 400, 256, 100, 0, 96, 20);
  // The ticks are at bins 100 and 200, as 300 lies beyond the 256 bins. Bin 0 is not a tick and is
  // reported by zeroLabel instead.
  ASSERT_EQ(a.ticks.size(), 2u);
  EXPECT_EQ(a.ticks[0].value, 100);
  // 400 x 100 / 256 is 156.25, so the tick stands 156 pixels from the graph's left edge at 10, at
  // x 166.
  EXPECT_EQ(a.ticks[0].x, 10 + MulDiv(400, 100 * 100, 25600));
  EXPECT_TRUE(a.ticks[0].labelled);
  // Bin 200 is about 312 pixels along, which leaves 88 to the right end, less than the 100 needed
  // for a label.
  EXPECT_FALSE(a.ticks[1].labelled);
  // Scrolled away from the end, the last tick in view keeps its label.
  a = LayoutHistogramAxis(10, 400, 256, 200, 0, 96, 20);
  EXPECT_TRUE(a.ticks.back().labelled);
  // 65536 bins over 1000 pixels: 1.5 pixels per 100 bins, so every 5000.
  a = LayoutHistogramAxis(0, 1000, 65536, 100, 0, 96, 30);
  EXPECT_EQ(a.ticks.front().value, 5000);
  // 13 x 5000 is 65000, still inside the 65536 bins, while a fourteenth tick would be at 70000.
  EXPECT_EQ(a.ticks.size(), 13u);
  // Each pair is the width of 100 bins in pixels and the step expected for it. The pairs 2 and
  // 2.1, and 20000 and 20001, lie on either side of a limit and fix which step the limit itself
  // belongs to.
  const std::pair<double, int> steps[] = {{2, 5000},  {2.1, 2000}, {10, 1000}, {50, 500},
                                          {80, 200},  {200, 100},  {400, 50},  {800, 20},
                                          {1000, 10}, {10000, 5},  {20000, 2}, {20001, 1}};
  for (const auto& [f, step] : steps) EXPECT_EQ(HistogramTickStep(f), step) << f;
}

TEST(HistogramStats, MaxMinMeanAndPopulationDeviation) {
  const uint32_t counts[] = {0, 2, 0, 1, 1, 0};
  const HistogramStats s = ComputeHistogramStats(counts, 6);
  // Max and min are the highest and lowest bins that hold a count, not the largest and smallest
  // counts: bins 1, 3 and 4 are filled, so they are 4 and 1.
  EXPECT_EQ(s.max, 4u);
  EXPECT_EQ(s.min, 1u);
  // The four counts sum to 2 x 1 + 3 + 4 = 9, and 9 / 4 is 2.25. The mean of the squares is 27 / 4
  // = 6.75, and 6.75 - 2.25 squared is 1.6875, divided by 4 and not by 3.
  EXPECT_DOUBLE_EQ(s.mean, 2.25);
  EXPECT_DOUBLE_EQ(s.deviation, std::sqrt(1.6875));
  // Without any count there is nothing to divide by, and every figure must be 0 rather than NaN.
  const uint32_t none[4] = {};
  const HistogramStats empty = ComputeHistogramStats(none, 4);
  EXPECT_EQ(empty.max, 0u);
  EXPECT_EQ(empty.min, 0u);
  EXPECT_EQ(empty.mean, 0.0);
  EXPECT_EQ(empty.deviation, 0.0);
}

TEST(HistogramStats, StatisticsLineFormats) {
  // Grey: bins 1 (2), 3 (100), 4 (1).
  std::vector<uint32_t> grey(6);
  grey[1] = 2, grey[3] = 100, grey[4] = 1;
  const HistogramStats g = ComputeHistogramStats(grey.data(), 6);
  const QString stats =
      QString::asprintf("Max: 4; Min: 1; Average: %.2f; Std. Dev.: %.2f", g.mean, g.deviation);
  // Colour: red as grey, green one count at 0, blue one at 5.
  std::vector<uint32_t> colour(18);
  std::copy(grey.begin(), grey.end(), colour.begin());
  // Six bins a channel put green's bin 0 at index 6 and blue's bin 5 at 12 + 5 = 17.
  colour[6] = 1;
  colour[17] = 1;
  const QString colourStats = QString::asprintf(
      "Max: 4, 0, 5; Min: 1, 0, 5; Average: %.2f, 0.00, 5.00; Std. Dev.: %.2f, 0.00, 0.00", g.mean,
      g.deviation);
  struct Case {
    const std::vector<uint32_t>* counts;
    bool monochrome, linear;
    // The bin under the cursor, or -1 for none.
    int bin;
    QString text;
  };
  // On the logarithmic axis Y is the base 10 logarithm of the count, so 100 reads 2.00. An empty
  // bin reads 0.00 as well, as green and blue do at bin 3 in the last case.
  const Case cases[] = {
      {&grey, true, true, -1, stats},
      {&grey, true, true, 3, stats + "; X: 3, Y: 100"},
      {&grey, true, false, 3, stats + "; X: 3, Y: 2.00"},
      {&grey, true, false, 1, stats + QString::asprintf("; X: 1, Y: %.2f", std::log10(2.0))},
      {&grey, true, false, 4, stats + "; X: 4, Y: 0.00"},  // a count of 1 reads 0
      {&grey, true, true, 6, stats},                       // beyond the bins: no read-out
      {&colour, false, true, -1, colourStats},
      {&colour, false, true, 0, colourStats + "; X: 0; Y: 0, 1, 0"},
      {&colour, false, false, 3, colourStats + "; X: 3; Y: 2.00, 0.00, 0.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HistogramStatisticsText(*c.counts, c.monochrome, c.linear, c.bin).toStdString(),
              c.text.toStdString());
}

TEST(HistogramCtrlPaint, NoCurveAndNoStatisticsWithoutCountsToShow) {
  const QRgb red = qRgb(255, 0, 0);
  struct Case {
    uint32_t value;
    bool linear;
    bool curve;
  };
  // All 0 on the linear axis and all 1 on the logarithmic axis draw nothing.
  for (const Case c :
       {Case{0, true, false}, Case{1, false, false}, Case{1, true, true}, Case{2, false, true}}) {
    Shown s(0, false);
    s.ctrl.linear = c.linear;
    s.ctrl.var = true;
    // log10(1) is 0, so a histogram of ones has no height on the logarithmic axis, just as one of
    // zeros has none on the linear axis.
    std::vector<uint32_t> h(768, c.value);
    if (c.curve) h[100] = 2 * c.value;  // a peak, so the rest of the curve is inside the graph
    s.ctrl.SetFormat(8, false, false);
    s.ctrl.PushHistogram(h);
    const QImage image = s.Render();
    EXPECT_EQ(CountColour(image, s.ctrl.GraphRect(), red) > 0, c.curve)
        << c.value << " " << c.linear;
    // The statistics band above the graph holds text only with a curve.
    const QRect band(1, 1, image.width() - 2, s.ctrl.StripHeight() - 2);
    const int background = CountColour(image, band, ToQColor(GetThemeBackColor()).rgb());
    EXPECT_EQ(background < band.width() * band.height(), c.curve) << c.value << " " << c.linear;
  }
}

TEST(HistogramCtrlPaint, ColourChannelsInTheirColoursAndGreyInTheTextColour) {
  Shown colour(5, false);
  std::vector<uint32_t> h(768, 5);
  // One peak per channel, each at a different bin, keeps the three curves from hiding each other
  // there.
  h[50] = h[256 + 100] = h[512 + 200] = 10;
  colour.ctrl.PushHistogram(h);
  const QImage image = colour.Render();
  const QRect g = colour.ctrl.GraphRect();
  for (const QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})
    EXPECT_GT(CountColour(image, g, c), 0);
  // The linear peak of twice the rest puts the rest half way up.
  Shown grey(5, true);
  grey.ctrl.linear = true;
  std::vector<uint32_t> peak(256, 5);
  peak[128] = 10;
  grey.ctrl.PushHistogram(peak);
  const QImage greyImage = grey.Render();
  const int bottom = g.top() + g.height();
  // This is height x 5 / 10 rounded to the nearest pixel and counted up from the last row: a graph
  // 81 pixels high gives (40500 + 500) / 1000 = 41.
  const int y = bottom - 1 - (g.height() * 5 * 100 + 500) / 1000;
  // 20 pixels in is far to the left of the peak at bin 128, on the flat part of the curve. The
  // rectangle is the colour control's, which has the same size.
  EXPECT_EQ(greyImage.pixel(g.left() + 20, y), ToQColor(GetThemeTextColor()).rgb());
  EXPECT_EQ(CountColour(greyImage, g, qRgb(255, 0, 0)), 0);
}

TEST(HistogramCtrlCamera, AnotherFormatIsNotShownAndTheNextMatchingOneIs) {
  CHistogramCtrl ctrl(nullptr);
  ctrl.resize(300, 120);
  ctrl.SetFormat(8, false, true);
  for (int i = 0; i < 3; ++i) ctrl.ZoomIn(true);  // nothing shown: nothing zoomed
  const auto deep = Counts(1024, 3);
  // The third argument is the number of counts, 2 to the power of 10 for one grey channel. The
  // second joins the bit count and the grey flag, and differs from the 8-bit colour format set
  // above.
  ctrl.OnCameraHistogram(deep.data(), 10 | kHistogramMonoFlag, 1024);
  QCoreApplication::processEvents();
  EXPECT_EQ(ctrl.Bits(), 10);
  EXPECT_TRUE(ctrl.Monochrome());
  // The histogram is still queued here, and it is Paint that decides whether it becomes the shown
  // one.
  EXPECT_TRUE(ctrl.Queued());
  QImage image(ctrl.size(), QImage::Format_RGB32);
  {
    // The block ends this painter before the next one opens on the same image, as Qt allows one
    // painter at a time on a device.
    QPainter painter(&image);
    ctrl.Paint(painter);
  }
  EXPECT_FALSE(ctrl.HasData()) << "the histogram that asked for the format is not shown";
  ctrl.OnCameraHistogram(deep.data(), 10 | kHistogramMonoFlag, 1024);
  QCoreApplication::processEvents();
  {
    QPainter painter(&image);
    ctrl.Paint(painter);
  }
  // The same call as before now meets a control that already has the 10-bit grey format, so its
  // counts are taken over.
  ASSERT_TRUE(ctrl.HasData());
  EXPECT_EQ(ctrl.ShownCounts().size(), 1024u);
}

TEST(HistogramCtrlCamera, AReformatResetsZoomAndScroll) {
  Shown s;
  s.ctrl.ZoomIn(true);
  s.ctrl.ZoomIn(false);
  s.ctrl.horizontalScroll = 20;
  HistogramCtrlEvent reformat(12, false);
  // sendEvent handles the event before it returns and does not take ownership, so the event can
  // live on the stack.
  QApplication::sendEvent(&s.ctrl, &reformat);
  EXPECT_EQ(s.ctrl.Bits(), 12);
  EXPECT_EQ(s.ctrl.horizontalZoom, 100);
  EXPECT_EQ(s.ctrl.verticalZoom, 100);
  EXPECT_EQ(s.ctrl.horizontalScroll, 0);
  EXPECT_EQ(s.ctrl.verticalScroll, 0);
  EXPECT_EQ(s.ctrl.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
