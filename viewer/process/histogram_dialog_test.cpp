/*
 * Tests the histogram dialog at two levels. The counting and mapping functions run on small
 * pictures or hand-filled data whose results can be worked out by hand. The dialog runs on a fixed
 * picture of 14 grey pixels, and its graph and strip are painted into images whose pixels are then
 * compared. Mouse input goes straight to the widgets as events, and the labels and the dialog's
 * getters are read after each one.
 */
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "histogram_dialog.h"
#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

// A move of the mouse over `widget` with `buttons` held; QTest's moves reach only shown windows.
void MoveMouse(QWidget* widget, int x, Qt::MouseButtons buttons) {
  // A move names no button as its cause and carries the held ones separately. The graph tells a
  // drag by the press it received before, so a move with the left button held extends a selection
  // only after a press.
  QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), widget->mapToGlobal(QPointF(x, 10)), Qt::NoButton, buttons,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// One 8-bit grey pixel a level, `count(level)` times each, in a picture one row high.
Dib GreyLevels(const std::vector<std::pair<uint8_t, int>>& levels) {
  std::vector<uint8_t> row;
  for (const auto& [level, count] : levels) row.insert(row.end(), size_t(count), level);
  return fixtures::Grey8({row});
}

TEST(HistogramCounts, LuminosityTruncatesTheWeightedSumInDoublePrecision) {
  struct Case {
    uint8_t grey;
    int level;
  };
  // 0.36 + 0.53 + 0.11 is 1 in decimals but not in doubles: these greys land one lower.
  const Case cases[] = {{255, 255}, {107, 106}, {189, 188}, {214, 213}, {239, 238}, {0, 0}, {100, 100}, {128, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.grey));
    // Equal red, green and blue show the effect of truncation alone: 107 in all three gives 106.
    EXPECT_EQ(HistogramLuminosity(c.grey, c.grey, c.grey), c.level);
    HistogramData data;
    ComputeHistograms(data, fixtures::Grey8Filled(3, 2, c.grey));
    // Only the luminosity count moves to the lower level. The red count of the same 3 x 2 = 6
    // pixels stays at the grey value itself.
    EXPECT_EQ(data.counts[size_t(HistogramIndex(0))][size_t(c.level)], 6);
    EXPECT_EQ(data.counts[size_t(HistogramIndex(1))][c.grey], 6);
  }
}

TEST(HistogramCounts, ChannelsOfColourAndPalettePicturesWithLargestAndCumulative) {
  Dib colour = fixtures::Rgb24Filled(4, 3, 10, 20, 200);  // blue, green, red
  // Byte 2 of a pixel is red, so one pixel of the twelve now has red 50 and leaves 11 at 200.
  fixtures::SetByte(colour, 0, 0, 2, 50);
  HistogramData data;
  ComputeHistograms(data, colour);
  // 72 + 10.6 + 1.1 is 83.7, so level 83. The changed pixel has 18 + 10.6 + 1.1 = 29.7 and counts
  // at 29, which is why level 83 holds 11 and not 12.
  const int lum = HistogramLuminosity(200, 20, 10);
  EXPECT_EQ(data.counts[0][200], 11);  // red
  EXPECT_EQ(data.counts[0][50], 1);
  EXPECT_EQ(data.counts[1][20], 12);  // green
  EXPECT_EQ(data.counts[2][10], 12);  // blue
  EXPECT_EQ(data.counts[3][size_t(lum)], 11);
  EXPECT_EQ(data.largest[1], 12);
  // The sum steps up at the level that holds the count: still 0 at 49, and 1 from 50 on.
  EXPECT_EQ(data.cumulative[0][49], 0);
  EXPECT_EQ(data.cumulative[0][50], 1);
  EXPECT_EQ(data.cumulative[0][255], 12);

  // A 4-bit picture counts its pixels through their entries.
  Dib palette = fixtures::Blank(5, 1, 4);
  // Entry 3 becomes blue 1, green 2, red 3, three different values, so that a mix-up of the
  // channels would show.
  fixtures::SetColour(palette, 3, 1, 2, 3);
  for (int x = 0; x < 3; ++x) fixtures::SetIndex(palette, x, 0, 3);
  // The same data is used again, so this also checks that the colour picture's counts are cleared
  // first.
  ComputeHistograms(data, palette);
  EXPECT_EQ(data.counts[0][3], 3);
  EXPECT_EQ(data.counts[2][1], 3);
  EXPECT_EQ(data.counts[0][0], 2) << "index 0 is black";
}

TEST(HistogramCounts, SumsAndSharesPastTwoToTheThirtyFirst) {
  HistogramData data;
  // Each count fits in 32 bits, but the three together, 3,000,000,000, exceed 2,147,483,647. The
  // counts are written directly, as no picture of that size could be built here.
  for (int level : {10, 20, 30}) data.counts[size_t(HistogramIndex(0))][size_t(level)] = 1'000'000'000;
  FinishHistograms(data);
  const auto& cumulative = data.cumulative[size_t(HistogramIndex(0))];
  EXPECT_EQ(cumulative[25], 2'000'000'000);
  EXPECT_EQ(cumulative[255], 3'000'000'000);
  EXPECT_EQ(data.largest[size_t(HistogramIndex(0))], 1'000'000'000);
  EXPECT_EQ(SelectionCount(data, 0, 10, 30), 3'000'000'000);
  // The lower level is included: 3,000,000,000 up to 255, plus 1,000,000,000 at level 20, less
  // 2,000,000,000 up to 20.
  EXPECT_EQ(SelectionCount(data, 0, 20, 255), 2'000'000'000);
  // A range between two filled levels has equal sums at both ends and comes out as 0.
  EXPECT_EQ(SelectionCount(data, 0, 11, 19), 0);
  EXPECT_EQ(QString::asprintf("%.2f", PixelShare(SelectionCount(data, 0, 20, 20), 3'000'000'000)),
            QStringLiteral("33.33"));
  EXPECT_EQ(PixelShare(5, 0), 0.0);
}

TEST(HistogramCounts, ReadoutMapsWith255AndPaintingWith256) {
  EXPECT_EQ(ReadoutLevel(0, 300), 0);
  EXPECT_EQ(ReadoutLevel(300, 300), 255) << "the last column reads 255";
  // 299 / 300 x 255 is 254.15, so a level of 255 needs x to reach the full width.
  EXPECT_EQ(ReadoutLevel(299, 300), 254);
  EXPECT_EQ(ReadoutLevel(400, 300), 255) << "clamped";
  EXPECT_EQ(ReadoutLevel(-5, 300), 0);
  EXPECT_EQ(ColumnLevel(0, 300), 0);
  // 299 / 300 x 256 is 255.15, so the last painted column does show level 255.
  EXPECT_EQ(ColumnLevel(299, 300), 255);
  EXPECT_EQ(ColumnLevel(150, 300), 128);
}

// The dialog on a grey picture: level 40 most often, then 200.
class HistogramDialog : public testing::Test {
 protected:
  // picture_ is declared before dialog_ and is therefore built first, as the dialog's constructor
  // reads it.
  HistogramDialog() : picture_(GreyLevels({{40, 8}, {200, 4}, {120, 2}})), dialog_(picture_) {}
  // Paint is not a member of QWidget, so each caller passes a function that casts to the real
  // class. This lets one helper serve both the graph and the strip.
  QImage Render(QWidget& widget, void (*paint)(QWidget&, QPainter&)) {
    QImage image(widget.size(), QImage::Format_RGB32);
    // Magenta is neither a bar, a face nor a strip colour in these tests, so a pixel that Paint
    // leaves out fails the comparison.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    paint(widget, painter);
    return image;
  }
  QImage RenderGraph() {
    return Render(*dialog_.Graph(), [](QWidget& w, QPainter& p) { static_cast<CHisGraph&>(w).Paint(p); });
  }
  // The height of the black bar of inner column i.
  int BarHeight(const QImage& image, int column) {
    // Counts the black pixels of the whole column rather than stopping at the first gap. This
    // gives the bar's height as long as the face colour is not black.
    const QRect inner = dialog_.Graph()->Inner();
    int height = 0;
    for (int y = inner.bottom(); y >= inner.top(); --y)
      if (image.pixel(inner.left() + column, y) == qRgb(0, 0, 0)) ++height;
    return height;
  }
  QString Text(int id) { return dialog_.Readout(id)->text(); }

  Dib picture_;
  CHisDlg dialog_;
};

TEST_F(HistogramDialog, OpensOnLuminosityWithThePixelCountAndItsControls) {
  EXPECT_EQ(dialog_.objectName(), QStringLiteral("500"));
  EXPECT_EQ(dialog_.Channel(), 0);
  // Asserted, since the item texts below mean nothing if the list has another length.
  ASSERT_EQ(dialog_.ChannelCombo()->count(), 4);
  EXPECT_EQ(dialog_.ChannelCombo()->itemText(0), QStringLiteral("Luminosity"));
  EXPECT_EQ(dialog_.ChannelCombo()->itemText(3), QStringLiteral("Blue"));
  EXPECT_EQ(Text(CHisDlg::kPixelsId), QStringLiteral("14"));
  // These three labels stay empty until the mouse is over the graph, unlike the pixel count.
  for (int id : {CHisDlg::kLevelId, CHisDlg::kCountId, CHisDlg::kPercentileId}) EXPECT_TRUE(Text(id).isEmpty());
  EXPECT_EQ(dialog_.findChild<CHisGraph*>(QStringLiteral("1088")), dialog_.Graph());
  EXPECT_EQ(dialog_.findChild<CRefGraph*>(QStringLiteral("1014")), dialog_.Strip());
}

TEST_F(HistogramDialog, BarsStandInEachColumnAtCountTimesHeightOverTheLargest) {
  const QImage image = RenderGraph();
  const QRect inner = dialog_.Graph()->Inner();
  const int w = inner.width(), h = inner.height();
  for (int i = 0; i < w; ++i) {
    const int level = ColumnLevel(i, w);
    // The heights are relative to the largest count, 8, and are rounded down. In an area 95 pixels
    // high the bars are 95, 47 and 23.
    const int expected = level == 40 ? h : level == 200 ? 4 * h / 8 : level == 120 ? 2 * h / 8 : 0;
    ASSERT_EQ(BarHeight(image, i), expected) << "column " << i << " level " << level;
  }
  EXPECT_EQ(image.pixel(0, 0), dialog_.Graph()->palette().color(QPalette::Dark).rgb()) << "sunken frame";
  EXPECT_EQ(image.pixel(inner.right() + 1, inner.bottom() + 1),
            dialog_.Graph()->palette().color(QPalette::Light).rgb());
}

TEST_F(HistogramDialog, APictureOfThirtyTwoBitsShowsNoBarsButItsPixelCount) {
  CHisDlg deep(fixtures::Blank(7, 5, 32));
  EXPECT_EQ(deep.Readout(CHisDlg::kPixelsId)->text(), QStringLiteral("35"));
  // No pixel of this format is counted, so the largest counts are 0 and Paint must skip its
  // division by them.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(deep.Graph()->Data().largest[size_t(c)], 0);
  QImage image(deep.Graph()->size(), QImage::Format_RGB32);
  QPainter painter(&image);
  deep.Graph()->Paint(painter);
  const QRect inner = deep.Graph()->Inner();
  const QRgb face = deep.Graph()->palette().color(QPalette::Button).rgb();
  // Every bar starts at the bottom row, so checking this one row is enough to show that there are
  // none.
  for (int x = inner.left(); x <= inner.right(); ++x) ASSERT_EQ(image.pixel(x, inner.bottom()), face);
}

TEST_F(HistogramDialog, TheStripShowsTheIntensityOfTheSelectedChannel) {
  struct Case {
    int channel;
    QRgb (*colour)(int v);
  };
  const Case cases[] = {{0, [](int v) { return qRgb(v, v, v); }},
                        {1, [](int v) { return qRgb(v, 0, 0); }},
                        {2, [](int v) { return qRgb(0, v, 0); }},
                        {3, [](int v) { return qRgb(0, 0, v); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    // Goes through the combo box and not through SetChannel, so the signal connection is tested
    // too.
    dialog_.ChannelCombo()->setCurrentIndex(c.channel);
    EXPECT_EQ(dialog_.Channel(), c.channel);
    const QImage image =
        Render(*dialog_.Strip(), [](QWidget& w, QPainter& p) { static_cast<CRefGraph&>(w).Paint(p); });
    const QRect inner = dialog_.Strip()->Inner();
    const int w = inner.width();
    for (int i : {0, 1, w / 2, w - 1}) EXPECT_EQ(image.pixel(inner.left() + i, inner.center().y()), c.colour(i * 256 / w));
  }
}

TEST_F(HistogramDialog, TheReadoutUnderTheMouseShowsLevelCountAndCumulativeShare) {
  CHisGraph* graph = dialog_.Graph();
  const int w = graph->Inner().width();
  // The first x that reads level 40.
  int x = 0;
  while (ReadoutLevel(x, w) < 40) ++x;
  MoveMouse(graph, x, Qt::NoButton);
  EXPECT_EQ(Text(CHisDlg::kLevelId), QStringLiteral("40"));
  EXPECT_EQ(Text(CHisDlg::kCountId), QStringLiteral("8"));
  // Level 40 is the lowest one filled, so its cumulative share is its own: 8 of 14 pixels.
  EXPECT_EQ(Text(CHisDlg::kPercentileId), QStringLiteral("57.14 %"));
  // x equal to the inner width is the first position that reads 255, where the cumulative sum
  // covers all pixels.
  MoveMouse(graph, w, Qt::NoButton);
  EXPECT_EQ(Text(CHisDlg::kLevelId), QStringLiteral("255")) << "the last column";
  EXPECT_EQ(Text(CHisDlg::kPercentileId), QStringLiteral("100.00 %"));
  // Leaving the graph for the dialog empties the read-outs.
  MoveMouse(&dialog_, 2, Qt::NoButton);
  EXPECT_TRUE(Text(CHisDlg::kLevelId).isEmpty());
  EXPECT_TRUE(Text(CHisDlg::kCountId).isEmpty());
}

TEST_F(HistogramDialog, DraggingRightThenBackPastTheAnchorKeepsTheUpperLevel) {
  const int w = dialog_.Graph()->Inner().width();
  // Finds the first x that reads at least `level`. It hits the level exactly only if the graph is
  // at least 255 columns wide, since a narrower one skips levels and the expected numbers below
  // would no longer hold.
  auto xOf = [w](int level) {
    int x = 0;
    while (ReadoutLevel(x, w) < level) ++x;
    return x;
  };
  CHisGraph* graph = dialog_.Graph();
  QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(xOf(100), 10));
  EXPECT_EQ(dialog_.Anchor(), 100);
  EXPECT_EQ(Text(CHisDlg::kLevelId), QStringLiteral("100...100"));
  // The picture has no pixels at level 100, so the selection starts with a count of 0.
  EXPECT_EQ(Text(CHisDlg::kCountId), QStringLiteral("0"));
  auto drag = [&](int level) { MoveMouse(graph, xOf(level), Qt::LeftButton); };
  drag(150);
  drag(210);
  EXPECT_EQ(dialog_.Lower(), 100);
  EXPECT_EQ(dialog_.Upper(), 210);
  EXPECT_EQ(Text(CHisDlg::kLevelId), QStringLiteral("100...210"));
  // The range 100..210 takes in the 2 pixels at 120 and the 4 at 200, and 6 of 14 is 42.86 %.
  EXPECT_EQ(Text(CHisDlg::kCountId), QStringLiteral("6"));
  EXPECT_EQ(Text(CHisDlg::kPercentileId), QStringLiteral("42.86 %"));
  drag(130);
  drag(30);
  EXPECT_EQ(dialog_.Upper(), 130) << "the last level at or above the anchor";
  EXPECT_EQ(dialog_.Lower(), 30);
  // The range is now 30..130: the 8 pixels at level 40 and the 2 at 120, without those at 200.
  EXPECT_EQ(dialog_.SelectedCount(), 10);
  EXPECT_EQ(Text(CHisDlg::kLevelId), QStringLiteral("30...130"));
  // The band is drawn inverted while the button is held.
  const QImage held = RenderGraph();
  const QRect inner = graph->Inner();
  // Level 80 lies inside the band from 30 to 100 and has no pixels, so the face shows there
  // without a bar. The mask flips red, green and blue and leaves the alpha byte alone.
  EXPECT_EQ(held.pixel(xOf(80), inner.top() + 1), graph->palette().color(QPalette::Button).rgb() ^ 0x00FFFFFFu)
      << "the face inverted";
  QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(xOf(30), 10));
  for (int id : {CHisDlg::kLevelId, CHisDlg::kCountId, CHisDlg::kPercentileId}) EXPECT_TRUE(Text(id).isEmpty());
  // After the release the same pixel must show the plain face again, so the band is gone as well
  // as the read-outs.
  EXPECT_EQ(RenderGraph().pixel(xOf(80), inner.top() + 1), graph->palette().color(QPalette::Button).rgb());
}

TEST_F(HistogramDialog, ResizingGrowsTheGraphAndKeepsTheStripAtTheBottom) {
  const QRect graph = dialog_.Graph()->geometry(), strip = dialog_.Strip()->geometry();
  const QRect pixels = dialog_.Readout(CHisDlg::kPixelsId)->geometry();
  // Qt holds back the resize event of a hidden widget until it is shown, so the dialog is shown
  // before it is resized.
  dialog_.show();
  dialog_.resize(dialog_.width() + 100, dialog_.height() + 60);
  EXPECT_EQ(dialog_.Graph()->geometry(), graph.adjusted(0, 0, 100, 60));
  // The strip moves down by the whole 60 and grows only in width, so it keeps its height under the
  // taller graph.
  EXPECT_EQ(dialog_.Strip()->geometry(), strip.adjusted(0, 60, 100, 60));
  // The label is tied to the bottom left corner: it moves down and keeps its size.
  EXPECT_EQ(dialog_.Readout(CHisDlg::kPixelsId)->geometry(), pixels.translated(0, 60));
}

}  // namespace
}  // namespace kestrix
