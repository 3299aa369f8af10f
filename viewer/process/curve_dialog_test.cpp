// The curve editor's editing rules, its dialog's buttons, and the Curves command on
// a real view: previews from the saved picture, Apply and OK record, Cancel reverts.
#include "curve_dialog.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"
#include "imaging/dib_tone.h"
#include "modal_helper.h"
#include "picture_view_fixture.h"
#include "screen_dpi.h"
#include "xlate.h"

namespace kestrix {
namespace {

// A bare braced list cannot be an EXPECT_EQ argument, because its commas split the macro's
// arguments and its type cannot be deduced; this turns one into the vector the editor stores.
std::vector<CurveEditPoint> Pts(std::initializer_list<CurveEditPoint> list) { return list; }

Dib Noisy24(int width, int height) {
  Dib dib = fixtures::Blank(width, height, 24);
  fixtures::Noise(dib, 11);
  return dib;
}

// Rows 0 and 255 by turns at every column: a curve too long for the chain buffer.
std::vector<CurveEditPoint> Zigzag() {
  // The curve has 255 pieces that each cross 255 rows, and a chain may not skip a row, so it needs
  // at least 65,025 pixels.
  std::vector<CurveEditPoint> points;
  for (int x = 0; x < 256; ++x) points.push_back({x, x % 2 ? 0 : 255});
  return points;
}

// Drives the control without a dialog. The tables are copied inside the changed callback, so a
// test can tell that they were already built when the callback ran.
class CurveEditor : public ::testing::Test {
 protected:
  CurveEditor() {
    data.changed = [this](CurveEditData& d) {
      ++changes;
      tablesAtChange = d.Tables();
    };
  }
  std::vector<CurveEditPoint>& Master() { return data.points[0]; }

  // Declaration order matters: data keeps a pointer to picture and control a reference to data, so
  // each has to be constructed before the next and outlive it.
  Dib picture = Noisy24(6, 4);
  CurveEditData data{&picture};
  CCurve3Ctrl control{data};
  int changes = 0;
  CurveTables tablesAtChange{};
};

TEST_F(CurveEditor, TheTwoDefaultPointsGiveTheIdentityInEveryChannel) {
  // Spoil the tables first: they are built anew from the points.
  for (auto& table : data.spline) table.fill(7);
  ASSERT_TRUE(control.BuildTables());
  // Two points make a straight line with one pixel a column, so input i has to come out as exactly
  // i.
  for (int c = 0; c < 4; ++c)
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(data.spline[size_t(c)][i], i) << "channel " << c;
  EXPECT_EQ(data.channel, 0);
}

TEST_F(CurveEditor, AClickNearAPointSelectsItOrDoesNothing) {
  struct Case {
    int column, value;
    int selected;
    size_t count;  // points afterwards
  };
  // The hit box includes its edge: (132, 124) is exactly 4 away in both directions and still hits
  // (128, 128), while (124, 133) is 5 values off and misses.
  const Case cases[] = {
      {128, 128, 1, 3}, {132, 124, 1, 3},  // within 4 columns and 4 values
      {124, 133, -1, 3},                   // near in column only: nothing at all
      {133, 128, 2, 4},                    // 5 columns away: a new point after it
      {60, 200, 1, 4},                     // a new point between the first two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << ", " << c.value);
    // Only the points are put back between cases; the selection carries over. The third case
    // therefore also shows that a near miss clears it, from 1 after the second case to -1.
    Master() = Pts({{0, 0}, {128, 128}, {255, 255}});
    control.AddOrMovePoint(c.column, c.value);
    EXPECT_EQ(control.Selected(), c.selected);
    EXPECT_EQ(Master().size(), c.count);
    EXPECT_TRUE(std::is_sorted(Master().begin(), Master().end(),
                               [](auto& a, auto& b) { return a.column < b.column; }));
  }
}

TEST_F(CurveEditor, AClickBeyondAnEndPointMovesItWithoutSelecting) {
  Master() = Pts({{20, 10}, {200, 230}});
  // Column 5 lies left of the first point at 20, so that end point jumps there instead of a third
  // point being added.
  control.AddOrMovePoint(5, 30);
  EXPECT_EQ(Master(), Pts({{5, 30}, {200, 230}}));
  EXPECT_EQ(control.Selected(), -1);
  control.DragPoint(60, 60);
  EXPECT_EQ(Master(), Pts({{5, 30}, {200, 230}})) << "nothing to drag";
  control.AddOrMovePoint(250, 40);
  EXPECT_EQ(Master(), Pts({{5, 30}, {250, 40}}));
  // Done with the mouse, the moved end previews like any finished edit.
  Master() = Pts({{40, 30}, {250, 40}});
  // A press takes one off the pixel column and counts values up from the bottom: pixel (11, 235)
  // means column 10 and value 255 - 235 = 20.
  control.LeftButtonDown(QPoint(10 + 1, 255 - 20));  // column 10, left of the first point
  EXPECT_EQ(Master().front(), (CurveEditPoint{10, 20}));
  EXPECT_EQ(changes, 0);
  // No point is selected, yet the release still has to report an edit, because the press moved an
  // end point.
  control.LeftButtonUp();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tablesAtChange[0][10], 20u);
  // Columns left of the first point take its value, so column 0 reads the 20 set at column 10.
  EXPECT_EQ(tablesAtChange[0][0], 20u);
}

TEST_F(CurveEditor, DraggingNearANeighbourDeletesThePointUnlessOnlyTwoAreLeft) {
  Master() = Pts({{0, 0}, {100, 120}, {255, 255}});
  control.AddOrMovePoint(100, 120);
  ASSERT_EQ(control.Selected(), 1);
  // Nine columns from the neighbour at 0 is still allowed; the next drag, to column 8, is close
  // enough to delete.
  control.DragPoint(9, 50);
  EXPECT_EQ(Master(), Pts({{0, 0}, {9, 50}, {255, 255}}));
  control.DragPoint(8, 50);
  EXPECT_EQ(Master(), Pts({{0, 0}, {255, 255}}));
  EXPECT_EQ(control.Selected(), -1);
  EXPECT_EQ(changes, 1) << "the deletion is a finished edit";

  control.AddOrMovePoint(254, 253);  // the last point
  ASSERT_EQ(control.Selected(), 1);
  // Column 6 would be near enough to delete, but the curve keeps at least two points, so the drag
  // is ignored whole: neither column nor value changes.
  control.DragPoint(6, 100);
  EXPECT_EQ(Master(), Pts({{0, 0}, {255, 255}})) << "two points: the drag stops";
  // The point is still selected after the ignored drag. Both coordinates are limited to 0..255,
  // which turns (300, -20) into (255, 0).
  control.DragPoint(300, -20);
  EXPECT_EQ(Master(), Pts({{0, 0}, {255, 0}})) << "clamped to the plot";
}

TEST_F(CurveEditor, ADragStaysBetweenItsNeighbours) {
  Master() = Pts({{0, 0}, {100, 100}, {150, 150}, {255, 255}});
  control.AddOrMovePoint(100, 100);
  control.DragPoint(170, 30);
  // Clamped to the next point's column, which lies within 8 columns: deleted.
  EXPECT_EQ(Master(), Pts({{0, 0}, {150, 150}, {255, 255}}));
}

TEST_F(CurveEditor, APressAddsThePointAndTheReleasePreviewsTheBuiltTables) {
  control.LeftButtonDown(QPoint(101, 255 - 160));  // column 100, value 160
  ASSERT_EQ(Master(), Pts({{0, 0}, {100, 160}, {255, 255}}));
  control.MouseMoveWithLeftButton(QPoint(110, 255 - 170));
  EXPECT_EQ(Master()[1], (CurveEditPoint{110, 170})) << "a drag maps without the press's column shift";
  // Moving changes only the points; the preview waits for the release, so a long drag costs one
  // callback.
  EXPECT_EQ(changes, 0);
  control.LeftButtonUp();
  ASSERT_EQ(changes, 1);
  // Values, not rows: the curve climbs from 0 through 170 to 255 (a steep start puts
  // several rows into column 0, whose mean is taken).
  EXPECT_LE(tablesAtChange[0][0], 2u);
  EXPECT_EQ(tablesAtChange[0][110], 170u);
  EXPECT_EQ(tablesAtChange[0][255], 255u);
  EXPECT_EQ(tablesAtChange[1][110], 110u) << "the other channels keep the identity";
  // A right click on a point removes it again.
  control.RightButtonUp(QPoint(111, 255 - 170));
  EXPECT_EQ(Master(), Pts({{0, 0}, {255, 255}}));
  EXPECT_EQ(changes, 2);
}

TEST_F(CurveEditor, AFastPencilStrokeFillsTheSkippedColumnsAlongTheLine) {
  data.mode = 1;
  control.LeftButtonDown(QPoint(11, 50));  // column 10, row 50
  control.MouseMoveWithLeftButton(QPoint(10, 50));
  EXPECT_EQ(data.pencil[0][10], 205u);
  // One move jumps 10 columns and 100 rows, so each skipped column goes 10 rows further: column 15
  // gets row 100, value 155.
  control.MouseMoveWithLeftButton(QPoint(20, 150));
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(data.pencil[0][size_t(x)], uint32_t(255 - (50 + 10 * (x - 10)))) << x;
  EXPECT_EQ(data.pencil[0][9], 9u);
  EXPECT_EQ(data.pencil[0][21], 21u);
  // Back to the left, rows between 150 and 100.
  control.MouseMoveWithLeftButton(QPoint(16, 100));
  EXPECT_EQ(data.pencil[0][16], 155u);
  EXPECT_EQ(data.pencil[0][18], 255u - 125u);
  EXPECT_EQ(data.pencil[0][17], 255u - 113u) << "112.5 rounds up";
  EXPECT_EQ(data.pencil[0][20], 255u - 150u);
  control.LeftButtonUp();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tablesAtChange, data.pencil) << "pencil mode previews its curves as they are";
}

TEST_F(CurveEditor, AnUnrasterisableCurveNeitherBuildsNorPreviews) {
  Master() = Zigzag();
  ASSERT_TRUE(control.BuildTables() == false);
  // The callback must not run with tables that do not match the points, so a failed build keeps it
  // silent.
  control.NotifyChanged();
  EXPECT_EQ(changes, 0);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(data.spline[0][i], i) << "the table as it stood";
}

TEST_F(CurveEditor, DrawsTheGridTheHandlesAndTheCurve) {
  CacheScreenDpi();
  Master() = Pts({{0, 0}, {128, 200}, {255, 255}});
  // The 256 x 256 plot sits inside a border of two pixels on each side, so plot column x is found
  // at image column 2 + x.
  QImage image(260, 260, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner scope ends the painter, and with it the painting, before the pixels are read or
    // the image is filled again.
    QPainter painter(&image);
    control.Draw(painter, image.rect());
  }
  const QRgb grey = qRgb(128, 128, 128);
  // Grid lines lie at multiples of 260 / 8 = 32: the samples are (96, 5) on a vertical line and
  // (7, 160) on a horizontal one, both away from the curve.
  EXPECT_EQ(image.pixel(260 / 8 * 3, 5), grey);
  EXPECT_EQ(image.pixel(7, 260 / 8 * 5), grey);
  std::array<uint32_t, 256> rows{};
  ASSERT_TRUE(CurveChannelRows(Master(), rows));
  for (const int x : {30, 128, 220}) EXPECT_EQ(image.pixel(2 + x, 2 + int(rows[size_t(x)])), qRgb(0, 0, 0)) << x;
  // Grid off: the lines go.
  control.SetGrid(false);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    control.Draw(painter, image.rect());
  }
  EXPECT_NE(image.pixel(260 / 8 * 3, 5), grey);
  for (const auto& table : data.spline)
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(table[i], i) << "drawing leaves the tables alone";
}

// Counts previews and applies separately. The apply callback is set before a test builds its
// dialog, since a dialog without one hides the button.
class CurveDialog : public ::testing::Test {
 protected:
  CurveDialog() {
    data.changed = [this](CurveEditData&) { ++changes; };
    data.apply = [this](CurveEditData&) { ++applies; };
  }
  Dib picture = Noisy24(6, 4);
  CurveEditData data{&picture};
  int changes = 0;
  int applies = 0;
};

TEST_F(CurveDialog, ChannelAndModeButtonsCheckOneAndPreview) {
  CCurve3Dlg dialog(data);
  // The object names are the template ids in decimal, which lets a test find the buttons without
  // reaching into the dialog's private members.
  auto* red = dialog.findChild<QAbstractButton*>(QStringLiteral("1274"));
  auto* master = dialog.findChild<QAbstractButton*>(QStringLiteral("1266"));
  ASSERT_TRUE(red && master);
  EXPECT_TRUE(master->isChecked());
  red->click();
  EXPECT_EQ(data.channel, 1);
  EXPECT_TRUE(red->isChecked());
  EXPECT_FALSE(master->isChecked());
  EXPECT_EQ(changes, 1);
  dialog.findChild<QAbstractButton*>(QStringLiteral("1101"))->click();
  EXPECT_EQ(data.mode, 1);
  EXPECT_TRUE(dialog.findChild<QAbstractButton*>(QStringLiteral("1101"))->isChecked());
  EXPECT_FALSE(dialog.findChild<QAbstractButton*>(QStringLiteral("1092"))->isChecked());
  EXPECT_EQ(changes, 2);
  dialog.findChild<QCheckBox*>(QStringLiteral("1135"))->click();
  EXPECT_FALSE(data.grid);
}

TEST_F(CurveDialog, AGreyPicturesChannelButtonsDoNothing) {
  Dib grey = fixtures::Grey8Filled(4, 4, 90);
  CurveEditData greyData(&grey);
  ASSERT_TRUE(greyData.grey);
  int previews = 0;
  greyData.changed = [&previews](CurveEditData&) { ++previews; };
  CCurve3Dlg dialog(greyData);
  dialog.findChild<QAbstractButton*>(QStringLiteral("1284"))->click();
  // A checkable button checks itself when clicked, so besides ignoring the channel the dialog has
  // to leave the check mark on master.
  EXPECT_EQ(greyData.channel, 0);
  EXPECT_TRUE(dialog.findChild<QAbstractButton*>(QStringLiteral("1266"))->isChecked());
  EXPECT_FALSE(dialog.findChild<QAbstractButton*>(QStringLiteral("1284"))->isChecked());
  EXPECT_EQ(previews, 0);
  // A palette with one colour entry is not grey.
  Dib tinted = fixtures::Grey8Filled(4, 4, 90);
  fixtures::SetColour(tinted, 17, 1, 2, 3);
  EXPECT_FALSE(IsGreyForCurves(&tinted));
  EXPECT_TRUE(IsGreyForCurves(nullptr));
  EXPECT_FALSE(IsGreyForCurves(&picture));
}

TEST_F(CurveDialog, ResetTouchesOnlyTheCurrentModesCurves) {
  // Both edits are outside the current channel, which is master, so the test also shows that Reset
  // reaches beyond the selected channel.
  data.points[2] = Pts({{0, 0}, {90, 30}, {255, 255}});
  data.pencil[1][40] = 200;
  CCurve3Dlg dialog(data);
  auto* reset = dialog.findChild<QPushButton*>(QStringLiteral("1019"));
  dialog.OnMode(1);
  reset->click();
  EXPECT_EQ(data.pencil[1][40], 40u);
  EXPECT_EQ(data.points[2], Pts({{0, 0}, {90, 30}, {255, 255}})) << "pencil Reset keeps the spline points";
  data.pencil[3][7] = 99;
  dialog.OnMode(0);
  reset->click();
  EXPECT_EQ(data.points[2], Pts({{0, 0}, {255, 255}}));
  EXPECT_EQ(data.pencil[3][7], 99u) << "spline Reset keeps the pencil curves";
}

TEST_F(CurveDialog, ApplyRunsOnlyForACurveThatBuildsAndIsHiddenWithoutACallback) {
  CCurve3Dlg dialog(data);
  // A child widget is not visible until its window is shown, so the check on the Apply button
  // needs this first.
  dialog.show();
  auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("1191"));
  EXPECT_TRUE(apply->isVisible());
  apply->click();
  EXPECT_EQ(applies, 1);
  // The broken curve is in the blue channel while master is selected: one channel that cannot be
  // built is enough to stop Apply.
  data.points[3] = Zigzag();
  apply->click();
  EXPECT_EQ(applies, 1);
  CurveEditData bare(&picture);
  CCurve3Dlg plain(bare);
  plain.show();
  EXPECT_FALSE(plain.findChild<QPushButton*>(QStringLiteral("1191"))->isVisible());
}

TEST_F(CurveDialog, LaysTheControlsOutAroundTheEditor) {
  CacheScreenDpi();
  CCurve3Dlg dialog(data);
  const QRect curve = dialog.Curve()->geometry();
  // Sizes are given for 96 dots an inch and scaled for each axis; at 120, for example, 260 becomes
  // 260 * 120 / 96 = 325.
  EXPECT_EQ(curve.size(), QSize(MulDiv(260, ScreenDpiX, 96), MulDiv(260, ScreenDpiY, 96)));
  const QRect pencil = dialog.findChild<QWidget*>(QStringLiteral("1101"))->geometry();
  const QRect spline = dialog.findChild<QWidget*>(QStringLiteral("1092"))->geometry();
  EXPECT_EQ(pencil.right(), curve.right());
  // QRect::right() is the last column inside the rectangle, so the added one demands that the two
  // buttons touch without a gap.
  EXPECT_EQ(spline.right() + 1, pencil.left());
  const QRect reset = dialog.findChild<QWidget*>(QStringLiteral("1019"))->geometry();
  const QRect cancel = dialog.findChild<QWidget*>(QStringLiteral("1403"))->geometry();
  EXPECT_EQ(reset.top(), curve.top());
  EXPECT_GT(reset.left(), curve.right());
  EXPECT_GT(cancel.top(), reset.bottom());
  EXPECT_GT(dialog.width(), cancel.right());
  EXPECT_GT(dialog.height(), pencil.bottom());
}

// The command on a real view through the installed hooks.
class CurvesCommand : public PictureViewTest {
 protected:
  // Goes through press and release so that the point is previewed as well as added. The extra
  // pixel undoes the column shift of a press.
  static void AddPoint(CCurve3Dlg* dialog, int column, int value) {
    dialog->Curve()->LeftButtonDown(QPoint(column + 1, 255 - value));
    dialog->Curve()->LeftButtonUp();
  }
  // Builds the expected picture without the dialog: a fresh editor turns the points into a master
  // table, which is applied to a clone so that the source stays usable.
  Dib Curved(const Dib& from, const std::vector<CurveEditPoint>& master) {
    CurveEditData d(nullptr);
    d.points[0] = master;
    CCurve3Ctrl control(d);
    EXPECT_TRUE(control.BuildTables());
    Dib out = from.clone();
    DibApplyCurve(out, d.spline[0].data());
    return out;
  }
  const std::vector<CurveEditPoint> kBend = Pts({{0, 0}, {100, 160}, {255, 255}});
  const std::vector<CurveEditPoint> kDip = Pts({{0, 0}, {120, 60}, {255, 255}});
};

TEST_F(CurvesCommand, OkRecordsOneCurveStepWithTheCurveApplied) {
  CScopeView& v = Open(Noisy24(12, 9));
  const Dib original = v.Picture().clone();
  bool seen = false;
  // The handler runs while the command waits in its modal dialog, so it has to close whichever
  // dialog it gets, or the command would not return.
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CCurve3Dlg*>(d);
    if (!dialog) return d->reject();
    seen = true;
    EXPECT_EQ(d->parentWidget(), &v);
    AddPoint(dialog, 120, 60);  // a preview of a first curve
    dialog->Curve()->AddOrMovePoint(120, 60);
    // No release follows this drag, so the final curve is never previewed; it reaches the picture
    // because accept builds the tables again.
    dialog->Curve()->DragPoint(100, 160);  // ... then the one that stays
    dialog->accept();
  });
  ASSERT_TRUE(RunImageCommand(v, 30884));
  ASSERT_TRUE(seen);
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", xlate_string("ids_pdcurve")}));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(Curved(original, kBend))) << "from the saved picture";
  EXPECT_TRUE(v.Flags() & CScopeView::kPictureModified);
}

TEST_F(CurvesCommand, CancelAfterPreviewsLeavesThePictureAndTheHistory) {
  CScopeView& v = Open(Noisy24(12, 9));
  const std::vector<uint8_t> original = fixtures::Pixels(v.Picture());
  std::vector<uint8_t> previewed;
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CCurve3Dlg*>(d);
    if (!dialog) return d->reject();
    AddPoint(dialog, 120, 60);
    // Taken between the preview and the reject, since the revert wipes the change out.
    previewed = fixtures::Pixels(v.Picture());
    dialog->reject();
  });
  RunImageCommand(v, 30884);
  EXPECT_NE(previewed, original) << "the edit previewed";
  EXPECT_EQ(fixtures::Pixels(v.Picture()), original);
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open"}));
}

TEST_F(CurvesCommand, ApplyThenCancelKeepsWhatApplyRecordedAndAnswersOne) {
  CScopeView& v = Open(Noisy24(12, 9));
  const Dib original = v.Picture().clone();
  v.SetModified(false);
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CCurve3Dlg*>(d);
    if (!dialog) return d->reject();
    AddPoint(dialog, 120, 60);
    dialog->findChild<QPushButton*>(QStringLiteral("1191"))->click();
    // Each click records a step, but both work from the saved picture, so the second step holds
    // the same pixels as the first.
    dialog->findChild<QPushButton*>(QStringLiteral("1191"))->click();  // does not accumulate
    dialog->Curve()->AddOrMovePoint(120, 60);
    dialog->Curve()->DragPoint(100, 160);
    dialog->Curve()->LeftButtonUp();  // a later preview, then Cancel
    // Cancel returns to the newest recorded step, which is the applied dip and not the picture as
    // opened; the bend previewed last is dropped.
    dialog->reject();
  });
  int value = 0;
  Dib& slot = v.MutablePicture();
  EXPECT_TRUE(services.pictureDialogs.run(CCurve3Dlg::kTemplateId, &v, slot, PreviewRepaint, value));
  const std::vector<uint8_t> dipped = fixtures::Pixels(Curved(original, kDip));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), dipped);
  const std::string curve = xlate_string("ids_pdcurve");
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", curve, curve}));
  EXPECT_EQ(fixtures::Pixels(History().steps.back().data), dipped);
}

TEST_F(CurvesCommand, OkWithAnUnrasterisableCurveAppliesTheTablesAsTheyStand) {
  CScopeView& v = Open(Noisy24(12, 9));
  const Dib original = v.Picture().clone();
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CCurve3Dlg*>(d);
    if (!dialog) return d->reject();
    AddPoint(dialog, 120, 60);
    // Replacing the points directly leaves the tables as the previewed dip built them. OK tries to
    // build again, fails and goes on with those tables.
    dialog->Data().points[0] = Zigzag();
    dialog->Curve()->NotifyChanged();  // no preview of a curve that cannot be drawn
    dialog->accept();
  });
  ASSERT_TRUE(RunImageCommand(v, 30884));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(Curved(original, kDip)));
}

TEST_F(CurvesCommand, AnEmptyPictureRunsNothing) {
  Dib none;
  int value = 0;
  // The test object is passed where a view belongs, so the call has to give up before it uses that
  // pointer as one.
  EXPECT_FALSE(RunPictureDialog(CCurve3Dlg::kTemplateId, this, nullptr, none, {}, value));
}

}  // namespace
}  // namespace kestrix
