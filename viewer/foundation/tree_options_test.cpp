/*
 * Drives the option tree and its editors as real widgets and checks item texts, records and
 * notifications. Most editor tests follow one path: a fixture builds the rows, setCurrentItem
 * opens an editor, the test changes it, and selecting another row or moving the focus away commits
 * the value. Dialogs are replaced through the static function objects of the edit and the button;
 * these are shared by the whole process, so each test that swaps one puts the saved one back. The
 * widgets need a running QApplication, and tests that read geometry or focus process events first.
 */
#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "mnemonic_text.h"
#include "qt_test_print.h"
#include "golden_image.h"
#include "log_font_qt.h"
#include "tree_options_ctrl.h"
#include "tree_options_editors.h"
#include "xlate_qt.h"

namespace {

// The base of the fixtures: a visible tree of fixed size, so that item rectangles and mouse clicks
// mean something, and a log of its optionChanged signals in the order they came.
struct ShownTree {
  ShownTree() {
    tree.resize(300, 300);
    tree.show();
    QApplication::processEvents();
    // The lambda keeps a pointer to this object, so the fixture has to stay where it was built.
    QObject::connect(&tree, &CTreeOptionsCtrl::optionChanged,
                     [this](QTreeWidgetItem* item, int code) { changes.emplace_back(item, code); });
  }
  CTreeOptionsCtrl tree;
  std::vector<std::pair<QTreeWidgetItem*, int>> changes;
};

// Works for check boxes and radio buttons alike, as the getter for the wrong kind answers false
// and the other is tried. An item that is neither fails the test and reads as off.
bool Checked(const CTreeOptionsCtrl& tree, QTreeWidgetItem* item) {
  bool on = false;
  EXPECT_TRUE(tree.GetCheckBox(item, on) || tree.GetRadioButton(item, on));
  return on;
}

// Fails the calling test when the item has no semi-checked state to read.
bool Semi(const CTreeOptionsCtrl& tree, QTreeWidgetItem* item) {
  bool semi = false;
  EXPECT_TRUE(tree.GetSemiChecked(item, semi));
  return semi;
}

// State flows both ways: setting a parent sets its children, and setting a child recomputes the
// parent. With two children the parent is clear for none, ticked and semi-checked for one, and
// plainly ticked for two.
TEST(CTreeOptionsCtrl, CheckBoxesPropagateToChildrenAndParent) {
  CTreeOptionsCtrl tree;
  QTreeWidgetItem* parent = tree.InsertCheckBox(QStringLiteral("Export"), nullptr);
  QTreeWidgetItem* a = tree.InsertCheckBox(QStringLiteral("A"), parent);
  QTreeWidgetItem* b = tree.InsertCheckBox(QStringLiteral("B"), parent);
  QTreeWidgetItem* grandchild = tree.InsertCheckBox(QStringLiteral("A1"), a);
  ASSERT_TRUE(tree.SetCheckBox(parent, true));
  EXPECT_TRUE(Checked(tree, a));
  EXPECT_TRUE(Checked(tree, b));
  EXPECT_FALSE(Checked(tree, grandchild));  // direct children only
  // Both children were ticked through the parent, so both have to be cleared before the parent
  // goes off.
  tree.SetCheckBox(a, false);
  tree.SetCheckBox(b, false);
  EXPECT_FALSE(Checked(tree, parent));
  EXPECT_FALSE(Semi(tree, parent));
  tree.SetCheckBox(a, true);
  EXPECT_TRUE(Checked(tree, parent));
  EXPECT_TRUE(Semi(tree, parent));
  tree.SetCheckBox(b, true);
  EXPECT_TRUE(Checked(tree, parent));
  EXPECT_FALSE(Semi(tree, parent));
  // The wrong kind answers false and changes nothing.
  QTreeWidgetItem* radio = tree.InsertRadioButton(QStringLiteral("R"), nullptr);
  // Starts as true, but only the false return of the getter is checked here.
  bool on = true;
  EXPECT_FALSE(tree.SetCheckBox(radio, true));
  EXPECT_FALSE(tree.GetCheckBox(radio, on));
  EXPECT_FALSE(tree.SetSemiChecked(radio, true));
}

// A group is a run of neighbouring radio buttons, not all those below one parent. Here the check
// box splits four of them into TIFF and PNG, then Fast and Small, and each run keeps its own
// selection.
TEST(CTreeOptionsCtrl, RadioGroupsEndAtTheFirstOtherItem) {
  CTreeOptionsCtrl tree;
  QTreeWidgetItem* parent = tree.InsertGroup(QStringLiteral("Format"), QIcon());
  QTreeWidgetItem* r0 = tree.InsertRadioButton(QStringLiteral("TIFF"), parent, true);
  QTreeWidgetItem* r1 = tree.InsertRadioButton(QStringLiteral("PNG"), parent);
  tree.InsertCheckBox(QStringLiteral("Compress"), parent);
  QTreeWidgetItem* s0 = tree.InsertRadioButton(QStringLiteral("Fast"), parent);
  QTreeWidgetItem* s1 = tree.InsertRadioButton(QStringLiteral("Small"), parent, true);
  EXPECT_TRUE(Checked(tree, r0));
  EXPECT_TRUE(Checked(tree, s1));  // another group: r0 stays selected
  ASSERT_TRUE(tree.SetRadioButton(r1));
  EXPECT_FALSE(Checked(tree, r0));
  EXPECT_TRUE(Checked(tree, s1));
  // Starts at a value that is neither a valid index nor the -1 of "none selected", so the call
  // must have written it.
  int index = -2;
  QTreeWidgetItem* found = nullptr;
  ASSERT_TRUE(tree.GetRadioButtonIndex(parent, index, found));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(found, r1);
  tree.SetRadioButton(s0);
  // Walking on, the count restarts after the check box.
  CTreeOptionsCtrl second;
  // The children are x, c, y and z. The check box c resets the count, so y is 0 and z is 1; a
  // count over the whole parent would give 2.
  QTreeWidgetItem* p2 = second.InsertGroup(QStringLiteral("G"), QIcon());
  second.InsertRadioButton(QStringLiteral("x"), p2);
  second.InsertCheckBox(QStringLiteral("c"), p2);
  second.InsertRadioButton(QStringLiteral("y"), p2);
  QTreeWidgetItem* z = second.InsertRadioButton(QStringLiteral("z"), p2, true);
  ASSERT_TRUE(second.GetRadioButtonIndex(p2, index, found));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(found, z);
  // None selected: false, -1 and no item.
  CTreeOptionsCtrl none;
  QTreeWidgetItem* p3 = none.InsertGroup(QStringLiteral("G"), QIcon());
  none.InsertRadioButton(QStringLiteral("x"), p3);
  // Starts non-null, so the check below proves that the call clears it.
  found = p3;
  EXPECT_FALSE(none.GetRadioButtonIndex(p3, index, found));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(found, nullptr);
  // SetRadioButtonIndex counts within the first group only.
  EXPECT_TRUE(tree.SetRadioButtonIndex(parent, 0));
  EXPECT_TRUE(Checked(tree, r0));
  // The parent has four radio buttons, so an index of 3 would reach Small if the count ran past
  // the check box. It fails because the first group holds just two.
  EXPECT_FALSE(tree.SetRadioButtonIndex(parent, 3));
}

// An item's text doubles as its storage, in the form "label: value". These cases pin down how the
// value is read, replaced, added to a bare label and stripped again.
TEST(CTreeOptionsCtrl, ValueTexts) {
  CTreeOptionsCtrl tree;
  struct Case {
    const char* text;
    const char* value;   // SetEditText argument
    const char* result;  // text afterwards
    const char* before;  // GetEditText before
  };
  const Case cases[] = {
      {"Buffers: 8", "16", "Buffers: 16", "8"},
      {"Buffers", "16", "Buffers: 16", ""},
      {"Path: C: drive: x", "y", "Path: y", "C: drive: x"},  // splits at the first separator
      {"", "1", ": 1", ""},
  };
  for (const Case& c : cases) {
    QTreeWidgetItem* item = tree.InsertCheckBox(QString::fromLatin1(c.text), nullptr);
    // The old value has to be read before SetEditText replaces it. A label without a separator has
    // an empty value.
    EXPECT_EQ(tree.GetEditText(item), QString::fromLatin1(c.before)) << c.text;
    tree.SetEditText(item, QString::fromLatin1(c.value));
    EXPECT_EQ(item->text(0), QString::fromLatin1(c.result)) << c.text;
  }
  QTreeWidgetItem* colour = tree.InsertGroup(QStringLiteral("Colour"), QIcon());
  // The text lists red, green and blue in that order as two hex digits each, hence 12, AB, CD.
  tree.SetColourValue(colour, RGB(0x12, 0xAB, 0xCD));
  EXPECT_EQ(colour->text(0), QStringLiteral("Colour: &12ABCD"));
  EXPECT_EQ(tree.Record(colour)->colour, RGB(0x12, 0xAB, 0xCD));
  QTreeWidgetItem* ip = tree.InsertGroup(QStringLiteral("Server"), QIcon());
  // The highest byte is the first field: C0, A8, 00 and 01 are 192, 168, 0 and 1.
  tree.SetIPAddressValue(ip, 0xC0A80001);
  EXPECT_EQ(tree.GetEditText(ip), QStringLiteral("192.168.0.1"));
  // Takes the separator away along with the value, leaving the bare label.
  tree.StripItemValue(ip);
  EXPECT_EQ(ip->text(0), QStringLiteral("Server"));
}

// The first argument gives the direction: true reads the item into the variable, false writes the
// variable to the item. "-42x" reads as -42 and " +7" as 7, while 2147483648, one above the
// largest int, stays at 2147483647.
TEST(CTreeOptionsCtrl, EditIntExchange) {
  struct Case {
    const char* value;
    int saved;
  };
  // Leading digits only, 0 when none, saturated to 32 bits.
  const Case cases[] = {{"16", 16},          {"-42x", -42},  {" +7", 7},  {"abc", 0}, {"", 0},
                        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"2147483648", 2147483647}};
  CTreeOptionsCtrl tree;
  for (const Case& c : cases) {
    QTreeWidgetItem* item = tree.InsertGroup(QStringLiteral("Buffers: ") + QString::fromLatin1(c.value), QIcon());
    // A start value that no case expects, so a result of 0 has to come from the exchange and not
    // from an untouched variable.
    int value = 123;
    DDX_TreeEditInt(true, tree, item, value);
    EXPECT_EQ(value, c.saved) << c.value;
  }
  // An item without any value reads as 0, and writing to it adds the separator and the number.
  QTreeWidgetItem* bare = tree.InsertGroup(QStringLiteral("Buffers"), QIcon());
  int value = 5;
  DDX_TreeEditInt(true, tree, bare, value);
  EXPECT_EQ(value, 0);
  value = 24;
  DDX_TreeEditInt(false, tree, bare, value);
  EXPECT_EQ(bare->text(0), QStringLiteral("Buffers: 24"));
  // Check and radio exchange both ways.
  QTreeWidgetItem* box = tree.InsertCheckBox(QStringLiteral("On"), nullptr);
  int on = 1;
  DDX_TreeCheck(false, tree, box, on);
  // Cleared between writing and reading, so the 1 checked below can come only from the box.
  on = 0;
  DDX_TreeCheck(true, tree, box, on);
  EXPECT_EQ(on, 1);
}

// A single "&" marks a mnemonic and is dropped, while "&&" stands for one real ampersand. The
// second check goes through the text table and expects its English entry.
TEST(CTreeOptionsCtrl, LabelsWithoutMnemonics) {
  EXPECT_EQ(TextWithoutMnemonics(QStringLiteral("&Save && Close")), QStringLiteral("Save & Close"));
  EXPECT_EQ(LoadTextWithoutMnemonics("ids_colorblue"), QStringLiteral("Blue:"));
}

// Covers what counts as a user's toggle: a click on the glyph, a click on the label once
// ToggleOnIconOnly is off, and the space key on the current item. Each of these sends one
// notification.
TEST(CTreeOptionsCtrl, ClicksAndSpaceToggleEnabledItemsAndNotify) {
  ShownTree t;
  QTreeWidgetItem* box = t.tree.InsertCheckBox(QStringLiteral("Show grid lines"), nullptr);
  QTreeWidgetItem* off = t.tree.InsertCheckBox(QStringLiteral("Disabled"), nullptr);
  t.tree.SetCheckBoxEnable(off, false);
  // Lets the new rows be laid out before their rectangles are asked for.
  QApplication::processEvents();
  const QRect icon = t.tree.IconRect(box);
  ASSERT_FALSE(icon.isEmpty());
  // A point on the same row, 20 pixels to the right of the glyph, and so on the label.
  const QPoint label(icon.right() + 20, icon.center().y());
  QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, {}, label);
  EXPECT_FALSE(Checked(t.tree, box));  // the label beside the glyph does not count
  QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, {}, icon.center());
  EXPECT_TRUE(Checked(t.tree, box));
  t.tree.ToggleOnIconOnly = false;
  QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, {}, label);
  EXPECT_FALSE(Checked(t.tree, box));
  t.tree.setCurrentItem(box);
  QTest::keyClick(&t.tree, Qt::Key_Space);
  EXPECT_TRUE(Checked(t.tree, box));
  // The three are the glyph click, the label click after the switch and the space key. The first
  // label click toggled nothing and sent nothing.
  EXPECT_EQ(t.changes.size(), 3u);
  // Toggles carry code 0; edits in an open editor carry kCodeEditorChange.
  for (const auto& change : t.changes) EXPECT_EQ(change, std::make_pair(box, 0));
  // The disabled item ignores both.
  QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, {}, t.tree.IconRect(off).center());
  t.tree.setCurrentItem(off);
  QTest::keyClick(&t.tree, Qt::Key_Space);
  EXPECT_FALSE(Checked(t.tree, off));
  EXPECT_EQ(t.changes.size(), 3u);
  // A selected radio button clicked again changes nothing and tells nobody.
  QTreeWidgetItem* radio = t.tree.InsertRadioButton(QStringLiteral("Only"), nullptr, true);
  QApplication::processEvents();
  QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, {}, t.tree.IconRect(radio).center());
  EXPECT_EQ(t.changes.size(), 3u);
}

// Copies a group with two levels below it to the top level and checks that the copy has records of
// its own. Shared records would let a change in one branch show up in the other.
TEST(CTreeOptionsCtrl, CopyBranchCopiesRecordsDeeply) {
  CTreeOptionsCtrl tree;
  QTreeWidgetItem* group = tree.InsertGroup(QStringLiteral("Group"), QIcon());
  QTreeWidgetItem* box = tree.InsertCheckBox(QStringLiteral("Box"), group, true, 77);
  tree.InsertCheckBox(QStringLiteral("Inner"), box, true);
  QTreeWidgetItem* copy = tree.CopyBranch(group, nullptr);
  ASSERT_EQ(copy->childCount(), 1);
  QTreeWidgetItem* boxCopy = copy->child(0);
  ASSERT_EQ(boxCopy->childCount(), 1);
  EXPECT_EQ(boxCopy->text(0), QStringLiteral("Box"));
  // The pointers must differ while the contents, such as the user value 77, agree.
  ASSERT_NE(tree.Record(boxCopy), tree.Record(box));
  EXPECT_EQ(tree.Record(boxCopy)->userValue, 77);
  EXPECT_TRUE(tree.Record(boxCopy)->checked);
  // Clearing the copied box also clears its own child, so the inner box of the original is checked
  // below as well.
  tree.SetCheckBox(boxCopy, false);  // changing the copy leaves the original
  EXPECT_TRUE(Checked(tree, box));
  EXPECT_TRUE(Checked(tree, box->child(0)));
  tree.DeleteAllItems();
  EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// Reads pixels from a grab of the viewport, so rows must be expanded and laid out before the
// picture is taken.
TEST(CTreeOptionsCtrl, GlyphsSemiCheckedBackgroundAndColourSwatch) {
  ShownTree t;
  QTreeWidgetItem* parent = t.tree.InsertCheckBox(QStringLiteral("Parent"), nullptr);
  QTreeWidgetItem* a = t.tree.InsertCheckBox(QStringLiteral("A"), parent);
  t.tree.InsertCheckBox(QStringLiteral("B"), parent);
  QTreeWidgetItem* colour = t.tree.InsertGroup(QStringLiteral("Colour"), QIcon());
  // InsertGroup makes a plain group; the kind is changed by hand so that the item is drawn with a
  // swatch.
  t.tree.Record(colour)->kind = kTreeItemColour;
  t.tree.SetColourValue(colour, RGB(200, 30, 40));
  t.tree.expandAll();
  // One of two children ticked puts the parent into the semi-checked state, whose background is
  // tested.
  t.tree.SetCheckBox(a, true);
  QApplication::processEvents();
  const QImage picture = t.tree.viewport()->grab().toImage();
  const QPalette pal = t.tree.palette();
  // The semi-checked parent's icon area corner is on the button face; the plain child's on the window colour.
  EXPECT_EQ(QColor(picture.pixel(t.tree.IconRect(parent).topLeft())), pal.color(QPalette::Button));
  EXPECT_EQ(QColor(picture.pixel(t.tree.IconRect(a).topLeft())), pal.color(QPalette::Base));
  EXPECT_EQ(QColor(picture.pixel(t.tree.IconRect(colour).center())), QColor(200, 30, 40));
  // Ticked and cleared glyphs differ.
  const QRect ra = t.tree.IconRect(a), rb = t.tree.IconRect(parent->child(1));
  // Both crops use the same size. Images of different sizes are unequal anyway, which would make
  // the check pass without comparing the drawing.
  EXPECT_NE(picture.copy(ra), picture.copy(QRect(rb.topLeft(), ra.size())));
}

// The glyph areas of every state side by side, compared with the stored picture
// (labels are left out: they would tie the picture to the font files).
TEST(CTreeOptionsCtrl, GlyphStatesMatchTheGoldenPicture) {
  // Builds nine items, one for each state in the picture, and copies their glyphs into a strip.
  ShownTree t;
  QTreeWidgetItem* semi = t.tree.InsertCheckBox(QStringLiteral("Semi"), nullptr);
  QTreeWidgetItem* ticked = t.tree.InsertCheckBox(QStringLiteral("Ticked"), semi);
  QTreeWidgetItem* cleared = t.tree.InsertCheckBox(QStringLiteral("Cleared"), semi);
  QTreeWidgetItem* tickedOff = t.tree.InsertCheckBox(QStringLiteral("Ticked, disabled"), nullptr, true);
  QTreeWidgetItem* clearedOff = t.tree.InsertCheckBox(QStringLiteral("Cleared, disabled"), nullptr);
  QTreeWidgetItem* radios = t.tree.InsertGroup(QStringLiteral("Radios"), QIcon());
  QTreeWidgetItem* on = t.tree.InsertRadioButton(QStringLiteral("On"), radios, true);
  QTreeWidgetItem* off = t.tree.InsertRadioButton(QStringLiteral("Off"), radios);
  QTreeWidgetItem* offDisabled = t.tree.InsertRadioButton(QStringLiteral("Off, disabled"), radios);
  QTreeWidgetItem* colour = t.tree.InsertGroup(QStringLiteral("Colour"), QIcon());
  t.tree.Record(colour)->kind = kTreeItemColour;
  t.tree.SetColourValue(colour, RGB(0, 160, 80));
  // The tick is set on insertion and the item disabled afterwards, giving a ticked glyph in its
  // disabled look.
  t.tree.SetCheckBoxEnable(tickedOff, false);
  t.tree.SetCheckBoxEnable(clearedOff, false);
  t.tree.SetRadioButtonEnable(offDisabled, false);
  t.tree.SetCheckBox(ticked, true);  // the parent becomes ticked and semi-checked
  ASSERT_TRUE(Semi(t.tree, semi));
  t.tree.expandAll();
  QApplication::processEvents();
  const QImage picture = t.tree.viewport()->grab().toImage();
  // This order is the order of the cells in the stored picture, so adding or moving an entry calls
  // for a new picture.
  const std::vector<QTreeWidgetItem*> items = {semi, ticked, cleared, tickedOff, clearedOff, on, off, offDisabled, colour};
  // One size serves for every crop, so the cells line up whatever the single rectangles measure.
  const QSize cell = t.tree.IconRect(ticked).size();
  // A new QImage holds undefined pixels. The nine cells cover the full width and height, so none
  // of them reaches the comparison.
  QImage strip(cell.width() * int(items.size()), cell.height(), QImage::Format_ARGB32);
  QPainter painter(&strip);
  for (size_t i = 0; i < items.size(); ++i)
    painter.drawImage(int(i) * cell.width(), 0, picture.copy(QRect(t.tree.IconRect(items[i]).topLeft(), cell)));
  // Painting has to be finished before the strip is read.
  painter.end();
  EXPECT_TRUE(MatchesGolden(strip, "option_tree_glyphs"));
}

}  // namespace

namespace {

// Rows for the numeric and external-program editors. The three numeric ones use different spin
// classes and so different bounds, and each starts strictly between its bounds. The check box has
// no editor, so selecting it closes and commits the open one.
struct EditorTree : ShownTree {
  EditorTree() {
    other = tree.InsertCheckBox(QStringLiteral("Other"), nullptr);
    buffers = tree.InsertGroup(QStringLiteral("Frontend buffers: 8"), QIcon());
    tree.AddNumericEdit(buffers, "CTreeOptionsSpinCtrlFrontend");
    recent = tree.InsertGroup(QStringLiteral("Recent files: 4"), QIcon());
    tree.AddNumericEdit(recent, "CTreeOptionsSpinCtrlRecentFiles");
    base = tree.InsertGroup(QStringLiteral("Base: 50"), QIcon());
    tree.AddNumericEdit(base, "CTreeOptionsSpinCtrl");
    program = tree.InsertGroup(QStringLiteral("Editor: /usr/bin/gimp"), QIcon());
    tree.AddExternalProgramEdit(program);
    QApplication::processEvents();
  }
  QTreeWidgetItem *other, *buffers, *recent, *base, *program;
};

// Follows one number from the item text into the edit and back. While the editor is open the item
// shows only its label, and the value returns when another row is selected.
TEST(CTreeOptionsEditors, SelectingANumericItemOpensEditAndSpinAndCommitsOnLeaving) {
  EditorTree t;
  t.tree.setCurrentItem(t.buffers);
  ASSERT_EQ(t.tree.EditedItem(), t.buffers);
  ASSERT_NE(t.tree.OpenEdit(), nullptr);
  ASSERT_NE(t.tree.OpenSpin(), nullptr);
  EXPECT_EQ(t.tree.OpenEdit()->text(), QStringLiteral("8"));
  EXPECT_EQ(t.buffers->text(0), QStringLiteral("Frontend buffers"));  // the value lives in the editor meanwhile
  EXPECT_GT(t.tree.OpenEdit()->x(), t.tree.LabelRect(t.buffers).right());
  EXPECT_TRUE(t.changes.empty());  // opening is not a change
  // With the old "8" selected, the first key replaces it instead of adding to it.
  t.tree.OpenEdit()->selectAll();
  // The validator drops the x. The "1" on its own lies below the spin's lower bound of 2 but must
  // stay, or the 6 would follow a changed digit.
  QTest::keyClicks(t.tree.OpenEdit(), QStringLiteral("1x6"));  // digits only
  EXPECT_EQ(t.tree.OpenEdit()->text(), QStringLiteral("16"));
  ASSERT_EQ(t.changes.size(), 2u);  // "1" and "16": one notification per change
  EXPECT_EQ(t.changes[0], std::make_pair(t.buffers, int(CTreeOptionsCtrl::kCodeEditorChange)));
  t.tree.setCurrentItem(t.other);
  EXPECT_EQ(t.buffers->text(0), QStringLiteral("Frontend buffers: 16"));
  EXPECT_EQ(t.tree.EditedItem(), nullptr);
  int saved = 0;
  // Reads the committed text the way a settings page would, closing the path from typing to the
  // saved number.
  DDX_TreeEditInt(true, t.tree, t.buffers, saved);
  EXPECT_EQ(saved, 16);
}

// Checks the range of each spin class, and that a step beyond a bound neither wraps round nor
// moves the number in the edit.
TEST(CTreeOptionsEditors, SpinControlsStopAtTheirClassBounds) {
  EditorTree t;
  struct Case {
    QTreeWidgetItem* item;
    int low, high;
  };
  for (const Case& c : {Case{t.recent, 0, 8}, Case{t.buffers, 2, 1024}, Case{t.base, 0, 100}}) {
    t.tree.setCurrentItem(c.item);
    CTreeOptionsSpinCtrl* spin = t.tree.OpenSpin();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), c.low);
    EXPECT_EQ(spin->maximum(), c.high);
    // The spin writes to the edit only when its value changes. The rows start at 4, 8 and 50, none
    // of them a bound, so both setValue calls do change it.
    spin->setValue(c.high);
    spin->stepUp();
    EXPECT_EQ(t.tree.OpenEdit()->text(), QString::number(c.high));
    spin->setValue(c.low);
    spin->stepDown();
    EXPECT_EQ(t.tree.OpenEdit()->text(), QString::number(c.low));
    // Closes this row's editor, which commits the low bound, before the next case opens its own.
    t.tree.setCurrentItem(t.other);
    EXPECT_EQ(t.tree.GetEditText(c.item), QString::number(c.low));
  }
}

// The same wheel movement means two things. Over the spin it steps the number and the editor
// stays; over the tree it scrolls the rows, and the editor is closed and its value committed.
TEST(CTreeOptionsEditors, SpinScrollingKeepsTheEditorTreeScrollingClosesIt) {
  EditorTree t;
  // Forty more rows do not fit into the 300 pixel window, so the tree really has something to
  // scroll.
  for (int i = 0; i < 40; ++i) t.tree.InsertCheckBox(QStringLiteral("filler %1").arg(i), nullptr);
  QApplication::processEvents();
  t.tree.setCurrentItem(t.base);
  CTreeOptionsSpinCtrl* spin = t.tree.OpenSpin();
  ASSERT_NE(spin, nullptr);
  // An angle of 120 is one notch of a common wheel and steps the spin by one, from 50 to 51.
  QWheelEvent onSpin(QPointF(2, 2), spin->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(spin, &onSpin);
  EXPECT_EQ(t.tree.EditedItem(), t.base);
  EXPECT_EQ(t.tree.OpenEdit()->text(), QStringLiteral("51"));
  // The opposite sign scrolls down, the one direction open to a list that stands at its top.
  QWheelEvent onTree(QPointF(5, 5), t.tree.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(t.tree.viewport(), &onTree);
  EXPECT_EQ(t.tree.EditedItem(), nullptr);
  EXPECT_EQ(t.base->text(0), QStringLiteral("Base: 51"));
}

// The external-program row opens an edit without a spin, and a row without an editor class opens
// nothing.
TEST(CTreeOptionsEditors, ExternalProgramEditReportsChangesAndOthersOpenNothing) {
  EditorTree t;
  t.tree.setCurrentItem(t.program);
  ASSERT_NE(t.tree.OpenEdit(), nullptr);
  EXPECT_EQ(t.tree.OpenSpin(), nullptr);
  EXPECT_EQ(t.tree.OpenEdit()->text(), QStringLiteral("/usr/bin/gimp"));
  // Text set by code is reported too, because the edit listens to textChanged and not to
  // textEdited. The file dialog's choice arrives in the same way.
  t.tree.OpenEdit()->setText(QStringLiteral("/usr/bin/x"));
  EXPECT_EQ(t.changes.size(), 1u);
  t.tree.setCurrentItem(t.other);  // a check box has no editor
  EXPECT_EQ(t.tree.EditedItem(), nullptr);
  EXPECT_EQ(t.tree.GetEditText(t.program), QStringLiteral("/usr/bin/x"));
}

// Covers a value with two lines, one with a single line and one whose first line is empty, which
// leaves just the dots. The height checks show 20 as the minimum: 14 is raised to 20, 26 is kept.
TEST(CTreeOptionsEditors, MultiLineValuesShowTheirFirstLine) {
  struct Case {
    const char* value;
    const char* shown;
  };
  for (const Case& c : {Case{"a\r\nb", "a..."}, Case{"single", "single"}, Case{"\r\nx", "..."}})
    EXPECT_EQ(CTreeOptionsEdit::GetDisplayText(QString::fromLatin1(c.value)), QString::fromLatin1(c.shown)) << c.value;
  EXPECT_EQ(CTreeOptionsEdit::GetEditHeight(14), 20);
  EXPECT_EQ(CTreeOptionsEdit::GetEditHeight(26), 26);
}

}  // namespace

namespace {

// Checks the two formatters without a tree. An invalid date gives an empty text, and an address
// with the top bit set must be treated as unsigned to give 255 in each field.
TEST(CTreeOptionsValueCtrls, Formats) {
  EXPECT_EQ(CTreeOptionsDateCtrl::FormatDate(QDate(2024, 5, 30), QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("5/30/24"));
  EXPECT_EQ(CTreeOptionsDateCtrl::FormatDate(QDate()), QString());
  EXPECT_EQ(CTreeOptionsIPAddressCtrl::FormatAddress(0xC0A80001), QStringLiteral("192.168.0.1"));
  EXPECT_EQ(CTreeOptionsIPAddressCtrl::FormatAddress(0xFFFFFFFF), QStringLiteral("255.255.255.255"));
}

struct ValueTree : ShownTree {
  ValueTree() {
    other = tree.InsertCheckBox(QStringLiteral("Other"), nullptr);
    ip = tree.InsertGroup(QStringLiteral("Server"), QIcon());
    tree.SetItemEditor(ip, "CTreeOptionsIPAddressCtrl");
    tree.SetIPAddressValue(ip, 0x0A000001);
    date = tree.InsertGroup(QStringLiteral("Since"), QIcon());
    tree.SetItemEditor(date, "CTreeOptionsDateCtrl");
    tree.SetDateValue(date, QDate(2024, 5, 30));
    QApplication::processEvents();
  }
  QTreeWidgetItem *other, *ip, *date;
};

TEST(CTreeOptionsValueCtrls, IPAddressWithAnEmptyFieldIsNotWrittenBack) {
  struct Case {
    std::array<const char*, 4> fields;
    quint32 stored;
  };
  for (const Case& c : {Case{{"192", "168", "0", "7"}, 0xC0A80007}, Case{{"192", "", "0", "7"}, 0x0A000001}}) {
    ValueTree t;
    t.tree.setCurrentItem(t.ip);
    CTreeOptionsIPAddressCtrl* editor = t.tree.OpenIPAddress();
    ASSERT_NE(editor, nullptr);
    // Field 3 is the last one and holds the lowest byte of the address.
    EXPECT_EQ(editor->Field(3)->text(), QStringLiteral("1"));
    for (int i = 0; i < 4; ++i) editor->Field(i)->setText(QString::fromLatin1(c.fields[size_t(i)]));
    t.tree.setCurrentItem(t.other);
    // Record and text are both checked, since the address is kept in each of them.
    EXPECT_EQ(t.tree.Record(t.ip)->address, c.stored);
    EXPECT_EQ(t.tree.GetEditText(t.ip), CTreeOptionsIPAddressCtrl::FormatAddress(c.stored));
  }
}

// The calendar is a widget of its own, but focus moving into it must not end the editing. Focus
// moving to an unrelated widget does, and commits the new date.
TEST(CTreeOptionsValueCtrls, DateCalendarTakingTheFocusKeepsTheEditor) {
  ValueTree t;
  t.tree.setCurrentItem(t.date);
  CTreeOptionsDateCtrl* editor = t.tree.OpenDate();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->date(), QDate(2024, 5, 30));
  // The focus handler is called directly, so the result does not depend on the window system
  // really moving the focus.
  t.tree.OnFocusChange(editor->calendarWidget());
  EXPECT_EQ(t.tree.EditedItem(), t.date);
  editor->setDate(QDate(2025, 1, 2));
  QLineEdit elsewhere;
  t.tree.OnFocusChange(&elsewhere);
  EXPECT_EQ(t.tree.EditedItem(), nullptr);
  EXPECT_EQ(t.tree.Record(t.date)->date, QDate(2025, 1, 2));
}

}  // namespace

namespace {

// Uses real files: one with the owner's execute bit, one without it and a folder. The folder
// passes because it is a folder, not because of its permission bits.
TEST(CTreeOptionsBrowse, ExecutableListingRule) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile tool(dir.filePath(QStringLiteral("tool")));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.close();
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile text(dir.filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.close();
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  EXPECT_TRUE(ListedAsExecutable(QFileInfo(dir.filePath(QStringLiteral("tool")))));
  EXPECT_TRUE(ListedAsExecutable(QFileInfo(dir.filePath(QStringLiteral("sub")))));
  EXPECT_FALSE(ListedAsExecutable(QFileInfo(dir.filePath(QStringLiteral("notes.txt")))));
}

// Clicks the real button and lets a replacement function play the user. The dialog is built and
// set up as usual, so its options can be checked from inside the call.
TEST(CTreeOptionsBrowse, ExternalProgramButtonOpensTheFileDialogOnTheCurrentPath) {
  EditorTree t;
  t.tree.setCurrentItem(t.program);
  CTreeOptionsBrowseButton* button = t.tree.OpenBrowseButton();
  ASSERT_NE(button, nullptr);
  // The button ends flush with the row, and the edit stops before it.
  EXPECT_EQ(button->geometry().right(), t.tree.visualItemRect(t.program).right());
  EXPECT_LE(t.tree.OpenEdit()->geometry().right(), button->x());
  const auto savedRun = CTreeOptionsEdit::runDialog;
  struct Case {
    int result;
    QString chosen, expected;
  };
  // The order matters: the cancelled run comes first and leaves /usr/bin/gimp, so both runs expect
  // the dialog to open in /usr/bin. After an accepted /bin/sh it would open in another folder.
  for (const Case& c : {Case{QDialog::Rejected, QStringLiteral("/bin/sh"), QStringLiteral("/usr/bin/gimp")},
                        Case{QDialog::Accepted, QStringLiteral("/bin/sh"), QStringLiteral("/bin/sh")}}) {
    bool ran = false;
    // The function refers to local variables of this loop round, so it is replaced anew in each
    // round and the saved one is put back after the loop.
    CTreeOptionsEdit::runDialog = [&](QFileDialog& dialog) {
      ran = true;
      EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
      EXPECT_EQ(dialog.labelText(QFileDialog::Accept), xlate_qstring("ids_ok"));
      EXPECT_NE(dialog.proxyModel(), nullptr);  // folders and executables only
      EXPECT_TRUE(dialog.nameFilters().first().startsWith(QStringLiteral("Executable Files")));
      EXPECT_EQ(dialog.directory().absolutePath(), QStringLiteral("/usr/bin"));
      EXPECT_TRUE(t.tree.OpenEdit()->Browsing());
      // The dialog taking the focus does not end the editing.
      t.tree.OnFocusChange(&dialog);
      EXPECT_EQ(t.tree.EditedItem(), t.program);
      // Makes the path show up in selectedFiles(), which is read only when the result is Accepted.
      dialog.selectFile(c.chosen);
      return c.result;
    };
    // The dialog runs inside the click, so the edit holds its final text when this call returns.
    button->click();
    // Without this check the cancelled case would also pass if the button did nothing at all.
    EXPECT_TRUE(ran);
    EXPECT_EQ(t.tree.EditedItem(), t.program);
    EXPECT_EQ(t.tree.OpenEdit()->text(), c.expected);
  }
  CTreeOptionsEdit::runDialog = savedRun;
}

}  // namespace

namespace {

// An item that opens the browse button alone (colour and font items).
QTreeWidgetItem* AddBrowseItem(CTreeOptionsCtrl& tree, const QString& text, int kind) {
  QTreeWidgetItem* item = tree.InsertGroup(text, QIcon());
  // The browse button is the row's main editor here, so there is no edit, and a click gets as far
  // as the colour and font branches.
  tree.SetItemEditor(item, "CTreeOptionsBrowseButton");
  // The button reads the kind at the time of the click to choose its dialog, so it has to be set
  // before then.
  tree.Record(item)->kind = kind;
  return item;
}

// Runs the dialog twice, first cancelled and then accepted. An accepted colour has to reach the
// rebuilt button, the record and, after leaving the row, the item text.
TEST(CTreeOptionsBrowse, ColourItemChoosesThroughTheColourDialogAndRebuilds) {
  ShownTree t;
  QTreeWidgetItem* other = t.tree.InsertCheckBox(QStringLiteral("Other"), nullptr);
  QTreeWidgetItem* colour = AddBrowseItem(t.tree, QStringLiteral("Grid colour"), kTreeItemColour);
  t.tree.SetColourValue(colour, RGB(1, 2, 3));
  QApplication::processEvents();
  const auto savedRun = CTreeOptionsBrowseButton::runColourDialog;
  t.tree.setCurrentItem(colour);
  CTreeOptionsBrowseButton* button = t.tree.OpenBrowseButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Colour(), RGB(1, 2, 3));
  for (bool ok : {false, true}) {
    COLORREF offered = 0;
    CTreeOptionsBrowseButton::runColourDialog = [&](QWidget*, uint32_t& c) {
      offered = c;
      // Written even in the cancelled round, which shows that the button passes a copy and ignores
      // it on false.
      c = RGB(0x12, 0xAB, 0xCD);
      return ok;
    };
    // The button is fetched again each time, because a rebuild replaces it and the earlier pointer
    // may no longer be valid.
    t.tree.OpenBrowseButton()->click();
    QApplication::processEvents();  // the queued rebuild
    // The second round is offered the old colour as well, so the cancelled one left nothing
    // behind.
    EXPECT_EQ(offered, RGB(1, 2, 3)) << ok;
    ASSERT_NE(t.tree.OpenBrowseButton(), nullptr) << ok;
    EXPECT_EQ(t.tree.OpenBrowseButton()->Colour(), ok ? RGB(0x12, 0xAB, 0xCD) : RGB(1, 2, 3)) << ok;
    if (ok) break;
  }
  // Leaving the row writes the colour back into the item text.
  t.tree.setCurrentItem(other);
  EXPECT_EQ(colour->text(0), QStringLiteral("Grid colour: &12ABCD"));
  EXPECT_EQ(t.tree.Record(colour)->colour, RGB(0x12, 0xAB, 0xCD));
  CTreeOptionsBrowseButton::runColourDialog = savedRun;
}

// The font counterpart of the colour test. The item text shows just the face name, so weight and
// height are checked in the record.
TEST(CTreeOptionsBrowse, FontItemChoosesThroughTheFontDialogAndRebuilds) {
  ShownTree t;
  QTreeWidgetItem* other = t.tree.InsertCheckBox(QStringLiteral("Other"), nullptr);
  QTreeWidgetItem* font = AddBrowseItem(t.tree, QStringLiteral("Label font"), kTreeItemFont);
  LogFontW start;
  // A negative height gives the character height in pixels, not the cell height. The dialog
  // function below leaves it alone, so -12 must come through unchanged.
  start.lfHeight = -12;
  SetLogFontFaceName(start, QStringLiteral("DejaVu Sans"));
  t.tree.SetFontValue(font, start);
  EXPECT_EQ(font->text(0), QStringLiteral("Label font: DejaVu Sans"));
  QApplication::processEvents();
  const auto savedRun = CTreeOptionsBrowseButton::runFontDialog;
  t.tree.setCurrentItem(font);
  ASSERT_NE(t.tree.OpenBrowseButton(), nullptr);
  for (bool ok : {false, true}) {
    QString offered;
    CTreeOptionsBrowseButton::runFontDialog = [&](QWidget*, LogFontW& f) {
      offered = LogFontFaceName(f);
      // Face and weight are changed in both rounds, but only the round that returns true may pass
      // them on.
      SetLogFontFaceName(f, QStringLiteral("DejaVu Serif"));
      f.lfWeight = 700;
      return ok;
    };
    t.tree.OpenBrowseButton()->click();
    QApplication::processEvents();  // the queued rebuild
    EXPECT_EQ(offered, QStringLiteral("DejaVu Sans")) << ok;
    ASSERT_NE(t.tree.OpenBrowseButton(), nullptr) << ok;
    // The rebuilt button must carry the accepted font, or the next click would offer the old one.
    EXPECT_EQ(LogFontFaceName(t.tree.OpenBrowseButton()->LogFont()), ok ? "DejaVu Serif" : "DejaVu Sans") << ok;
    if (ok) break;
  }
  t.tree.setCurrentItem(other);
  EXPECT_EQ(font->text(0), QStringLiteral("Label font: DejaVu Serif"));
  EXPECT_EQ(t.tree.Record(font)->font.lfWeight, 700);
  EXPECT_EQ(t.tree.Record(font)->font.lfHeight, -12);
  CTreeOptionsBrowseButton::runFontDialog = savedRun;
}

}  // namespace

namespace {

// Opening an editor leaves the focus on the tree, so arrow keys can go on moving through the rows.
// The right arrow hands it over, or FocusEditorOnOpen does so at once.
TEST(CTreeOptionsEditors, RightArrowAndFocusOnOpenHandTheFocusToTheEditor) {
  EditorTree t;
  // hasFocus() holds only within the active window, so the tree is activated before the focus is
  // tested.
  t.tree.activateWindow();
  t.tree.setFocus();
  t.tree.setCurrentItem(t.buffers);
  EXPECT_FALSE(t.tree.OpenEdit()->hasFocus());
  QTest::keyClick(&t.tree, Qt::Key_Right);
  EXPECT_TRUE(t.tree.OpenEdit()->hasFocus());
  EXPECT_EQ(t.tree.EditedItem(), t.buffers);  // the focus moving into the editor keeps it open
  // Back on the tree, so the focus found in the next editor must come from the option set below.
  t.tree.setFocus();
  t.tree.FocusEditorOnOpen = true;
  t.tree.setCurrentItem(t.recent);
  // Gives focus changes that are still queued time to arrive.
  QApplication::processEvents();
  ASSERT_NE(t.tree.OpenEdit(), nullptr);
  EXPECT_TRUE(t.tree.OpenEdit()->hasFocus());
  // The first editor was closed without typing, and its value came back unchanged.
  EXPECT_EQ(t.buffers->text(0), QStringLiteral("Frontend buffers: 8"));
}

}  // namespace

namespace {

// A tree with one combo item ("Bayer order") whose list the owner fills.
struct ComboTree : ShownTree {
  ComboTree() {
    // Called by the tree when it opens the combo. It reads `editable` at that moment, so a test
    // may set the flag after building the fixture but before selecting the row.
    tree.FillCombo = [this](QTreeWidgetItem*, CTreeOptionsCombo* combo) {
      combo->setEditable(editable);
      combo->addItems({QStringLiteral("RGGB"), QStringLiteral("GRBG"), QStringLiteral("GBRG")});
    };
    other = tree.InsertCheckBox(QStringLiteral("Other"), nullptr);
    order = tree.InsertGroup(QStringLiteral("Bayer order"), QIcon());
    tree.SetItemEditor(order, "CTreeOptionsCombo");
    // Lower case and incomplete on purpose of the matching checks: as a drop-down it selects GRBG,
    // as an editable combo it stays "gr".
    tree.SetEditText(order, QStringLiteral("gr"));
    tree.activateWindow();
    QApplication::processEvents();
  }
  bool editable = false;
  QTreeWidgetItem* other;
  QTreeWidgetItem* order;
};

// Opens the list on the entry that matches "gr", then picks another one and checks that leaving
// the row writes it to the item.
TEST(CTreeOptionsCombo, OpensOnTheValueAndCommitsTheChoice) {
  ComboTree t;
  t.tree.setCurrentItem(t.order);
  CTreeOptionsCombo* combo = t.tree.OpenCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->objectName(), "100");
  EXPECT_EQ(combo->currentText(), "GRBG") << "the first entry starting with the value, any case";
  EXPECT_EQ(t.order->text(0), "Bayer order") << "the value is stripped while the editor is open";
  // The editor starts at least two pixels to the right of the label and so does not cover it.
  EXPECT_GE(combo->geometry().left(), t.tree.LabelRect(t.order).right() + 2);

  // Index 2 is the third entry, GBRG.
  combo->setCurrentIndex(2);
  t.tree.setCurrentItem(t.other);
  EXPECT_EQ(t.tree.OpenCombo(), nullptr);
  EXPECT_EQ(t.order->text(0), "Bayer order: GBRG");
}

// The open list is a separate popup, so focus going to it looks like focus leaving the combo. The
// tree has to treat the list as part of the editor until the focus goes elsewhere.
TEST(CTreeOptionsCombo, KeepsEditingWhileTheFocusIsInItsListAndTakesTheRightArrow) {
  ComboTree t;
  t.tree.setFocus();
  t.tree.setCurrentItem(t.order);
  ASSERT_NE(t.tree.OpenCombo(), nullptr);
  QTest::keyClick(&t.tree, Qt::Key_Right);
  EXPECT_TRUE(t.tree.OpenCombo()->hasFocus());
  t.tree.OpenCombo()->showPopup();
  QApplication::processEvents();
  t.tree.OnFocusChange(t.tree.OpenCombo()->view());
  EXPECT_EQ(t.tree.EditedItem(), t.order) << "the open list belongs to the combo";
  t.tree.OpenCombo()->hidePopup();
  QLineEdit elsewhere;
  t.tree.OnFocusChange(&elsewhere);
  EXPECT_EQ(t.tree.EditedItem(), nullptr);
  // No entry was chosen, yet "gr" has become "GRBG": closing commits the entry the combo shows,
  // not the text it was opened with.
  EXPECT_EQ(t.order->text(0), "Bayer order: GRBG");
}

// Runs with and without a companion button beside the combo, as the target of TAB depends on it.
TEST(CTreeOptionsCombo, TabInTheEditPartMovesToTheBrowseButtonOrTheTree) {
  for (bool withBrowse : {true, false}) {
    ComboTree t;
    t.editable = true;
    // The companion has to be named before the row is selected, since the editors are created at
    // that point.
    if (withBrowse) t.tree.Record(t.order)->companionClass = "CTreeOptionsBrowseButton";
    t.tree.setCurrentItem(t.order);
    CTreeOptionsCombo* combo = t.tree.OpenCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "gr") << "an editable combo shows the value as it is";
    // The cast succeeds only if the combo put in its own edit part; a plain QLineEdit would lack
    // the TAB handling.
    auto* part = qobject_cast<CTreeOptionsComboEdit*>(combo->lineEdit());
    ASSERT_NE(part, nullptr);
    part->setFocus();
    QTest::keyClick(part, Qt::Key_Tab);
    if (withBrowse) {
      ASSERT_NE(t.tree.OpenBrowseButton(), nullptr);
      EXPECT_TRUE(t.tree.OpenBrowseButton()->hasFocus());
      // Combo and button share the row without overlapping, apart from an edge they may have in
      // common.
      EXPECT_LE(combo->geometry().right(), t.tree.OpenBrowseButton()->geometry().left());
      EXPECT_EQ(t.tree.EditedItem(), t.order) << "the browse button belongs to the combo";
    } else {
      EXPECT_TRUE(t.tree.hasFocus());
    }
  }
}

}  // namespace

namespace {

// Takes a multi-line value through its own window: the record holds the full text, the row shows
// the first line, and closing the window updates both.
TEST(CMultiLineEditFrameWnd, EditsTheFullTextInAToolWindowOverTheRow) {
  static const EditorClassInfo kNotes{"TestMultiLineEdit", EditorFamily::Edit, false, false, 0, 0, true};
  // The registry lasts as long as the process. If this test runs twice in it, the name is already
  // taken and this call returns false; the record from the first run serves just as well.
  RegisterEditorClass(kNotes);
  EXPECT_FALSE(RegisterEditorClass(kNotes)) << "a name is registered once";
  // Names from the built-in table are refused too.
  EXPECT_FALSE(RegisterEditorClass({"CTreeOptionsEdit", EditorFamily::Edit, false, false, 0, 0, true}));
  ShownTree t;
  QTreeWidgetItem* other = t.tree.InsertCheckBox(QStringLiteral("Other"), nullptr);
  QTreeWidgetItem* notes = t.tree.InsertGroup(QStringLiteral("Notes"), QIcon());
  t.tree.SetItemEditor(notes, "TestMultiLineEdit");
  // Full text and shown text are set separately: the record gets all lines, the row the shortened
  // form.
  t.tree.Record(notes)->fullText = QStringLiteral("first\r\nsecond");
  t.tree.SetEditText(notes, CTreeOptionsEdit::GetDisplayText(t.tree.Record(notes)->fullText));
  EXPECT_EQ(notes->text(0), "Notes: first...");
  t.tree.activateWindow();
  t.tree.setCurrentItem(notes);
  CMultiLineEditFrameWnd* frame = t.tree.OpenMultiLine();
  ASSERT_NE(frame, nullptr);
  // The frame stands in for the line edit, so the tree reports no open edit.
  EXPECT_EQ(t.tree.OpenEdit(), nullptr);
  EXPECT_TRUE(frame->isWindow());
  EXPECT_EQ(frame->parentWidget(), nullptr);
  EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(frame->testAttribute(Qt::WA_ShowWithoutActivating));
  // The "\r\n" of the record has become a plain "\n" in the edit.
  EXPECT_EQ(frame->Edit()->toPlainText(), "first\nsecond");
  EXPECT_EQ(frame->Edit()->objectName(), "101");
  const QRect label = t.tree.LabelRect(notes);
  // The frame is a window without a parent, so its position is in screen coordinates and the
  // label's corner has to be mapped to them.
  EXPECT_EQ(frame->geometry().topLeft(), t.tree.viewport()->mapToGlobal(QPoint(label.right() + 2, label.top())));

  t.tree.OnFocusChange(frame->Edit());
  EXPECT_EQ(t.tree.EditedItem(), notes) << "its own edit keeps the editing open";
  frame->Edit()->setPlainText(QStringLiteral("one\ntwo\nthree"));
  // Becomes null when the frame is deleted, so it can be tested after the frame is gone, which the
  // raw pointer cannot.
  QPointer<CMultiLineEditFrameWnd> gone = frame;
  t.tree.setCurrentItem(other);
  QApplication::processEvents();
  // Deferred deletions are not sure to be carried out by processEvents outside a running event
  // loop, so they are delivered explicitly.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  // Each "\n" is stored as "\r\n" again, and the row shows the new first line with dots.
  EXPECT_EQ(t.tree.Record(notes)->fullText, "one\r\ntwo\r\nthree");
  EXPECT_EQ(notes->text(0), "Notes: one...");
}

}  // namespace
