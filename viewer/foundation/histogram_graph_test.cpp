/*
 * Drives the control with simulated mouse events and grabbed pictures, and checks both what it
 * draws and what its owner receives. GraphFixture makes an 8-bit graph 255 pixels wide, so a level
 * and its x offset are the same number and expected columns can be written as levels. LevelsOwner
 * supplies the bounds and counts the stores, which tells a refused drag from one that stores the
 * same values. Markers are found by magenta when one channel is shown, and by the inverted
 * background when all colours are.
 */
#include "histogram_graph.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "screen_dpi.h"
#include "visual_style.h"

namespace {

// An owner holding four pairs of bounds and recording what the control hands back.
class LevelsOwner final : public IHistogramGraph {
 public:
  void GetLevelRange(uint16_t lo[4], uint16_t hi[4]) override {
    std::copy(low.begin(), low.end(), lo);
    std::copy(high.begin(), high.end(), hi);
  }
  void SetLevelRange(const uint16_t lo[4], const uint16_t hi[4]) override {
    std::copy(lo, lo + 4, low.begin());
    std::copy(hi, hi + 4, high.begin());
    // Counted so that a test can require exactly one store for a drag, or none at all.
    ++stores;
  }
  std::array<uint16_t, 4> low{0, 0, 0, 0};
  std::array<uint16_t, 4> high{255, 255, 255, 255};
  int stores = 0;
};

const QColor kMagenta(255, 0, 255);

// Blocks grey, red, green, blue of 256 bins each, every bin of a block the same.
std::vector<float> Histogram(float grey, float red, float green, float blue) {
  std::vector<float> data;
  // The order and the 4 * 256 values are what SetHistogram reads for 8 bits.
  for (float v : {grey, red, green, blue}) data.insert(data.end(), 256, v);
  return data;
}

// The columns of the graph area holding a magenta pixel halfway up.
std::vector<int> MagentaColumns(CHistogramGraph& graph) {
  // The grab renders the widget without showing it. Equal bins put the curve at the peak, so the
  // middle row is crossed by the markers and not by the curve.
  const QImage shown = graph.grab().toImage();
  const QRect g = graph.GraphRect();
  std::vector<int> columns;
  for (int x = 0; x < shown.width(); ++x)
    if (shown.pixelColor(x, g.center().y()) == kMagenta) columns.push_back(x);
  return columns;
}

// 255 pixels of graph for 255 as the largest bin: pixel x is level x.
struct GraphFixture : ::testing::Test {
  GraphFixture() : graph(8, &owner) {
    graph.resize(255, 120);
    graph.curveShown = true;
    graph.interactive = true;
  }
  QPoint AtLevel(int level) const { return {graph.GraphRect().left() + level, graph.GraphRect().center().y()}; }
  // The release position sets the level; the move in between only exercises the drawn drag. The
  // start must lie on a marker, or nothing is dragged.
  void Drag(int fromLevel, int toLevel) {
    QTest::mousePress(&graph, Qt::LeftButton, {}, AtLevel(fromLevel));
    QTest::mouseMove(&graph, AtLevel(toLevel));
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, AtLevel(toLevel));
  }
  // Declared before the graph, which keeps a pointer to it: the owner is built first and destroyed
  // last.
  LevelsOwner owner;
  CHistogramGraph graph;
};

// The markers depend on the transformed maximum being above 0. On the logarithmic scale bins of 1
// and 0.5 count as 0, while 2 gives about 0.3 and brings back curve and markers.
TEST_F(GraphFixture, EmptyHistogramsDrawNoCurveAndNoMarkers) {
  struct Case {
    const char* name;
    bool linear;
    float bin;
    bool drawn;
  } cases[] = {
      {"linear, all 0", true, 0, false},
      {"logarithmic, all 1", false, 1, false},
      {"logarithmic, all 0.5", false, 0.5f, false},
      {"linear, all 1", true, 1, true},
      {"logarithmic, all 2", false, 2, true},
  };
  owner.low[2] = 60;
  owner.high[2] = 180;
  graph.channel = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph.linear = c.linear;
    // Only red is filled, the channel that is shown, so the other blocks can't cause the curve.
    const std::vector<float> data = Histogram(0, c.bin, 0, 0);
    graph.SetHistogram(data.data());
    const std::vector<int> markers = MagentaColumns(graph);
    if (c.drawn)
      EXPECT_EQ(markers, (std::vector<int>{60, 180}));
    else
      EXPECT_TRUE(markers.empty());
  }
}

TEST_F(GraphFixture, EqualBoundsAreDrawnOneBinApartAndStayStored) {
  const std::vector<float> data = Histogram(5, 5, 5, 5);
  graph.SetHistogram(data.data());
  graph.channel = 1;
  owner.low[1] = owner.high[1] = 100;
  EXPECT_EQ(MagentaColumns(graph), (std::vector<int>{99, 101}));
  // The pair is spread to 0 and 1, then MarkerX moves the 0 to column 1, where both markers
  // coincide.
  owner.low[1] = owner.high[1] = 0;  // at the left edge: 0 and 1, the 0 moved off the frame
  EXPECT_EQ(MagentaColumns(graph), (std::vector<int>{1}));
  EXPECT_EQ(owner.low[1], 0);
  EXPECT_EQ(owner.high[1], 0);
  // Painting must not write the spread values back to the owner.
  EXPECT_EQ(owner.stores, 0);
}

TEST_F(GraphFixture, DroppedMarkersFollowTheRulesOfTheirChannel) {
  using Levels = std::array<uint16_t, 4>;
  // Each case gives the bounds before the drag, the levels it runs between and the bounds wanted
  // after it. The expected arrays hold all four channels, so a change to a channel that was not
  // dragged fails too.
  struct Case {
    const char* name;
    uint8_t channel;
    bool monochrome;
    Levels low, high;
    int from, to;
    Levels wantLow, wantHigh;
  } cases[] = {
      {"low beyond high swaps", 2, false, {0, 0, 50, 0}, {255, 255, 200, 255}, 50, 220,
       {0, 0, 200, 0}, {255, 255, 220, 255}},
      {"low onto high spreads", 2, false, {0, 0, 50, 0}, {255, 255, 200, 255}, 50, 200,
       {0, 0, 199, 0}, {255, 255, 201, 255}},
      {"low onto high at the top stays within max", 0, false, {50, 0, 0, 0}, {255, 255, 255, 255}, 50, 255,
       {254, 0, 0, 0}, {255, 255, 255, 255}},
      {"high onto low at 0 stays within 0", 1, false, {0, 0, 0, 0}, {255, 80, 255, 255}, 80, 0,
       {0, 0, 0, 0}, {255, 1, 255, 255}},
      {"high below low swaps", 0, false, {100, 0, 0, 0}, {200, 255, 255, 255}, 200, 60,
       {60, 0, 0, 0}, {100, 255, 255, 255}},
      {"all colours: lows only", 4, false, {10, 20, 30, 0}, {200, 210, 220, 255}, 10, 40,
       {40, 40, 40, 0}, {200, 210, 220, 255}},
      {"all colours: highs only", 4, false, {10, 20, 30, 0}, {200, 210, 220, 255}, 220, 150,
       {10, 20, 30, 0}, {150, 150, 150, 255}},
      {"grey of a monochrome picture", 3, true, {0, 0, 0, 20}, {255, 255, 255, 90}, 20, 70,
       {0, 0, 0, 70}, {255, 255, 255, 90}},
  };
  const std::vector<float> data = Histogram(5, 5, 5, 5);
  graph.SetHistogram(data.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.low = c.low;
    owner.high = c.high;
    owner.stores = 0;
    graph.channel = c.channel;
    graph.monochrome = c.monochrome;
    // In the cases for all colours the drag starts at 10 or 220, the lowest low and the highest
    // high, since the markers between them can't be grabbed.
    Drag(c.from, c.to);
    EXPECT_EQ(owner.stores, 1);
    EXPECT_EQ(owner.low, c.wantLow);
    EXPECT_EQ(owner.high, c.wantHigh);
    // The release must end the drag, or the next case would start with a marker still held.
    EXPECT_FALSE(graph.Dragging());
  }
}

// The first two cases hit a marker but are refused by Draggable; in the third HitTestMarker itself
// finds nothing because the control is not interactive.
TEST_F(GraphFixture, MarkersThatMayNotBeDraggedStay) {
  struct Case {
    const char* name;
    uint8_t channel;
    bool monochrome;
    bool interactive;
  } cases[] = {
      {"grey of a colour picture", 3, false, true},
      {"a colour of a monochrome picture", 2, true, true},
      {"levels not editable", 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.low = {50, 50, 50, 50};
    owner.high = {200, 200, 200, 200};
    owner.stores = 0;
    graph.channel = c.channel;
    graph.monochrome = c.monochrome;
    graph.interactive = c.interactive;
    // Starts exactly on the low marker, so an accepted drag would store 120.
    Drag(50, 120);
    EXPECT_EQ(owner.stores, 0);
    EXPECT_EQ(owner.low[c.channel], 50);
  }
}

TEST_F(GraphFixture, HitTestNeedsMoreThanFifteenPixels) {
  owner.low[2] = 0;
  owner.high[2] = 255;
  graph.channel = 2;
  // The bounds sit at both ends and every column is tried, so the zeros come from the width limit
  // and not from a missed marker.
  for (int width : {15, 8}) {
    graph.resize(width, 60);
    for (int x = 0; x < width; ++x) EXPECT_EQ(graph.HitTestMarker({x, 20}), 0) << width << " at " << x;
  }
  graph.resize(16, 60);
  // At 16 pixels level 255 maps to x 16, just outside the widget, yet its zone reaches back over
  // column 15.
  EXPECT_EQ(graph.HitTestMarker({0, 20}), 1);
  EXPECT_EQ(graph.HitTestMarker({15, 20}), 2);
  graph.resize(255, 120);
  EXPECT_EQ(graph.HitTestMarker(AtLevel(0) + QPoint(ScaleX(2), 0)), 0);  // right edge excluded
  EXPECT_EQ(graph.HitTestMarker(AtLevel(128)), 0);
  // The zone is half open: it includes the pixel ScaleX(2) left of the marker and leaves out the
  // one as far to the right.
  EXPECT_EQ(graph.HitTestMarker(AtLevel(255) - QPoint(ScaleX(2), 0)), 2);
}

TEST(CHistogramGraph, EightBitAxisHasTicksEveryFiftyAndEndsAt255) {
  const HistogramAxisLabels labels = AxisLabelsForBits(8);
  EXPECT_EQ(labels.ticks, (std::array<unsigned, 4>{50, 100, 150, 200}));
  EXPECT_EQ(labels.right, QStringLiteral("255"));
  EXPECT_EQ(AxisLabelsForBits(12).ticks, (std::array<unsigned, 4>{800, 1600, 2400, 3200}));
  EXPECT_EQ(AxisLabelsForBits(12).right, QStringLiteral("4095"));
  EXPECT_EQ(AxisLabelsForBits(16).right, QStringLiteral("65535"));

  LevelsOwner owner;
  CHistogramGraph graph(8, &owner);
  graph.resize(255, 120);
  const QImage shown = graph.grab().toImage();
  const QRect g = graph.GraphRect();
  const QColor text = ToQColor(GetThemeTextColor());
  // Tick marks hang below the graph at levels 50..200 and nowhere between them.
  for (int tick : {50, 100, 150, 200}) {
    // The tick starts on the row below the graph, so two rows below bottom() lies within it and
    // clear of the frame.
    EXPECT_EQ(shown.pixelColor(g.left() + tick, g.bottom() + 2), text) << tick;
    EXPECT_NE(shown.pixelColor(g.left() + tick + 3, g.bottom() + 2), text) << tick;
  }
  // A graph of 100 pixels or less has no label strip drawn.
  graph.resize(100, 120);
  const QImage small = graph.grab().toImage();
  // Level 50 would stand at 50 * 100 / 255 = 19 in this width.
  EXPECT_NE(small.pixelColor(graph.GraphRect().left() + 50 * 100 / 255, graph.GraphRect().bottom() + 2), text);
}

TEST_F(GraphFixture, AllColoursModeInvertsTheMarkersOfEachColour) {
  const std::vector<float> data = Histogram(0, 5, 5, 5);
  graph.SetHistogram(data.data());
  graph.channel = 4;
  owner.low = {30, 60, 90, 0};
  owner.high = {200, 210, 220, 255};
  const QImage before = graph.grab().toImage();
  const QRect g = graph.GraphRect();
  const QColor back = ToQColor(GetThemeBackColor());
  const QColor inverted(255 - back.red(), 255 - back.green(), 255 - back.blue());
  // The sampled row lies below the curves, which run along the peak, so a marker inverts plain
  // background there.
  for (int level : {30, 60, 90, 200, 210, 220})
    EXPECT_EQ(before.pixelColor(g.left() + level, g.top() + 5), inverted) << level;
  EXPECT_EQ(before.pixelColor(g.left() + 120, g.top() + 5), back);
  // Without any red counts no markers are drawn.
  const std::vector<float> noRed = Histogram(0, 0, 5, 5);
  // Green and blue still have curves here; the markers depend on the red bins alone.
  graph.SetHistogram(noRed.data());
  const QImage after = graph.grab().toImage();
  EXPECT_EQ(after.pixelColor(g.left() + 60, g.top() + 5), back);
}

}  // namespace
