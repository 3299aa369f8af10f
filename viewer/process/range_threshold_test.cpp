/*
 * Drives the range and threshold plots and the two commands behind them, and checks markers,
 * edits, preview bytes and recorded undo steps. The control tests send synthetic mouse events to a
 * bare `CRangeCtrl`, the plot tests read pixels back from a `QImage`, and the command tests run
 * the real modal dialogs. In those, `WhenModalOpens` is given its callback before the command is
 * called, because the command does not return until the callback has accepted or rejected the
 * dialog. `step_` holds the picture as the command found it, and expected previews are computed
 * from a fresh clone of it, so a preview laid over an earlier one shows up as a byte difference.
 */
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_histogram.h"
#include "imaging/dib_tone.h"
#include "modal_helper.h"
#include "processing_hooks.h"
#include "range_threshold.h"

namespace kestrix {
namespace {

// The sizes are compared first because `std::equal` is given no end for `b` and would read past a
// shorter block.
bool SameBytes(const Dib& a, const Dib& b) {
  return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

// Delivers one event at mid-height of the widget. `button` is the button that caused the event,
// which is none for a move, while `buttons` are those still held afterwards, so a release names
// the left button but passes none held. `sendEvent` runs the handler before it returns, so the
// caller can check the result on its next line.
void Mouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButtons buttons) {
  const QPointF at(x, widget->height() / 2);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
// The first x whose level is `level` (a marker stands at int(level x step); the
// level of x is int(x / step): the two do not always meet).
int XOf(const PlotBox& plot, int level) {
  // On the 400-pixel control at 96 DPI the plot runs from 72 to 384, a step of about 1.22 pixels.
  // `LevelX(150)` gives 72 + 183 = 255, yet 183 / 1.22 truncates to level 149; the loop goes on to
  // 256, where the level is 150. `level` must not exceed 255: `LevelAt` clamps there and the loop
  // would not end.
  int x = plot.left;
  while (plot.LevelAt(x) < level) ++x;
  return x;
}
void Press(QWidget* w, int x) { Mouse(w, QEvent::MouseButtonPress, x, Qt::LeftButton); }
void Drag(QWidget* w, int x) { Mouse(w, QEvent::MouseMove, x, Qt::LeftButton); }
void Release(QWidget* w, int x) { Mouse(w, QEvent::MouseButtonRelease, x, Qt::NoButton); }

// A range control on a 24-bit record, bounds set, counting change callbacks.
class RangeControl : public testing::Test {
 protected:
  // Binds the control to plain edits with no dialog around them, so only the control's own updates
  // reach them. Kind 4 has to be set because the initial kind 0 ignores the mouse. The fixed size
  // keeps the pixel arithmetic of the tests constant.
  RangeControl() {
    data_.histograms[0][100] = 10;
    data_.change = [this](RangeEditData& d) { changes_.push_back({d.low, d.high}); };
    control_.resize(400, 160);
    control_.Bind(&data_, &low_, &high_);
    control_.SetKind(4);
  }
  PlotBox Plot() const { return PlotBoxOf(control_.size()); }

  // The control keeps pointers to the record and both edits. They are declared before it and so
  // are destroyed after it.
  RangeEditData data_;
  QLineEdit low_, high_;
  CRangeCtrl control_;
  std::vector<std::pair<int, int>> changes_;
};

// With bounds 50 and 100, dragging the low marker to 150 must give 100 and 150, not 150 and 100.
// The dragged marker is then the high one, so the next move to 120 changes only the high bound.
TEST_F(RangeControl, DraggingTheLowMarkerPastTheHighOneSwapsThemAndGoesOnWithTheHigh) {
  control_.SetBounds(50, 100);
  Press(&control_, Plot().LevelX(50));
  EXPECT_EQ(control_.Drag(), 1);
  Drag(&control_, XOf(Plot(), 150));
  EXPECT_EQ(control_.Low(), 100);
  EXPECT_EQ(control_.High(), 150);
  EXPECT_EQ(control_.Drag(), 2) << "the drag continues on the high marker";
  Drag(&control_, XOf(Plot(), 120));
  EXPECT_EQ(control_.Low(), 100);
  EXPECT_EQ(control_.High(), 120);
  // The release is sent at `LevelX(120)`, an x that reads back as level 119. The bounds must still
  // be 100 and 120 afterwards, so a release ends the drag without taking a new level from its
  // position.
  Release(&control_, Plot().LevelX(120));
  EXPECT_EQ(control_.Drag(), 0);
  EXPECT_EQ(changes_.back(), (std::pair{100, 120}));
  EXPECT_EQ(low_.text(), QStringLiteral("100"));
  EXPECT_EQ(high_.text(), QStringLiteral("120"));
  // Back past the low marker: swapped the other way.
  Press(&control_, Plot().LevelX(120));
  Drag(&control_, XOf(Plot(), 30));
  EXPECT_EQ(control_.Low(), 30);
  EXPECT_EQ(control_.High(), 100);
  EXPECT_EQ(control_.Drag(), 1);
}

// The shift is counted from the pressed x, not from the last move, and each bound is clamped
// separately. With a step of about 1.22, 36 pixels make 29 levels, so 20..200 becomes 49..229.
TEST_F(RangeControl, ABandDragClampsEachBoundOnItsOwn) {
  control_.SetBounds(20, 200);
  const PlotBox plot = Plot();
  const double step = plot.Step();
  const int press = plot.LevelX(110);
  Press(&control_, press);
  ASSERT_EQ(control_.Drag(), 3);
  Drag(&control_, press + 36);
  EXPECT_EQ(control_.Low(), 20 + int(36 / step));
  EXPECT_EQ(control_.High(), 200 + int(36 / step)) << "inside, the band keeps its width";
  // Far right: the pointer stops where the high bound reaches the end, plus one pixel.
  Drag(&control_, 5000);
  // The pointer's travel is limited to int(56 x 1.22) + 1 = 69 pixels, which is 56 levels. The
  // high bound would reach 256 and is clamped to 255 while the low one goes to 76, so the band
  // ends up one level narrower.
  const int right = int((int((256 - 200) * step) + 1) / step);
  EXPECT_EQ(control_.High(), 255);
  EXPECT_EQ(control_.Low(), 20 + right);
  // Far left: the low bound stops at 0 and the high one at its own shift.
  Drag(&control_, -5000);
  // The same on the left: the travel stops at -(24 + 1) pixels, which truncates to -20 levels,
  // giving 0 and 180. The bounds are again worked out from the 20 and 200 of the press, so the
  // clamping at the right end leaves no trace.
  const int left = int((-int(20 * step) - 1) / step);
  EXPECT_EQ(control_.Low(), std::max(0, 20 + left));
  EXPECT_EQ(control_.Low(), 0);
  EXPECT_EQ(control_.High(), 200 + left);
  Release(&control_, 0);
  // A press outside the band and away from the markers does nothing.
  control_.SetBounds(100, 150);
  Press(&control_, plot.LevelX(20));
  EXPECT_EQ(control_.Drag(), 0);
}

// Markers for levels 100 and 101 start at x 192 and 193 here, so the blue lines at 195 and 196 can
// be told apart. Drawn at the same level, the two markers would look like one.
TEST_F(RangeControl, EqualBoundsDrawTheHighMarkerOneLevelRight) {
  control_.SetBounds(100, 100);
  EXPECT_EQ(control_.HighMarkerLevel(), 101);
  QImage image(control_.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  control_.Paint(painter);
  const PlotBox plot = Plot();
  const int y = plot.bottom + 8;  // below the plot, where only markers reach
  const int low = plot.left + int(100 * plot.Step()) - 2;
  const int high = plot.left + int(101 * plot.Step()) - 2;
  ASSERT_NE(low, high);
  EXPECT_EQ(image.pixel(low, y), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(low + 3, y), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(high + 3, y), qRgb(0, 0, 255));
}

TEST(RangePlot, AGreyPictureShowsOneHistogramInRedAColourOneFour) {
  // `kind` is the plot kind the dialog must choose by itself from the record; `present` and
  // `absent` are colours looked for inside the plot.
  struct Case {
    const char* what;
    Dib picture;
    int kind;
    std::vector<QRgb> present, absent;
  };
  Dib colour = fixtures::Rgb24Filled(16, 4, 30, 120, 220);
  fixtures::Noise(colour, 7);
  Case cases[] = {
      {"grey", fixtures::Grey8Filled(16, 4, 90), 1, {qRgb(255, 0, 0)}, {qRgb(0, 0, 0)}},
      {"colour", std::move(colour), 4, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record is filled by hand and its callbacks stay empty. Calling an empty `std::function`
    // throws, so constructing and painting the dialog must work without them.
    RangeEditData data;
    data.picture = &c.picture;
    data.grey = IsGreyPalettePicture(c.picture) ? 1 : 0;
    data.histograms = PictureHistograms(c.picture, data.grey != 0);
    const Dib before = c.picture.clone();
    EXPECT_TRUE(SameBytes(before, c.picture)) << "counting leaves the picture";
    // `DibHistogram` numbers red, green and blue 1 to 3 and luminance 4, while the record keeps
    // luminance at index 0; `kind % 4` maps one to the other. For a grey picture only luminance is
    // counted, so the other three are expected to stay zero.
    for (int kind = 1; kind <= 4; ++kind) {
      std::array<int32_t, 256> expected{};
      Dib fresh = before.clone();
      if (c.kind == 4 || kind == 4) DibHistogram(fresh, expected.data(), kind);
      EXPECT_EQ(data.histograms[size_t(kind % 4)], expected) << "kind " << kind;
    }
    CRangeDlg dialog(data);
    EXPECT_EQ(dialog.Control()->Kind(), c.kind);
    QImage image(dialog.Control()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    dialog.Control()->Paint(painter);
    const PlotBox plot = PlotBoxOf(image.size());
    // The curves inside the plot, away from the markers at 0 and 255.
    std::set<QRgb> seen;
    // The markers are drawn in pure green and blue too. Without the margins at both sides they
    // would pass for the green and blue curves.
    for (int y = plot.top; y < plot.bottom; ++y)
      for (int x = plot.left + 4; x < plot.right - 6; ++x) seen.insert(image.pixel(x, y));
    for (QRgb p : c.present) EXPECT_TRUE(seen.count(p)) << std::hex << p;
    for (QRgb p : c.absent) EXPECT_FALSE(seen.count(p)) << std::hex << p;
    if (c.kind == 4) {
      EXPECT_TRUE(seen.count(qRgb(0, 0, 0))) << "luminance in black";
    }
  }
}

TEST(RangePlot, LargestCountAndCurveScale) {
  std::array<int32_t, 256> counts{};
  counts[3] = 7;
  counts[200] = 40;
  EXPECT_EQ(LargestCount(counts), 40u);
  QImage image(400, 160, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const PlotBox plot = PlotBoxOf(image.size());
  DrawHistogramCurve(painter, plot, 40, counts, Qt::red);
  painter.end();
  // Level 200 holds the largest count and must touch the top edge; level 100 holds none and must
  // lie on the bottom.
  EXPECT_EQ(image.pixel(plot.left + int((plot.right - plot.left) / 255.0 * 200), plot.top), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(plot.left + int((plot.right - plot.left) / 255.0 * 100), plot.bottom), qRgb(255, 0, 0));
}

// The commands on a picture slot with the processing hooks of a view whose current
// undo step is the picture as the command found it.
class RangeCommands : public testing::Test {
 protected:
  // The bytes run from 20 to 20 + 165 + 15 + 10 = 210, so they fit a byte, leave room at both ends
  // for an automatic range, and are cut on both sides by a range such as 60..180.
  void SetUp() override {
    picture_ = fixtures::Rgb24Filled(12, 6, 0, 0, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x)
        for (int c = 0; c < 3; ++c) fixtures::SetByte(picture_, x, y, c, uint8_t(20 + x * 15 + y * 3 + c * 5));
    step_ = picture_.clone();
    ProcessingHooks hooks;
    // Reverting replaces the block inside `picture_`, not the `Dib` object whose reference the
    // command holds. Recording a step does not move `step_`, so a later revert would still give
    // the starting picture.
    hooks.revertToCurrentUndoStep = [this](void*) {
      picture_ = step_.clone();
      return 1;
    };
    hooks.pushUndoStep = [this](void*, const std::string& name, const Dib& picture) {
      names_.push_back(name);
      recorded_.push_back(picture.clone());
      return 1;
    };
    InstallProcessingHooks(std::move(hooks));
  }
  // The installed hooks capture this fixture, so they must be replaced before it is destroyed.
  void TearDown() override { InstallProcessingHooks({}); }
  PictureRefresh Refresh() {
    return [this](void*) { ++refreshes_; };
  }

  Dib picture_, step_;
  std::vector<std::string> names_;
  std::vector<Dib> recorded_;
  int refreshes_ = 0;
  int view_ = 0;
};

TEST_F(RangeCommands, EveryChangePreviewsFromTheSavedPictureAndOkRecordsTheRange) {
  // Set at the end of the callback, because a failed `ASSERT` inside the lambda leaves only the
  // lambda and the test body would carry on.
  bool checked = false;
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CRangeDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->LowEdit()->setText(QStringLiteral("60"));
    Dib expected = step_.clone();
    int low = 60, high = 255;
    DibApplyRange(expected, &low, &high);
    EXPECT_TRUE(SameBytes(picture_, expected));
    dialog->HighEdit()->setText(QStringLiteral("180"));
    expected = step_.clone();
    high = 180;
    DibApplyRange(expected, &low, &high);
    EXPECT_TRUE(SameBytes(picture_, expected)) << "not applied over the last preview";
    // Inverting leaves the bounds in the control at 60 and 180. Accepting applies these to the
    // saved picture again, so the inversion is in neither the result nor the recorded step.
    dialog->Button(1083)->click();  // Invert: a preview only
    Dib inverted = step_.clone();
    DibInvert(inverted);
    EXPECT_TRUE(SameBytes(picture_, inverted));
    checked = true;
    dialog->accept();
  });
  EXPECT_EQ(AdjustRangeOnImage(picture_, &view_, Refresh(), nullptr), 1);
  EXPECT_TRUE(checked);
  ASSERT_EQ(names_, std::vector<std::string>{"Range: 60 180"});
  Dib expected = step_.clone();
  int low = 60, high = 180;
  DibApplyRange(expected, &low, &high);
  EXPECT_TRUE(SameBytes(picture_, expected)) << "OK applies only the range";
  EXPECT_TRUE(SameBytes(recorded_[0], expected));
}

// The bounds stay equal in the dialog and are spread only when applied, which the step name shows:
// 100 and 100 are recorded as 100 and 101.
TEST_F(RangeCommands, EqualBoundsApplyAsLowAndLowPlusOne) {
  WhenModalOpens([](QDialog* d) {
    auto* dialog = qobject_cast<CRangeDlg*>(d);
    dialog->LowEdit()->setText(QStringLiteral("100"));
    dialog->HighEdit()->setText(QStringLiteral("100"));
    dialog->accept();
  });
  EXPECT_EQ(AdjustRangeOnImage(picture_, &view_, Refresh(), nullptr), 1);
  EXPECT_EQ(names_, std::vector<std::string>{"Range: 100 101"});
}

TEST_F(RangeCommands, EditsIgnoreEmptyTextAndRestoreValuesAbove255AndResetAtTheFullRangeDoesNothing) {
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CRangeDlg*>(d);
    const int before = refreshes_;
    dialog->Button(1019)->click();
    EXPECT_EQ(refreshes_, before) << "Reset at 0..255 does nothing";
    EXPECT_TRUE(SameBytes(picture_, step_));
    dialog->LowEdit()->setText(QString());
    EXPECT_EQ(dialog->Control()->Low(), 0);
    EXPECT_EQ(refreshes_, before) << "an empty edit changes nothing";
    // Typing takes digits only, three at most.
    dialog->LowEdit()->clear();
    // The x, minus sign and point are dropped one by one, so the 1 and the 5 join to 15.
    QTest::keyClicks(dialog->LowEdit(), QStringLiteral("1x-.5"));
    EXPECT_EQ(dialog->LowEdit()->text(), QStringLiteral("15"));
    EXPECT_EQ(dialog->Control()->Low(), 15);
    dialog->LowEdit()->setText(QStringLiteral("40"));
    // 300 fits the three-digit limit but not the level range, so the edit goes back to the last
    // accepted value, 40, and the bound does not move.
    dialog->LowEdit()->setText(QStringLiteral("300"));
    EXPECT_EQ(dialog->LowEdit()->text(), QStringLiteral("40")) << "restored to the current value";
    EXPECT_EQ(dialog->Control()->Low(), 40);
    // A low typed above the high swaps them, edits too.
    dialog->HighEdit()->setText(QStringLiteral("90"));
    dialog->LowEdit()->setText(QStringLiteral("120"));
    EXPECT_EQ(dialog->Control()->Low(), 90);
    EXPECT_EQ(dialog->Control()->High(), 120);
    EXPECT_EQ(dialog->LowEdit()->text(), QStringLiteral("90"));
    EXPECT_EQ(dialog->HighEdit()->text(), QStringLiteral("120"));
    dialog->Button(1019)->click();
    EXPECT_EQ(dialog->Control()->Low(), 0);
    EXPECT_EQ(dialog->Control()->High(), 255);
    EXPECT_EQ(dialog->HighEdit()->text(), QStringLiteral("255"));
    EXPECT_FALSE(dialog->Button(1038)->isHidden()) << "Update is there and does nothing";
    // The spin arrows step the edit within 0..255, and the edit moves the bound.
    auto* lowSpin = dialog->findChild<CLevelSpin*>(QStringLiteral("1163"));
    auto* highSpin = dialog->findChild<CLevelSpin*>(QStringLiteral("1282"));
    ASSERT_NE(lowSpin, nullptr);
    ASSERT_NE(highSpin, nullptr);
    // The first two steps start at the ends of the range and must not leave it. The third shows
    // the path of a step: the spin changes the edit's text, and the text change moves the bound.
    lowSpin->Step(-1);
    EXPECT_EQ(dialog->LowEdit()->text(), QStringLiteral("0"));
    highSpin->Step(1);
    EXPECT_EQ(dialog->HighEdit()->text(), QStringLiteral("255"));
    lowSpin->Step(1);
    EXPECT_EQ(dialog->Control()->Low(), 1);
    // The plot grows with the dialog; the buttons keep their places.
    const QRect plot = dialog->Control()->geometry(), ok = dialog->Button(1)->geometry();
    dialog->resize(dialog->width() + 80, dialog->height() + 40);
    EXPECT_EQ(dialog->Control()->geometry(), plot.adjusted(0, 0, 80, 40));
    EXPECT_EQ(dialog->Button(1)->geometry(), ok);
    dialog->reject();
  });
  EXPECT_EQ(AdjustRangeOnImage(picture_, &view_, Refresh(), nullptr), 0);
  EXPECT_TRUE(names_.empty());
  EXPECT_TRUE(SameBytes(picture_, step_)) << "Cancel leaves the picture";
}

TEST_F(RangeCommands, BestFitTakesTheAutomaticBoundsIntoTheDialog) {
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CRangeDlg*>(d);
    dialog->Button(1073)->click();
    Dib expected = step_.clone();
    int low = 0, high = 255;
    // This call returns the bounds and also leaves in `expected` the picture that the preview must
    // equal byte for byte.
    DibAutoRangeBounds(expected, &low, &high);
    EXPECT_EQ(dialog->Control()->Low(), low);
    EXPECT_EQ(dialog->Control()->High(), high);
    EXPECT_EQ(dialog->LowEdit()->text(), QString::number(low));
    EXPECT_TRUE(SameBytes(picture_, expected));
    dialog->reject();
  });
  EXPECT_EQ(AdjustRangeOnImage(picture_, &view_, Refresh(), nullptr), 0);
}

// Accepting is not enough for a result of 1: the range has no effect on this 32-bit picture, so no
// step is recorded.
TEST_F(RangeCommands, APictureTheRangeCannotChangeGetsNoStep) {
  picture_ = fixtures::Blank(4, 4, 32);
  WhenModalOpens([](QDialog* d) {
    auto* dialog = qobject_cast<CRangeDlg*>(d);
    dialog->LowEdit()->setText(QStringLiteral("10"));
    dialog->accept();
  });
  EXPECT_EQ(AdjustRangeOnImage(picture_, &view_, Refresh(), nullptr), 0);
  EXPECT_TRUE(names_.empty());
  Dib empty;
  EXPECT_EQ(AdjustRangeOnImage(empty, &view_, Refresh(), nullptr), 0) << "no picture, no dialog";
}

TEST_F(RangeCommands, TheBinaryDialogOpensOnTheAutomaticThresholdAppliedAndShown) {
  // Computed from the saved picture, since `picture_` is already 1-bit once the dialog is open.
  // The plot likewise still shows kind 4, the histograms of the colour picture.
  const int automatic = DibFindThreshold(step_);
  int shown = -1;
  bool binaryOnOpen = false;
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CThresholdDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    shown = dialog->Edit()->text().toInt();
    binaryOnOpen = picture_.bitCount() == 1;
    EXPECT_EQ(dialog->Control()->Threshold(), automatic);
    EXPECT_EQ(dialog->Control()->Kind(), 4);
    dialog->Edit()->setText(QStringLiteral("300"));
    EXPECT_EQ(dialog->Edit()->text(), QString::number(automatic)) << "restored";
    dialog->Edit()->setText(QStringLiteral("90"));
    Dib expected = step_.clone();
    DibToBinary(expected, 90);
    EXPECT_TRUE(SameBytes(picture_, expected)) << "from the saved picture, not the last preview";
    dialog->accept();
  });
  EXPECT_EQ(BinarizeViewImage(picture_, &view_, Refresh(), nullptr), 1);
  EXPECT_EQ(shown, automatic);
  EXPECT_TRUE(binaryOnOpen);
  EXPECT_EQ(names_, std::vector<std::string>{"Binary: 90"});
  EXPECT_EQ(picture_.bitCount(), 1);
}

TEST_F(RangeCommands, BinaryCancelPutsTheCurrentStepBackAndDraggingMovesTheThreshold) {
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CThresholdDlg*>(d);
    CThresholdCtrl* control = dialog->Control();
    EXPECT_EQ(control->x() + control->width(), dialog->width() - 4);
    EXPECT_EQ(control->y() + control->height(), dialog->height() - 4);
    const PlotBox plot = PlotBoxOf(control->size());
    // The drag has to begin on the marker, so the press uses the x at which it is drawn, while the
    // target goes through `XOf` to read back as exactly 40.
    Press(control, plot.LevelX(control->Threshold()));
    EXPECT_TRUE(control->Dragging());
    Drag(control, XOf(plot, 40));
    EXPECT_EQ(control->Threshold(), 40);
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("40"));
    Dib expected = step_.clone();
    DibToBinary(expected, 40);
    EXPECT_TRUE(SameBytes(picture_, expected));
    Release(control, plot.LevelX(40));
    dialog->resize(dialog->width() + 50, dialog->height() + 30);
    EXPECT_EQ(control->y() + control->height(), dialog->height() - 4) << "refitted";
    dialog->reject();
  });
  EXPECT_EQ(BinarizeViewImage(picture_, &view_, Refresh(), nullptr), 0);
  EXPECT_TRUE(names_.empty());
  EXPECT_TRUE(SameBytes(picture_, step_));
}

TEST_F(RangeCommands, APictureBinarisationRefusesRecordsNothing) {
  picture_ = fixtures::Blank(4, 4, 32);
  // The saved step has to follow the exchanged picture: a revert copies `step_` into `picture_`,
  // and the old 24-bit one would break the bit count check at the end.
  step_ = picture_.clone();
  WhenModalOpens([](QDialog* d) { qobject_cast<CThresholdDlg*>(d)->accept(); });
  EXPECT_EQ(BinarizeViewImage(picture_, &view_, Refresh(), nullptr), 0);
  EXPECT_TRUE(names_.empty());
  EXPECT_EQ(picture_.bitCount(), 32);
}

}  // namespace
}  // namespace kestrix
