// The profile graph: its data, view window, zoom, pan, wheel, ticks and statistics,
// drawn into pictures offscreen.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "graph_control.h"
#include "screen_dpi.h"

namespace {

// Drives CGraphImpl widgets through their public interface and through synthetic Qt mouse, wheel
// and state events, then checks the view window, ticks, curve points and painted pixels. The
// GraphTest suite first installs a fixed screen reading, so that pixel sizes do not depend on the
// machine. A typical test builds a graph, gives it an exact plot size with SizePlot, loads samples
// through Set and compares View() before and after an action. The plot size has to come first,
// since tick steps and drag distances are derived from it. The channel statistics are tested on
// their own, without a widget.
class FixedDpi final : public ScreenMetricsSource {
 public:
  std::optional<ScreenDpiReading> Read() override { return ScreenDpiReading{96, 96, 1.0}; }
};

class GraphTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because its address stays installed after this function returns, until
    // TearDownTestSuite takes it out.
    static FixedDpi dpi;
    SetScreenMetricsSource(&dpi);
    ResetScreenDpiCache();
    CacheScreenDpi();
  }
  static void TearDownTestSuite() {
    // The source goes back to null before the cache is dropped, so a later reading cannot come
    // from the fixed one.
    SetScreenMetricsSource(nullptr);
    ResetScreenDpiCache();
  }
  // Sizes the control so that its plot is `width` x `height`.
  static void SizePlot(CGraphImpl& g, int width, int height) {
    g.show();  // a hidden widget takes its new size only when shown
    g.resize(600, 400);
    const QRect plot = g.PlotRect();
    // What the control needs around the plot is measured at 600 x 400 and added to the wanted
    // size. If that leaves a plot of 540 x 350, the surround is 60 x 50, and a 400 x 300 plot
    // needs a 460 x 350 control. The check below catches a surround that changes with the size.
    g.resize(width + 600 - plot.width(), height + 400 - plot.height());
    ASSERT_EQ(g.PlotRect().size(), QSize(width, height));
  }
  static QImage Render(CGraphImpl& g) {
    // A new QImage holds undefined pixels, so comparing two renderings also relies on Draw
    // painting the entire client area.
    QImage image(g.size(), QImage::Format_RGB32);
    QPainter p(&image);
    g.Draw(p, g.size());
    return image;
  }
  static std::vector<COLORREF16> Grey(int count, int step = 1) {
    std::vector<COLORREF16> s(static_cast<size_t>(count));
    // Values wrap at 256: with step 7, sample 36 is 252 and sample 37 is 259 % 256 = 3. The three
    // channels are equal, so the graph counts the set as grey.
    for (int i = 0; i < count; ++i) s[size_t(i)].fill(uint16_t((i * step) % 256));
    return s;
  }
  static std::vector<COLORREF16> Colour(int count) {
    std::vector<COLORREF16> s(static_cast<size_t>(count));
    // Sample 100 is {100, 44, 155}, as 300 % 256 = 44. The channels differ already at sample 0,
    // {0, 0, 255}, so even a short set counts as colour.
    for (int i = 0; i < count; ++i) s[size_t(i)] = {uint16_t(i % 256), uint16_t((i * 3) % 256), uint16_t(255 - i % 256)};
    return s;
  }
  static bool Set(CGraphImpl& g, const std::vector<COLORREF16>& s, int maximum = 255, uint64_t context = 0) {
    return GraphSetRgbProfile(g, s.data(), int(s.size()), maximum, context);
  }
  // A left-button drag by `by` from `from`; `between` runs after the press.
  static void Drag(CGraphImpl& g, QPoint from, QPoint by, const std::function<void()>& between = {}) {
    // The press position decides whether a drag begins. Whatever `between` does takes place while
    // the button is held, before the graph sees any movement.
    QTest::mousePress(&g, Qt::LeftButton, {}, from);
    if (between) between();
    QTest::mouseMove(&g, from + by);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, from + by);
  }
  static void ZoomInBoth(CGraphImpl& g, int steps) {
    for (int i = 0; i < steps; ++i) {
      g.ZoomIn(true);
      g.ZoomIn(false);
    }
  }
  // The graph hands back these samples, maximum and context.
  static ::testing::AssertionResult Holds(CGraphImpl& g, const std::vector<COLORREF16>& samples, int maximum,
                                          uint64_t context) {
    // Compares what GetData rebuilds from the stored channels, so it shows a change in samples,
    // maximum or context after a refused call.
    std::vector<COLORREF16> kept;
    int m = 0;
    uint64_t c = 0;
    g.GetData(kept, m, c);
    if (kept == samples && m == maximum && c == context) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << kept.size() << " samples, maximum " << m << ", context " << c;
  }
  static int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    // The masks drop the alpha byte, and the match is exact: a blended edge pixel does not count.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }
};

using Window = CGraphImpl::Window;

TEST_F(GraphTest, OneSampleOrNoneShowsOnlyTheAxes) {
  CGraphImpl empty(true), one(true);
  SizePlot(empty, 400, 300);
  SizePlot(one, 400, 300);
  // One sample gives a last index of 0, so there is no index range to divide by; the tick step has
  // to stay at -1 and no curve is built.
  ASSERT_TRUE(Set(one, {{200, 10, 30}}));
  EXPECT_EQ(one.TickStep(true), -1);
  EXPECT_TRUE(one.CurvePoints(3).empty());
  EXPECT_TRUE(one.StatisticsText().isEmpty());
  EXPECT_EQ(Render(one), Render(empty));
  // The axes are there: black on the white background.
  EXPECT_GT(CountColour(Render(one), qRgb(0, 0, 0)), 400 + 300);
}

TEST_F(GraphTest, ClearingTheDataKeepsTheMaximumAndShowsEmptyAxes) {
  CGraphImpl g(true), fresh(true);
  SizePlot(g, 400, 300);
  SizePlot(fresh, 400, 300);
  ASSERT_TRUE(Set(g, Colour(100), 1000));
  ASSERT_TRUE(g.HasData());
  // Null arrays go with a count of 0. The answer is true because the count changes from 100 to 0,
  // while a maximum of 0 keeps the earlier 1000.
  EXPECT_TRUE(g.SetData(nullptr, nullptr, nullptr, nullptr, 0, 0, 0));
  EXPECT_FALSE(g.HasData());
  EXPECT_EQ(g.Maximum(), 1000);
  // The two graphs have different maxima, 1000 and 255, so equal pictures also show that an empty
  // graph paints no value labels.
  EXPECT_EQ(Render(g), Render(fresh));
  std::vector<COLORREF16> left;
  int maximum = 0;
  uint64_t context = 1;
  g.GetData(left, maximum, context);
  EXPECT_TRUE(left.empty());
}

TEST_F(GraphTest, TheSameCountAndMaximumKeepTheUsersWindow) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  ASSERT_TRUE(Set(g, Grey(1001), 65535));
  g.ZoomIn(true);
  for (int i = 0; i < 3; ++i) g.ZoomIn(false);
  Drag(g, g.PlotRect().center(), {30, -20});
  const Window zoomed = g.View();
  // Guards the test itself: if zoom and drag had left the full window, the comparison after the
  // next Set would prove nothing.
  ASSERT_NE(zoomed, (Window{0, 1000, 0, 65535}));
  // False means only that the view was not reset; the new samples are still taken.
  EXPECT_FALSE(Set(g, Colour(1001), 65535));
  EXPECT_EQ(g.View(), zoomed);
  // A new count shows all samples up to the new maximum; the bottom stays where the
  // user left it, above an 8-bit maximum: nothing is plotted until a reset.
  ASSERT_GT(zoomed.y0, 255);
  EXPECT_TRUE(Set(g, Colour(500), 255));
  EXPECT_EQ(g.View(), (Window{0, 499, zoomed.y0, 255}));
  EXPECT_TRUE(g.CurvePoints(0).empty());
  g.ResetView();
  EXPECT_EQ(g.View(), (Window{0, 499, 0, 255}));
  EXPECT_EQ(g.CurvePoints(0).size(), 500u);
}

TEST_F(GraphTest, AtMost524288SamplesAreTaken) {
  CGraphImpl g(true);
  SizePlot(g, 400, 300);
  EXPECT_TRUE(Set(g, Grey(kMaxGraphSamples, 7)));
  EXPECT_EQ(g.View().x1, kMaxGraphSamples - 1);
  ASSERT_TRUE(Set(g, Colour(10), 255, 42));
  // Channel returns a reference into the graph, so a copy is needed to compare with after the
  // refused calls.
  const std::vector<int> green = g.Channel(1);
  EXPECT_FALSE(Set(g, Grey(kMaxGraphSamples + 1), 1000, 7));
  std::vector<int> big(size_t(kMaxGraphSamples) + 1, 5);
  // Calls SetData directly, because the line above may already be refused in GraphSetRgbProfile,
  // before the limit in SetData is reached.
  EXPECT_FALSE(g.SetData(big.data(), big.data(), big.data(), big.data(), kMaxGraphSamples + 1, 1000, 7));
  EXPECT_TRUE(Holds(g, Colour(10), 255, 42));
  EXPECT_EQ(g.Channel(1), green);
}

TEST_F(GraphTest, AGreyDataSetDrawsOnlyTheLuminanceCurveAndTheShortStatistics) {
  CGraphImpl grey(true), colour(true);
  SizePlot(grey, 400, 300);
  SizePlot(colour, 400, 300);
  // 10, 20, 30, 40: mean 25, population deviation sqrt(125) = 11.18.
  ASSERT_TRUE(Set(grey, {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}}));
  EXPECT_FALSE(grey.IsColour());
  EXPECT_EQ(grey.StatisticsText(), QStringLiteral("Max: 40; Min: 10; Average: 25.00; Std. Dev.: 11.18"));
  const QImage g = Render(grey);
  for (const QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) EXPECT_EQ(CountColour(g, c), 0);

  // Red 10..40, green 0, blue 40..10: all four curves; luminance 0.299 R + 0.114 B
  // truncated: 7, 9, 11, 13.
  ASSERT_TRUE(Set(colour, {{10, 0, 40}, {20, 0, 30}, {30, 0, 20}, {40, 0, 10}}));
  EXPECT_TRUE(colour.IsColour());
  EXPECT_EQ(colour.StatisticsText(),
            QStringLiteral("Max: 40, 0, 40, 13; Min: 10, 0, 10, 7; Average: 25.00, 0.00, 25.00, 10.00; "
                           "Std. Dev.: 11.18, 0.00, 11.18, 2.24"));
  const QImage c = Render(colour);
  // The curves use the pure colours, so each channel can be counted by itself. More than 50 pixels
  // rules out a few stray dots.
  for (const QRgb rgb : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) EXPECT_GT(CountColour(c, rgb), 50);
  colour.SetShowStats(false);
  EXPECT_TRUE(colour.StatisticsText().isEmpty());
}

TEST_F(GraphTest, ZoomingInNarrowsToOnePercentOrWhereDivisionStops) {
  // A window of 495 to 505 spans 10, one percent of the index range of 1000. With 50 samples the
  // narrowing ends earlier, at a span of 6, and steps of -1 leaves the number of steps unchecked.
  const struct {
    int count;
    int steps;
    Window last;
  } cases[] = {{1001, 18, {495, 505, 0, 255}}, {50, -1, {21, 27, 0, 255}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    CGraphImpl g(false);
    SizePlot(g, 400, 300);
    ASSERT_TRUE(Set(g, Grey(c.count)));
    int steps = 0;
    // The cap of 100 ends the loop should CanZoomIn keep answering true; the window check below
    // then reports it.
    while (g.CanZoomIn(true) && steps < 100) {
      g.ZoomIn(true);
      ++steps;
    }
    if (c.steps >= 0) {
      EXPECT_EQ(steps, c.steps);
    }
    EXPECT_EQ(g.View(), c.last);
    EXPECT_TRUE(g.CanZoomOut(true));
    // The value axis was not zoomed, so it still shows its whole range: the two axes keep separate
    // zoom states.
    EXPECT_FALSE(g.CanZoomOut(false));
    const Window before = g.View();
    g.ZoomIn(true);  // nothing left to narrow
    EXPECT_EQ(g.View(), before);
  }
}

TEST_F(GraphTest, ZoomingOutWidensBackToTheWholeRange) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  ASSERT_TRUE(Set(g, Grey(1001)));
  ZoomInBoth(g, 5);
  // Both axes are widened in every round, even when one is already whole, so a further ZoomOut
  // must not push a bound past the data. The cap of 40 keeps a stuck zoom from looping forever.
  for (int i = 0; i < 40 && (g.CanZoomOut(true) || g.CanZoomOut(false)); ++i) {
    g.ZoomOut(true);
    g.ZoomOut(false);
    const Window w = g.View();
    ASSERT_TRUE(w.x0 >= 0 && w.x1 <= 1000 && w.x0 < w.x1) << w.x0 << ".." << w.x1;
    ASSERT_TRUE(w.y0 >= 0 && w.y1 <= 255 && w.y0 < w.y1) << w.y0 << ".." << w.y1;
  }
  EXPECT_EQ(g.View(), (Window{0, 1000, 0, 255}));
}

TEST_F(GraphTest, DraggingMovesTheWindowWithThePointerInsideTheRange) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  ASSERT_TRUE(Set(g, Grey(1001)));
  ZoomInBoth(g, 3);
  const Window start = g.View();
  const QPoint centre = g.PlotRect().center();
  auto drag = [&](QPoint by) { Drag(g, centre, by); };
  const int spanX = start.x1 - start.x0, spanY = start.y1 - start.y0;
  drag({40, 0});  // right: lower indices
  // Pixels become indices in proportion to the visible span, with integer division: on a plot 400
  // wide, 40 pixels across a span of 500 move the window by 50.
  const int dx = 40 * spanX / 400;
  EXPECT_EQ(g.View(), (Window{start.x0 - dx, start.x1 - dx, start.y0, start.y1}));
  drag({-80, 0});
  const int back = 80 * spanX / 400;
  EXPECT_EQ(g.View(), (Window{start.x0 - dx + back, start.x1 - dx + back, start.y0, start.y1}));
  // The centre lies 199 pixels from the left edge, so a move of 199 either way ends inside the
  // plot. Five of them cover 995 pixels, about two and a half windows, enough to reach the end.
  // The span must survive the stop: the window slides and does not shrink.
  for (int i = 0; i < 5; ++i) drag({199, 0});  // far right: stops at index 0
  EXPECT_EQ(g.View().x0, 0);
  EXPECT_EQ(g.View().x1, spanX);
  for (int i = 0; i < 5; ++i) drag({-199, 0});
  EXPECT_EQ(g.View().x1, 1000);
  EXPECT_EQ(g.View().x0, 1000 - spanX);
  const Window before = g.View();
  drag({0, 30});  // down: higher values
  // The window takes 30 of the 300 pixels, a tenth of the visible value span, rounded down.
  const int dy = 30 * spanY / 300;
  EXPECT_EQ(g.View(), (Window{before.x0, before.x1, before.y0 + dy, before.y1 + dy}));
  drag({0, 0});  // back at the start point: nothing
  EXPECT_EQ(g.View(), (Window{before.x0, before.x1, before.y0 + dy, before.y1 + dy}));
}

TEST_F(GraphTest, HidingOrDeactivatingTheGraphEndsADrag) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  ASSERT_TRUE(Set(g, Grey(1001)));
  g.ZoomIn(true);
  const Window start = g.View();
  const QPoint centre = g.PlotRect().center();
  Drag(g, centre, {100, 0}, [&g] {
    // The graph is shown again before the pointer moves, so the unchanged view comes from the
    // ended drag and not from a hidden widget.
    g.hide();
    g.show();
  });
  EXPECT_EQ(g.View(), start);
  // So does another window becoming the active one.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  Drag(g, centre, {100, 0}, [&g] {
    // The event is sent by hand while the button is down. The handler may look at
    // isActiveWindow(), so the check after it confirms that the graph really was inactive.
    QEvent deactivated(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&g, &deactivated);
    ASSERT_FALSE(g.isActiveWindow());
  });
  EXPECT_EQ(g.View(), start);
}

TEST_F(GraphTest, APressOutsideThePlotDoesNotDrag) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  ASSERT_TRUE(Set(g, Grey(1001)));
  g.ZoomIn(true);
  const Window start = g.View();
  // The press is 3 pixels left of the plot, but the move ends 97 pixels inside it. Only the press
  // position may decide.
  const QPoint outside(g.PlotRect().left() - 3, g.PlotRect().center().y());
  Drag(g, outside, {100, 0});
  EXPECT_EQ(g.View(), start);
}

TEST_F(GraphTest, APlotUnderFiveByFiveHasNoTicksAndNoZoom) {
  // One side under 5 pixels is enough to turn off both axes, including the one with plenty of
  // room.
  for (const QSize plot : {QSize(4, 300), QSize(400, 4), QSize(4, 4)}) {
    CGraphImpl g(false);
    SizePlot(g, plot.width(), plot.height());
    ASSERT_TRUE(Set(g, Grey(1001)));
    EXPECT_EQ(g.TickStep(true), -1);
    EXPECT_EQ(g.TickStep(false), -1);
    EXPECT_TRUE(g.Ticks(true).empty());
    for (const bool x : {true, false}) {
      EXPECT_FALSE(g.CanZoomIn(x));
      EXPECT_FALSE(g.CanZoomOut(x));
    }
  }
}

TEST_F(GraphTest, TickStepsFollowThePlotSizeAt96Dpi) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  std::vector<COLORREF16> samples(1001, COLORREF16{1, 1, 1});
  ASSERT_TRUE(Set(g, samples, 255));
  // A step of 200 puts the ticks 80 pixels apart, and the value step of 50 about 58 pixels apart.
  EXPECT_EQ(g.TickStep(true), 200);  // k = 400 x 100 / 1000 = 40
  EXPECT_EQ(g.TickStep(false), 50);  // k = 300 x 100 / 255 = 117
  std::vector<int> xs, ys;
  for (const auto& t : g.Ticks(true)) xs.push_back(t.value);
  for (const auto& t : g.Ticks(false)) ys.push_back(t.value);
  EXPECT_EQ(xs, (std::vector<int>{0, 200, 400, 600, 800, 1000}));
  EXPECT_EQ(ys, (std::vector<int>{0, 50, 100, 150, 200, 250}));
  EXPECT_EQ(g.Ticks(true).front().position, g.PlotRect().left());
  // QRect::right() is left + width - 1, so adding 1 gives the far end of the axis, where index
  // 1000 lies. The same holds for bottom() and value 0.
  EXPECT_EQ(g.Ticks(true).back().position, g.PlotRect().right() + 1);
  EXPECT_EQ(g.Ticks(false).front().position, g.PlotRect().bottom() + 1);
}

TEST_F(GraphTest, TickValuesAbove65535AreKeptWhole) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  std::vector<int> v(100, 90000);
  // Uses SetData because a COLORREF16 channel cannot hold 90000.
  ASSERT_TRUE(g.SetData(v.data(), v.data(), v.data(), v.data(), 100, 100000, 0));
  std::vector<int> ys;
  for (const auto& t : g.Ticks(false)) ys.push_back(t.value);
  // k = 300 x 100 / 100000 = 0: a tick every 10000.
  EXPECT_EQ(ys, (std::vector<int>{0, 10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000}));
}

TEST_F(GraphTest, TheWheelMovesTheValueWindowByATenthOfItsSpan) {
  CGraphImpl g(false);
  SizePlot(g, 400, 300);
  ASSERT_TRUE(Set(g, Grey(1001)));
  g.ZoomIn(true);
  g.ZoomIn(false);
  const Window start = g.View();
  const int s = start.y1 - start.y0;
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(g.PlotRect().center()), QPointF(g.mapToGlobal(g.PlotRect().center())), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&g, &event);
  };
  wheel(120);
  EXPECT_EQ(g.View(), (Window{start.x0, start.x1, start.y0 + s / 10, start.y1 + s / 10}));
  wheel(-120);
  // Two notches down after one up leave the window one step below its start, which shows that both
  // directions move by the same amount.
  wheel(-120);
  EXPECT_EQ(g.View(), (Window{start.x0, start.x1, start.y0 - s / 10, start.y1 - s / 10}));
  // Twenty tenths add up to about two spans, so the window runs into the maximum and must stop
  // there at its full span.
  for (int i = 0; i < 20; ++i) wheel(120);
  EXPECT_EQ(g.View(), (Window{start.x0, start.x1, 255 - s, 255}));
  wheel(0);
  EXPECT_EQ(g.View(), (Window{start.x0, start.x1, 255 - s, 255}));
}

TEST(ChannelStats, MaximumMinimumMeanAndPopulationDeviation) {
  const struct {
    std::vector<int> values;
    int maximum, minimum;
    double mean, deviation;
  } cases[] = {
      {{5}, 5, 5, 5.0, 0.0},
      {{1, 2, 3, 4}, 4, 1, 2.5, std::sqrt(1.25)},
      {{0, 65535}, 65535, 0, 32767.5, 32767.5},
      {{2, 4, 4, 4, 5, 5, 7, 9}, 9, 2, 5.0, 2.0},
      {{-5, -3}, 0, -5, -4.0, 1.0},                             // the maximum starts at 0
      {{-2000000, 2000000, 0, 0}, 2000000, -2000000, 0.0, std::sqrt(2e12)},  // beyond the exact sums
  };
  for (const auto& c : cases) {
    // Starting at -1 exposes a result that is not written. For {2, 4, 4, 4, 5, 5, 7, 9} the sum is
    // 40 and the mean 5; the squared distances add up to 32, and sqrt(32 / 8) is 2.
    int maximum = -1, minimum = -1;
    double mean = -1, deviation = -1;
    ChannelStats(c.values.data(), int(c.values.size()), maximum, minimum, mean, deviation);
    EXPECT_EQ(maximum, c.maximum);
    EXPECT_EQ(minimum, c.minimum);
    EXPECT_DOUBLE_EQ(mean, c.mean);
    EXPECT_DOUBLE_EQ(deviation, c.deviation);
  }
}

TEST_F(GraphTest, TheProfileSplitsIntoChannelsAndTruncatedLuminance) {
  const struct {
    COLORREF16 sample;
    int luminance;
  } cases[] = {
      {{1, 1, 1}, 0},            // 0.587 + 0.299 + 0.114 stays below 1 in double precision
      {{3, 3, 3}, 3},
      {{10, 20, 30}, 18},        // 11.74 + 2.99 + 3.42 = 18.15
      {{255, 0, 0}, 76},         // 76.245
      {{0, 0, 255}, 29},         // 29.07
      {{65535, 65535, 65535}, 65534},
  };
  std::vector<COLORREF16> samples;
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileLuminance(c.sample), c.luminance) << c.sample[0] << "," << c.sample[1] << "," << c.sample[2];
    samples.push_back(c.sample);
  }
  // Past the stack block the channels go through the heap block alike.
  for (const size_t repeat : {size_t(1), size_t(9000)}) {
    std::vector<COLORREF16> all;
    for (size_t r = 0; r < repeat; ++r) all.insert(all.end(), samples.begin(), samples.end());
    CGraphImpl g(false);
    ASSERT_TRUE(Set(g, all, 65535));
    for (size_t i = 0; i < all.size(); ++i) {
      ASSERT_EQ(g.Channel(0)[i], all[i][0]);
      ASSERT_EQ(g.Channel(1)[i], all[i][1]);
      ASSERT_EQ(g.Channel(2)[i], all[i][2]);
      ASSERT_EQ(g.Channel(3)[i], cases[i % samples.size()].luminance);
    }
  }
}

TEST_F(GraphTest, AProfileWhoseScratchBlockCannotBeHadLeavesTheGraphAsItWas) {
  CGraphImpl g(false);
  ASSERT_TRUE(Set(g, Colour(100), 255, 3));
  // The allocator is shared by the whole program. Only EXPECT checks follow until it is restored,
  // so a failed check cannot leave it in place for later tests.
  SetGraphScratchAllocator([](size_t) -> int* { return nullptr; });
  EXPECT_FALSE(Set(g, Grey(9000), 1023, 4));
  EXPECT_TRUE(Holds(g, Colour(100), 255, 3));
  // Short profiles need no heap.
  EXPECT_TRUE(Set(g, Grey(8192), 1023, 5));
  SetGraphScratchAllocator(nullptr);
  EXPECT_TRUE(Set(g, Grey(9000), 1023, 4));
}

TEST_F(GraphTest, TheLongestProfileOnAWidePlotRunsLeftToRight) {
  CGraphImpl g(false);
  SizePlot(g, 5000, 300);
  // The last index times the plot width is 524,287 x 5000 = 2,621,435,000, more than a 32-bit int
  // holds. A wrapped product would send points back to the left.
  ASSERT_TRUE(Set(g, Grey(kMaxGraphSamples, 3)));
  const std::vector<QPoint> points = g.CurvePoints(3);
  ASSERT_EQ(points.size(), size_t(kMaxGraphSamples));
  // Equal neighbours are allowed, since about 105 samples share each pixel column.
  for (size_t i = 1; i < points.size(); ++i) ASSERT_LE(points[i - 1].x(), points[i].x()) << i;
  EXPECT_EQ(points.front().x(), g.PlotRect().left());
  EXPECT_EQ(points.back().x(), g.PlotRect().right() + 1);
}

TEST_F(GraphTest, TheDibIsTheGraphAsPaintedInABottomUpPackedPicture) {
  CGraphImpl g(true);
  SizePlot(g, 400, 300);
  ASSERT_TRUE(Set(g, Colour(300)));
  const kestrix::Dib dib = g.RenderToDib();
  ASSERT_TRUE(dib);
  const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  EXPECT_EQ(h->biSize, 40u);
  EXPECT_EQ(h->biWidth, g.width());
  EXPECT_EQ(h->biHeight, g.height());
  EXPECT_EQ(h->biPlanes, 1);
  EXPECT_EQ(h->biBitCount, 24);
  EXPECT_EQ(h->biCompression, 0u);
  EXPECT_EQ(h->biSizeImage, 0u);
  const QImage painted = Render(g);
  // Rows are padded to a multiple of 4 bytes: a width of 401 needs 1203 bytes and takes 1204. A
  // 24-bit picture has no palette here, so the pixels follow the 40-byte header directly.
  const size_t stride = (size_t(g.width()) * 3 + 3) & ~size_t(3);
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(dib.data()) + 40;
  for (int y = 0; y < g.height(); y += 7)
    for (int x = 0; x < g.width(); x += 5) {
      // The bottom row is stored first, so picture row y is found at height - 1 - y. The bytes of
      // a pixel run blue, green, red, hence the reversed indices in the comparison.
      const uint8_t* px = bits + size_t(g.height() - 1 - y) * stride + size_t(x) * 3;
      ASSERT_EQ(qRgb(px[2], px[1], px[0]), painted.pixel(x, y) | 0xFF000000) << x << "," << y;
    }
  CGraphImpl none(true);
  none.resize(0, 0);
  EXPECT_FALSE(none.RenderToDib());
}

}  // namespace
