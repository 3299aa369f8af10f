// The class list of the automatic counting dialog: clicks, the in-place name editor
// and the colour pop-up, on a real view.
#include "count_auto_list.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "color_bar_ex.h"
#include "color_popup_menu_ex.h"
#include "control_metrics.h"
#include "count_auto_fixture.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// Two classes whose colours tell the cells apart. "red" has object colour 0x0000FF and label
// colour 0x123456, so a test sees which of the two fields a choice changed. "dark" has 0x00FF00 in
// both. Colours are COLORREFs with red in the low byte, so 0x0000FF is red.
struct ListFixture : AutoFixture {
  CCountAutoDlg* dialog = nullptr;
  CCountAutoListCtrl* list = nullptr;
  RequestWords requests;

  // The classes are in place before Open(), because the list gets its rows from them. The request
  // filter goes on after Open(), so words holds what reaches the dialog from then on.
  ListFixture() {
    CountClass a = RangeClass("red", kRed);
    a.color = 0x0000FF;
    a.extra.labelColor = 0x123456;
    CountClass b = MethodClass("dark", MethodOtsuDark);
    b.color = 0x00FF00;
    b.extra.labelColor = 0x00FF00;
    Classes() = {a, b};
    dialog = Open();
    list = dialog->List();
    dialog->installEventFilter(&requests);
    dialog->resize(500, 300);
    Settle();
  }
  // In viewport coordinates, the same that Click(QPoint) takes. Ask again after a column was
  // resized, since the rectangle moves with it.
  QRect Cell(int row, int column) const { return list->visualRect(list->Rows()->index(row, column)); }
  void Click(QPoint p) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    Settle();
  }
  void Click(int row, int column) { Click(Cell(row, column).center()); }
  // Gives -1 when nothing is selected and also when several rows are, so a row number means a
  // single selection.
  int SelectedRow() const {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  }
  // Replaces the whole text of the open editor and ends the edit with the key. A failed ASSERT
  // leaves only this helper, not the test that called it, and it is also why the helper returns
  // void.
  void Type(const QString& text, Qt::Key key) {
    ASSERT_NE(list->NameEdit(), nullptr);
    list->NameEdit()->setText(text);
    QTest::keyClick(list->NameEdit(), key);
    Settle();
  }
};

TEST(CountAutoListCtrl, CheckBoxClickTogglesRunsAndSelects) {
  ListFixture f;
  SegmentationRecord record;
  ASSERT_EQ(f.SelectedRow(), -1);
  const QRect box = f.list->CheckBoxRect(1);
  EXPECT_EQ(box.size(), GetCheckBoxGlyphSize(f.list));
  EXPECT_TRUE(f.Cell(1, kColumnEnable).contains(box));
  f.Click(box.center());
  EXPECT_EQ(f.Classes()[1].param.enable, 0);
  EXPECT_EQ(f.SelectedRow(), 1) << "the clicked row becomes selected";
  // The plain request is word 0; a rename posts kResegmentRename instead.
  EXPECT_EQ(f.requests.words, std::vector<int>{0});
  EXPECT_EQ(record.Runs(), 1);
  // An unchecked class is still handed over, with enable 0, so the records keep the positions of
  // the class list.
  ASSERT_EQ(record.params.size(), 2u);
  EXPECT_EQ(record.params[1].enable, 0);
  f.Click(box.center());
  EXPECT_EQ(f.Classes()[1].param.enable, 1);
  // Beside the glyph the cell only selects.
  f.Click(QPoint(f.Cell(0, kColumnEnable).right() - 1, f.Cell(0, kColumnEnable).center().y()));
  EXPECT_EQ(f.Classes()[0].param.enable, 1);
  EXPECT_EQ(f.SelectedRow(), 0);
  // Two toggles of class 1 make two runs; the click beside the glyph adds none.
  EXPECT_EQ(record.Runs(), 2);
}

TEST(CountAutoListCtrl, SecondClickOnANameEditsItAndOnlyARealChangeCounts) {
  ListFixture f;
  f.Click(0, kColumnName);
  EXPECT_EQ(f.list->CurrentRow(), 0);
  EXPECT_EQ(f.SelectedRow(), 0);
  EXPECT_EQ(f.list->NameEdit(), nullptr) << "a first click only makes the row current";
  f.Click(0, kColumnName);
  ASSERT_NE(f.list->NameEdit(), nullptr);
  EXPECT_EQ(f.list->NameEdit()->objectName(), QStringLiteral("3"));
  EXPECT_EQ(f.list->NameEdit()->text(), QStringLiteral("red"));
  // Blanks around the old name, an empty name and Escape change nothing.
  f.Type(QStringLiteral("  red  "), Qt::Key_Return);
  EXPECT_EQ(f.list->NameEdit(), nullptr);
  // Focus can be checked only where the test window is the active one; elsewhere the second half
  // lets the line pass.
  EXPECT_TRUE(f.list->hasFocus() || !f.list->isActiveWindow());
  // One click is enough from here on: row 0 has stayed current, so this click already counts as
  // the second one.
  f.Click(0, kColumnName);
  f.Type(QString(), Qt::Key_Enter);
  f.Click(0, kColumnName);
  f.Type(QStringLiteral("big"), Qt::Key_Escape);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("red"));
  // Three edits have ended by now, and none of them posted a request.
  EXPECT_TRUE(f.requests.words.empty());
  // Enter takes a new name; the request says it was a rename.
  f.Click(0, kColumnName);
  f.Type(QStringLiteral("  grains "), Qt::Key_Return);
  // The blanks typed around the name are cut off before it is stored.
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("grains"));
  EXPECT_EQ(f.requests.words, std::vector<int>{kResegmentRename});
}

TEST(CountAutoListCtrl, ClickingAnotherRowsNameCommitsTheEdit) {
  ListFixture f;
  f.Click(0, kColumnName);
  f.Click(0, kColumnName);
  ASSERT_NE(f.list->NameEdit(), nullptr);
  f.list->NameEdit()->setText(QStringLiteral("first"));
  // Has two effects: it stores "first" in row 0 and makes row 1 current. It is a first click for
  // row 1, so no editor opens there.
  f.Click(1, kColumnName);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("first"));
  EXPECT_EQ(f.Classes()[1].name, QStringLiteral("dark"));
  EXPECT_EQ(f.list->CurrentRow(), 1);
  EXPECT_EQ(f.list->NameEdit(), nullptr);
  EXPECT_EQ(f.requests.words, std::vector<int>{kResegmentRename});
  // A second click on the current name while editing closes the edit unsaved.
  f.Click(1, kColumnName);
  ASSERT_NE(f.list->NameEdit(), nullptr);
  f.list->NameEdit()->setText(QStringLiteral("lost"));
  f.Click(1, kColumnName);
  EXPECT_EQ(f.list->NameEdit(), nullptr);
  EXPECT_EQ(f.Classes()[1].name, QStringLiteral("dark"));
}

TEST(CountAutoListCtrl, LeavingTheListOrDraggingAColumnDividerCommitsTheEdit) {
  ListFixture f;
  f.dialog->show();
  // The edit is committed when the focus leaves, so the dialog has to be up and active for the
  // focus to move at all.
  f.dialog->activateWindow();
  f.Click(0, kColumnName);
  f.Click(0, kColumnName);
  ASSERT_NE(f.list->NameEdit(), nullptr);
  f.list->NameEdit()->setText(QStringLiteral("left"));
  f.dialog->Button(1092)->setFocus();
  Settle();
  EXPECT_EQ(f.list->NameEdit(), nullptr);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("left"));
  f.Click(0, kColumnName);
  ASSERT_NE(f.list->NameEdit(), nullptr);
  f.list->NameEdit()->setText(QStringLiteral("dragged"));
  // Resizing the section from code stands in for the mouse drag. The width really changes, by 10,
  // because a header sends no resize signal for an unchanged size.
  f.list->horizontalHeader()->resizeSection(kColumnName, f.list->columnWidth(kColumnName) + 10);
  Settle();
  EXPECT_EQ(f.list->NameEdit(), nullptr);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("dragged"));
  // Each of the two commits posts its own rename request.
  EXPECT_EQ(f.requests.words, (std::vector<int>{kResegmentRename, kResegmentRename}));
}

TEST(CountAutoListCtrl, ColourPopUpStoresTheChosenColourOfItsColumn) {
  ListFixture f;
  // Column 3, the automatic entry: the label colour becomes green.
  f.Click(0, kColumnLabelColor);
  CMFCColorPopupMenuEx* popup = f.list->ColorPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(f.list->CurrentColorColumn(), kColumnLabelColor);
  EXPECT_EQ(f.SelectedRow(), 0);
  CMFCColorBarEx* bar = popup->GetMenuBar();
  EXPECT_EQ(bar->Columns(), 5);
  EXPECT_EQ(bar->Colours(), f.list->Palette());
  // 20 colours in 5 columns make four full rows.
  EXPECT_EQ(bar->Colours().size(), 20u);
  EXPECT_EQ(bar->AutomaticColour(), 0x00FF00u);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->AutomaticRect().center());
  Settle();
  EXPECT_EQ(f.Classes()[0].extra.labelColor, 0x00FF00u);
  // The object colour beside it keeps its value, so the choice went to the clicked column alone.
  EXPECT_EQ(f.Classes()[0].color, 0x0000FFu);
  EXPECT_EQ(f.list->ColorPopup(), nullptr) << "the pop-up closed and said so";
  EXPECT_EQ(f.requests.words.size(), 1u);

  // Column 2 of the green class, the automatic entry: red.
  f.Click(1, kColumnColor);
  ASSERT_NE(f.list->ColorPopup(), nullptr);
  // The automatic colour depends on the column: 0x0000FF for the object colour, 0x00FF00 for the
  // label colour.
  EXPECT_EQ(f.list->ColorPopup()->GetMenuBar()->AutomaticColour(), 0x0000FFu);
  // COLORREF(-1) stands for the automatic entry, so the class gets 0x0000FF and not the value -1.
  f.list->OnColorChosen(COLORREF(-1));
  Settle();
  EXPECT_EQ(f.Classes()[1].color, 0x0000FFu);
  EXPECT_EQ(f.requests.words.size(), 2u);
  // The choice was passed straight to the list and not clicked in the bar, so the pop-up is still
  // there and is closed by hand.
  f.list->ColorPopup()->close();
  Settle();

  // The colour the class already has asks for nothing.
  f.Click(1, kColumnColor);
  bar = f.list->ColorPopup()->GetMenuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->CellRect(0).center());  // 0x0000FF
  Settle();
  EXPECT_EQ(f.requests.words.size(), 2u);
  // A palette colour is stored.
  f.Click(1, kColumnLabelColor);
  bar = f.list->ColorPopup()->GetMenuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->CellRect(2).center());
  Settle();
  // Cell 2 holds 0xFF0000, which as a COLORREF is blue.
  EXPECT_EQ(f.Classes()[1].extra.labelColor, 0xFF0000u);
  EXPECT_EQ(f.requests.words.size(), 3u);
}

TEST(CountAutoListCtrl, AClickOnAColourCellWhileThePopUpIsOpenClosesIt) {
  ListFixture f;
  f.Click(0, kColumnColor);
  ASSERT_NE(f.list->ColorPopup(), nullptr);
  // The pop-up may be deleted when it closes. The QPointer turns null then, so the last check can
  // accept either a deleted or a hidden pop-up.
  QPointer<CMFCColorPopupMenuEx> first = f.list->ColorPopup();
  // Called directly, as the list would on a click in another row's colour cell. The call closes
  // the open pop-up and puts no new one in its place.
  f.list->ShowColorPopup(f.Cell(1, kColumnColor), 0, 0x0000FF);
  Settle();
  EXPECT_EQ(f.list->ColorPopup(), nullptr);
  EXPECT_TRUE(first.isNull() || !first->isVisible());
}

TEST(CountAutoListCtrl, TheColourDialogClearsTheViewsUpdatesFlagOnEveryWayOut) {
  ListFixture f;
  // Both ways out are tried, accepting first and then rejecting, since the flag has to come back
  // after either.
  for (const bool confirm : {true, false}) {
    f.Click(0, kColumnColor);
    CMFCColorPopupMenuEx* popup = f.list->ColorPopup();
    ASSERT_NE(popup, nullptr);
    // Both flags start with the value that fails the test, so a timer that finds no dialog cannot
    // pass unnoticed.
    bool flagWhileOpen = true;
    bool sawDialog = false;
    // Queued before the click, because the click opens a modal dialog and does not return until
    // that is closed. The timer fires in the dialog's own event loop, reads the flag there and
    // ends the dialog.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      flagWhileOpen = f.view->Interaction();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        sawDialog = true;
        confirm ? dialog->accept() : dialog->reject();
      }
    });
    CMFCColorBarEx* bar = popup->GetMenuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->OtherRect().center());
    Settle();
    EXPECT_TRUE(sawDialog) << confirm;
    EXPECT_FALSE(flagWhileOpen) << confirm;
    EXPECT_TRUE(f.view->Interaction()) << confirm;
  }
}

TEST(CountAutoListCtrl, RowsBeyondTheClassesDrawOnlyTheirBackground) {
  ListFixture f;
  // The class is taken away without telling the list, so row 1 is still there to be painted and
  // clicked but has no class behind it.
  f.Classes().pop_back();  // the list has one row more than classes now
  f.dialog->show();
  const QImage picture = f.list->viewport()->grab().toImage();
  const QRect colour = f.Cell(1, kColumnColor);
  // One pixel inside the cell's corner, beside the swatch, is taken as background. The centre of
  // an empty row has to match it.
  const QRgb background = picture.pixel(colour.topLeft() + QPoint(1, 1));
  EXPECT_EQ(picture.pixel(colour.center()), background);
  const QRect present = f.Cell(0, kColumnColor);
  EXPECT_EQ(QColor(picture.pixel(present.center())), QColor(255, 0, 0)) << "class 0's colour cell";
  SegmentationRecord record;
  // Row 1 has no class to switch, so the click must neither reach past the end of the list nor
  // start a run.
  f.Click(1, kColumnEnable);
  EXPECT_EQ(record.Runs(), 0);
}

}  // namespace
}  // namespace kestrix
