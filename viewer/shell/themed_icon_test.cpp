/*
 * Checks the themed icons at two levels. The first tests render single icons and measure their
 * pixels: the share that is inked, the colour of the strongest pixel and its contrast with the
 * window background. The FrameIconsTest cases build a main frame and look for the same icons on
 * toolbar buttons, panes and the status bar. The UI style is state shared by the whole
 * application, so tests that change it hold a StyleGuard.
 */
#include "themed_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <set>

#include "frame_toolbar_fixture.h"
#include "main_frame.h"
#include "measurement_panes.h"
#include "status_layouts.h"
#include "visual_style.h"

namespace kestrix {
namespace {

constexpr int kSize = 24;

// Restores the style the other tests expect.
struct StyleGuard {
  // Runs on a failed ASSERT too, since that returns from the test and unwinds the scope.
  ~StyleGuard() { SelectUIStyle(0); }
};

// Share of the picture's pixels that carry any ink.
double InkShare(const QImage& image) {
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
  return double(inked) / (image.width() * image.height());
}

// The colour of the most opaque pixel (lines are drawn in one colour; their
// antialiased edges only lose alpha).
QColor InkColour(const QImage& image) {
  // Starts at alpha 0, so a blank or null image yields a transparent colour. With equal alphas the
  // first pixel found is kept.
  QColor best(Qt::transparent);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = QColor::fromRgba(image.pixel(x, y));
      if (c.alpha() > best.alpha()) best = c;
    }
  return best;
}

// Relative luminance as WCAG defines it: the sRGB channels are made linear first, then weighted,
// giving 0 for black and 1 for white.
double Luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// The WCAG contrast ratio, the same whichever colour comes first. Black on white gives (1 + 0.05)
// / (0 + 0.05) = 21.
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Converting to plain ARGB32 undoes the premultiplied alpha, so the colours of translucent pixels
// can be compared, and gives compared pictures one common format.
QImage Picture(int number, QIcon::Mode mode = QIcon::Normal) {
  return ThemedIcon(number).pixmap(kSize, kSize, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every number something of the program shows an icon for: the buttons of both
// toolbars, the docking panes, the icons of every status layout and the live-stitch
// states.
std::set<int> ShownNumbers() {
  // A set, because the same number can be shown in several places; each is then tested and drawn
  // once.
  std::set<int> numbers{kProgramIcon, kCameraPane, kFoldersPane, kHistoryPane, kCountPane, kHistogramPane};
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    for (const int id : MainToolbarButtons(edition))
      if (id) numbers.insert(id);
    StatusMetrics metrics;
    // Steps through the status modes as consecutive integers, so a mode outside this range would
    // not be covered.
    for (int mode = kStatusIdle; mode <= kStatusDatabase; ++mode)
      for (const StatusPaneSpec& pane : StatusLayout(mode, edition, metrics))
        if (pane.icon) numbers.insert(pane.icon);
  }
  for (unsigned state = 1; state <= 4; ++state) numbers.insert(StitchStateIcon(state));
  for (const int id : {kSheetPaneId, kLayerPaneId, kPropertyPaneId, kExportExcelCommand, kExportCsvCommand,
                       kHtmlReportCommand, kDeletionLogCommand, kShowSubobjCommand, kMeasureOptionsCommand})
    numbers.insert(id);
  return numbers;
}

TEST(ThemedIcon, EverythingShownHasALineDrawing) {
  // The set's size fixes the sheet's width: one column of 28 pixels per number, and two rows of 28
  // for the two styles.
  const std::set<int> numbers = ShownNumbers();
  // A sheet of all drawings, light above dark, kept for a person to look at.
  QImage sheet(int(numbers.size()) * (kSize + 4), 2 * (kSize + 4), QImage::Format_ARGB32);
  StyleGuard guard;
  for (const int style : {0, kDarkUIStyle}) {
    SelectUIStyle(style);
    const int top = style ? kSize + 4 : 0;
    // The temporary painter ends with this statement, leaving the sheet free for the next one. The
    // two fills together cover the whole sheet, whose pixels start out uninitialised.
    QPainter(&sheet).fillRect(0, top, sheet.width(), kSize + 4, QApplication::palette().color(QPalette::Window));
    int column = 0;
    for (const int number : numbers) {
      SCOPED_TRACE(number);
      // Fatal, since without a drawing there would be no picture to measure below.
      ASSERT_TRUE(HasThemedIcon(number));
      const QImage picture = Picture(number);
      // Lines, not an empty picture nor a filled block.
      EXPECT_GT(InkShare(picture), 0.04);
      // Both limits are shares of the 24 by 24 square, 576 pixels: above 0.04 means at least 24
      // inked pixels, below 0.6 at most 345.
      EXPECT_LT(InkShare(picture), 0.6);
      QPainter(&sheet).drawImage((kSize + 4) * column++ + 2, top + 2, picture);
    }
    // Saved at the end of the dark pass, when both rows are filled; the file goes to the working
    // directory.
    if (style == kDarkUIStyle) sheet.save(QStringLiteral("themed_icons_sheet.png"));
  }
  // A number with no drawing gives a null icon.
  EXPECT_FALSE(HasThemedIcon(12345));
  EXPECT_TRUE(ThemedIcon(12345).isNull());
  EXPECT_TRUE(ThemedIcon(0).isNull());
}

TEST(ThemedIcon, PaintedInTheTextColourOfEveryStyle) {
  StyleGuard guard;
  for (int style = 0; style <= 10; ++style) {
    SCOPED_TRACE(style);
    SelectUIStyle(style);
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor ink = InkColour(Picture(57601));
    // Needs at least one pixel that the drawing covers completely; with antialiased edges alone
    // the strongest alpha would stay below 255.
    EXPECT_EQ(ink.alpha(), 255);
    EXPECT_EQ(ink.rgb(), text.rgb());
    // Readable on the bars' own background.
    EXPECT_GE(Contrast(ink, palette.color(QPalette::Window)), 4.5);
    const QColor disabled = InkColour(Picture(57601, QIcon::Disabled));
    // rgb() reports an opaque value whatever the alpha, so the colour is compared here and not the
    // translucency.
    EXPECT_EQ(disabled.rgb(), palette.color(QPalette::Disabled, QPalette::WindowText).rgb());
    const QColor selected = InkColour(Picture(57601, QIcon::Selected));
    EXPECT_EQ(selected.rgb(), palette.color(QPalette::Active, QPalette::HighlightedText).rgb());
  }
}

TEST(ThemedIcon, HighResolutionPixmapsAreDrawnAtTheirOwnSize) {
  // The size is logical and 2.0 is the device ratio, so 48 by 48 pixels are expected back.
  const QPixmap sharp = ThemedIcon(30927).pixmap(QSize(kSize, kSize), 2.0);
  EXPECT_EQ(sharp.size(), QSize(2 * kSize, 2 * kSize));
  EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
  // Not a scaled-up small picture: the circle's line stays about as thin.
  EXPECT_LT(InkShare(sharp.toImage()), InkShare(Picture(30927)) * 1.2);
}

class FrameIconsTest : public FrameToolbarFixture {
 protected:
  static Branding Kestrix() {
    Branding b;
    b.product = QStringLiteral("Kestrix");
    return b;
  }
  // Finds the pane's box by its number as object name, then the first label inside it. A missing
  // box or label gives a null image, not a crash.
  static QImage PaneIcon(const CMainFrame& frame, int pane) {
    const QWidget* box = frame.StatusBar()->findChild<QWidget*>(QString::number(pane));
    const QLabel* icon = box ? box->findChild<QLabel*>() : nullptr;
    return icon ? icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
  }
};

TEST_F(FrameIconsTest, ToolbarButtonsPanesAndTheWindowShowTheirIcons) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    CMainFrame frame(Kestrix(), QStringLiteral("en"), Options(edition));
    int buttons = 0;
    for (QAction* action : frame.Toolbar()->actions()) {
      if (action->isSeparator()) continue;
      SCOPED_TRACE(action->objectName().toStdString());
      ++buttons;
      // Combos keep the command's icon for menus and customisation; drop-down and
      // plain buttons show it.
      EXPECT_FALSE(action->icon().isNull());
      // A widget action shows its own default widget, so widgetForAction is not the place to look.
      // When that widget is no tool button, the icon on the action is all that is checked.
      if (auto* holder = qobject_cast<QWidgetAction*>(action)) {
        if (auto* button = qobject_cast<QToolButton*>(holder->defaultWidget())) {
          EXPECT_FALSE(button->icon().isNull());
        }
      } else {
        auto* button = qobject_cast<QToolButton*>(frame.Toolbar()->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
      }
    }
    const auto ids = MainToolbarButtons(edition);
    // Zero ids in the list stand for no button, matching the separators skipped above.
    EXPECT_EQ(buttons, std::count_if(ids.begin(), ids.end(), [](int id) { return id != 0; }));
    for (const int pane : {kCameraPane, kFoldersPane, kHistoryPane, kHistogramPane})
      EXPECT_FALSE(frame.Pane(pane)->windowIcon().isNull()) << pane;
    EXPECT_FALSE(frame.windowIcon().isNull());
    // The idle pane shows the program's icon.
    EXPECT_TRUE(frame.StatusBar()->PaneHasIcon(0));
  }
}

TEST_F(FrameIconsTest, StatusIconsFollowTheStyle) {
  StyleGuard guard;
  SelectUIStyle(0);
  CMainFrame frame(Kestrix(), QStringLiteral("en"), Options(Edition::kStandard));
  const QColor light = InkColour(PaneIcon(frame, 122));
  EXPECT_EQ(light.rgb(), QApplication::palette().color(QPalette::WindowText).rgb());
  SelectUIStyle(kDarkUIStyle);
  // Lets events queued by the style change be delivered before the status icon is read back.
  QCoreApplication::processEvents();
  const QColor dark = InkColour(PaneIcon(frame, 122));
  EXPECT_EQ(dark.rgb(), QApplication::palette().color(QPalette::WindowText).rgb());
  // Without this the test could pass with two styles that share one text colour, proving nothing
  // about the change.
  EXPECT_NE(light.rgb(), dark.rgb());
}

TEST_F(FrameIconsTest, LiveStitchStatesShowTheirIconsOnlyInTheStitchLayout) {
  CMainFrame frame(Kestrix(), QStringLiteral("en"), Options(Edition::kStandard));
  // Outside the stitch layout nothing changes.
  frame.SetStitchStatusIcon(1);
  EXPECT_EQ(frame.StatusBar()->IndexOf(kStitchStatePane), -1);

  // The three state pictures differ, so the picture shown tells the state.
  EXPECT_NE(Picture(176), Picture(178));
  // States 2 and 4 share picture 178, so there are three pictures for four states.
  EXPECT_NE(Picture(178), Picture(177));

  // This message moves the frame to the stitch layout, as the next assertion confirms; the state
  // pane has no index before that.
  FrameMessage stitch(1162, 1);
  QCoreApplication::sendEvent(&frame, &stitch);
  ASSERT_EQ(frame.StatusMode(), kStatusStitch);
  const int index = frame.StatusBar()->IndexOf(kStitchStatePane);
  ASSERT_GE(index, 0);
  // Entering the layout shows a text label and no icon; the first state set below replaces it.
  EXPECT_FALSE(frame.StatusBar()->PaneHasIcon(index));
  EXPECT_EQ(frame.StatusBar()->PaneText(kStitchStatePane), "Quality");

  // The order matters. State 1 is set again after 0 to show that a cleared pane can be filled
  // anew, and 9, outside 1 to 4, must clear it like 0 does.
  const struct {
    unsigned state;
    int icon;  // 0: none
  } steps[] = {{1, 176}, {0, 0}, {1, 176}, {2, 178}, {3, 177}, {4, 178}, {9, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.state);
    frame.SetStitchStatusIcon(s.state);
    EXPECT_EQ(frame.StatusBar()->PaneHasIcon(index), s.icon != 0);
    if (s.icon) {
      // Compares whole images, so the size must match as well: the pane's icon is 16 by 16.
      EXPECT_EQ(PaneIcon(frame, kStitchStatePane),
                ThemedIcon(s.icon).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
    } else {
      EXPECT_TRUE(frame.StatusBar()->PaneText(kStitchStatePane).isEmpty());
    }
  }
  // The same state again changes nothing.
  frame.SetStitchStatusIcon(2);
  // State 2 is showing picture 178 and state 4 uses the same one, so the call reports no change.
  // State 3 needs 177 and reports one.
  EXPECT_FALSE(frame.StatusBar()->ShowStitchState(4));
  EXPECT_TRUE(frame.StatusBar()->ShowStitchState(3));
}

}  // namespace
}  // namespace kestrix
