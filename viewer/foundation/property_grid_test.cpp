/*
 * Drives the property grid through real mouse clicks, key presses and paint events, and checks
 * what a user or a listener would notice. Most tests add rows to a grid of their own, open an
 * in-place editor by a click or EditItem, end it with a key, a choice or EndEditItem, then compare
 * the row's value and the number of changes reported. Rows belong to the grid once added, so the
 * raw pointers kept here are good only as long as the grid keeps the row.
 */
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include "line_samples.h"
#include "property_grid_color_property.h"
#include "property_grid_test_util.h"
#include "qt_test_print.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  // Answering false passes the event on, so the watched widget still paints as usual while it is
  // counted.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

void Press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

// Typed keys have to reach the line edit itself. Spin boxes and date-time editors keep theirs as a
// child widget, hence the second lookup. Null means the row has no editor open or one of another
// kind.
QLineEdit* LineEditOf(PropertyGridProperty* p) {
  if (auto* line = qobject_cast<QLineEdit*>(p->InPlaceEdit())) return line;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(p->InPlaceEdit())) return spin->findChild<QLineEdit*>();
  return nullptr;
}

// An empty value rectangle is the sign that a row is hidden by its collapsed group. The sub-item
// refused at the end is deleted by AddSubItem, so nothing here has to free it.
TEST(PropertyGridCtrl, GroupsExpandAndCollapse) {
  ShownGrid g;
  auto* group = new PropertyGridProperty(QStringLiteral("Group"));
  auto* child = new PropertyGridProperty(QStringLiteral("Width"), QVariant(3));
  ASSERT_TRUE(group->AddSubItem(child));
  g.Add(group);
  group->Expand(true);
  EXPECT_FALSE(child->GetValueRect().isEmpty());
  group->Expand(false);
  QApplication::processEvents();
  EXPECT_FALSE(group->IsExpanded());
  EXPECT_TRUE(child->GetValueRect().isEmpty());
  // The tree's own expander works the same way.
  g.grid.setCurrentItem(group->Item());
  // The Right key expands the tree's current item, which is why the group is made current first.
  QTest::keyClick(&g.grid, Qt::Key_Right);
  EXPECT_TRUE(group->IsExpanded());
  EXPECT_FALSE(child->GetValueRect().isEmpty());
  // A value row takes no sub-items.
  EXPECT_FALSE(child->AddSubItem(new PropertyGridProperty(QStringLiteral("x"), QVariant(1))));
}

// EditItem is asked after the click, so for the enabled row it must answer true although that row
// is already being edited, and for the disabled one false.
TEST(PropertyGridCtrl, ClickOnValueCellEditsOnlyEnabledRows) {
  for (bool enabled : {true, false}) {
    ShownGrid g;
    auto* p = g.Add(new PropertyGridProperty(QStringLiteral("Name"), QVariant(QStringLiteral("abc"))));
    p->Enable(enabled);
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, p->GetValueRect().center());
    EXPECT_EQ(p->IsInPlaceEditing(), enabled) << enabled;
    EXPECT_EQ(p->InPlaceEdit() != nullptr, enabled) << enabled;
    EXPECT_EQ(g.grid.EditItem(p), enabled) << enabled;
  }
}

TEST(PropertyGridCtrl, ClickOnNameCellDoesNotEdit) {
  ShownGrid g;
  auto* p = g.Add(new PropertyGridProperty(QStringLiteral("Name"), QVariant(QStringLiteral("abc"))));
  // An x of 10 falls in the name column; only the height is taken from the row. The click still
  // selects the row.
  QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, QPoint(10, p->GetRect().center().y()));
  EXPECT_FALSE(p->IsInPlaceEditing());
  EXPECT_EQ(g.grid.GetCurSel(), p);
}

TEST(PropertyGridCtrl, SetValueDoesNotRepaintUntilTheCallerUpdates) {
  ShownGrid g;
  auto* p = g.Add(new PropertyGridProperty(QStringLiteral("Count"), QVariant(1)));
  PaintCounter counter(g.grid.viewport());
  // Paints left over from showing the grid and adding the row are delivered now, then the count
  // restarts at zero. Otherwise they would be counted against SetValue.
  QApplication::processEvents();
  counter.paints = 0;
  p->SetValue(QVariant(42));
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  EXPECT_EQ(p->GetValue().toInt(), 42);
  g.grid.viewport()->update();
  QApplication::processEvents();
  // At least one, not exactly one: the number of paint events that follow an update is up to Qt
  // and the platform.
  EXPECT_GE(counter.paints, 1);
}

TEST(PropertyGridCtrl, ValueCellsReadToAssistiveTechnologyAsTheyShow) {
  ShownGrid g;
  auto* count = g.Add(new PropertyGridProperty(QStringLiteral("Count"), QVariant(1)));
  auto* name = g.Add(new PropertyGridProperty(QStringLiteral("Name"), QVariant(QStringLiteral("L1"))));
  const auto spoken = [](PropertyGridProperty* p) { return p->Item()->data(1, Qt::AccessibleTextRole).toString(); };
  EXPECT_EQ(spoken(count), QStringLiteral("1"));  // from the start, before any edit
  EXPECT_EQ(spoken(name), QStringLiteral("L1"));
  count->SetValue(QVariant(42));
  EXPECT_EQ(spoken(count), count->FormatProperty());
  EXPECT_EQ(spoken(count), QStringLiteral("42"));
  count->SetValue(QVariant(QStringLiteral("no")));  // refused: the text stays the value's
  EXPECT_EQ(spoken(count), QStringLiteral("42"));
}

// These properties never join a grid, so SetValue has to work without one. An integer row holding
// 1 takes 2 but stays at 1 when offered the text "2".
TEST(PropertyGridCtrl, SetValueOfAnotherTypeIsIgnored) {
  struct Case {
    QVariant initial, next;
    bool taken;
  };
  const Case cases[] = {
      {QVariant(1), QVariant(2), true},
      {QVariant(1), QVariant(QStringLiteral("2")), false},
      {QVariant(1), QVariant(2.0), false},
      {QVariant(true), QVariant(1), false},
      {QVariant(QStringLiteral("a")), QVariant(QStringLiteral("b")), true},
      {QVariant(), QVariant(7), true},  // no type yet: the first value sets it
  };
  for (const Case& c : cases) {
    PropertyGridProperty p(QStringLiteral("p"), c.initial);
    p.SetValue(c.next);
    EXPECT_EQ(p.GetValue(), c.taken ? c.next : c.initial) << c.initial.toString().toStdString() << " <- "
                                                          << c.next.toString().toStdString();
  }
}

TEST(PropertyGridCtrl, ChangedSignalOncePerCommittedEdit) {
  struct Case {
    const char* what;
    QVariant initial;
    const char* typed;
    Qt::Key ending;
    int changes;
    QVariant result;
  };
  // In the fifth row the "x" is rejected as it is typed, so "1x2" leaves 12 in the editor and one
  // change is reported. Typing the same "ab" again ends the edit with no change to report.
  const Case cases[] = {
      {"text, Enter", QVariant(QStringLiteral("ab")), "xyz", Qt::Key_Return, 1, QVariant(QStringLiteral("xyz"))},
      {"text, Escape", QVariant(QStringLiteral("ab")), "xyz", Qt::Key_Escape, 0, QVariant(QStringLiteral("ab"))},
      {"text unchanged", QVariant(QStringLiteral("ab")), "ab", Qt::Key_Return, 0, QVariant(QStringLiteral("ab"))},
      {"integer", QVariant(5), "17", Qt::Key_Return, 1, QVariant(17)},
      {"integer refuses letters", QVariant(5), "1x2", Qt::Key_Return, 1, QVariant(12)},
      {"double", QVariant(1.5), "2.25", Qt::Key_Return, 1, QVariant(2.25)},
  };
  for (const Case& c : cases) {
    ShownGrid g;
    auto* p = g.Add(new PropertyGridProperty(QStringLiteral("p"), c.initial));
    ASSERT_TRUE(g.grid.EditItem(p)) << c.what;
    QLineEdit* line = LineEditOf(p);
    ASSERT_NE(line, nullptr) << c.what;
    // Selecting everything makes the typed text replace the old one; without it, typing 17 over 5
    // would mix both numbers.
    line->selectAll();
    QTest::keyClicks(line, QString::fromLatin1(c.typed));
    Press(line, c.ending);
    // Losing the focus afterwards must not report the edit again.
    QApplication::processEvents();
    // Moving the focus is a second possible end for the edit that the key has already closed, so
    // the count below must stay the same.
    g.grid.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(g.Changes(), c.changes) << c.what;
    EXPECT_EQ(p->GetValue(), c.result) << c.what;
    EXPECT_FALSE(p->IsInPlaceEditing()) << c.what;
  }
}

// Out-of-range entries end at the nearest bound and are not dropped: with bounds -5 and 100,
// typing 500 gives 100, -7 gives -5, and 42 is kept.
TEST(PropertyGridCtrl, SpinEditorKeepsTheValueWithinBounds) {
  struct Case {
    const char* typed;
    int result;
  };
  for (const Case& c : {Case{"500", 100}, Case{"-7", -5}, Case{"42", 42}}) {
    ShownGrid g;
    auto* p = g.Add(new PropertyGridProperty(QStringLiteral("Width"), QVariant(10)));
    p->EnableSpinControl(true, 100, -5);  // bounds in either order
    ASSERT_TRUE(g.grid.EditItem(p));
    auto* spin = qobject_cast<QSpinBox*>(p->InPlaceEdit());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), -5);
    EXPECT_EQ(spin->maximum(), 100);
    LineEditOf(p)->selectAll();
    QTest::keyClicks(LineEditOf(p), QString::fromLatin1(c.typed));
    Press(LineEditOf(p), Qt::Key_Return);
    EXPECT_EQ(p->GetValue(), QVariant(c.result)) << c.typed;
  }
}

TEST(PropertyGridCtrl, BooleanRowsChooseBetweenTheOwnersTexts) {
  ShownGrid g;
  g.grid.SetBooleanLabels(QStringLiteral("Yes"), QStringLiteral("No"));
  auto* p = g.Add(new PropertyGridProperty(QStringLiteral("Visible"), QVariant(true)));
  EXPECT_EQ(p->FormatProperty(), QStringLiteral("Yes"));
  ASSERT_TRUE(g.grid.EditItem(p));
  QComboBox* combo = p->InPlaceCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), QStringLiteral("No"));
  EXPECT_EQ(combo->currentIndex(), 0);
  combo->setCurrentIndex(1);
  // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so the
  // signal is raised by hand. Index 1 is the false text, which turns the value from true to false
  // and closes the editor.
  emit combo->activated(1);
  EXPECT_EQ(p->GetValue(), QVariant(false));
  EXPECT_EQ(g.Changes(), 1);
  EXPECT_FALSE(p->IsInPlaceEditing());
}

TEST(PropertyGridCtrl, DateTimeRowsEditWithADateTimeEditor) {
  ShownGrid g;
  const QDateTime start(QDate(2024, 5, 30), QTime(12, 0));
  auto* p = g.Add(new PropertyGridProperty(QStringLiteral("Taken"), QVariant(start)));
  ASSERT_TRUE(g.grid.EditItem(p));
  auto* edit = qobject_cast<QDateTimeEdit*>(p->InPlaceEdit());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->dateTime(), start);
  edit->setDateTime(start.addDays(1));
  // Commits without any key press: the editor's content, 31 May 2024 at noon, is taken into the
  // value and counts as one change.
  g.grid.EndEditItem(true);
  EXPECT_EQ(p->GetValue().toDateTime(), start.addDays(1));
  EXPECT_EQ(g.Changes(), 1);
}

// The listener runs inside the signal and deletes the very row that reported the change, so the
// grid must not touch that row after telling. From then on `p` dangles, and the checks ask only
// the grid.
TEST(PropertyGridCtrl, ListenerMayRebuildTheGridWhenTold) {
  ShownGrid g;
  auto* p = g.Add(new PropertyGridProperty(QStringLiteral("p"), QVariant(QStringLiteral("a"))));
  QObject::connect(&g.grid, &PropertyGridCtrl::propertyChanged, &g.grid, [&g] { g.grid.RemoveAll(); });
  ASSERT_TRUE(g.grid.EditItem(p));
  LineEditOf(p)->setText(QStringLiteral("b"));
  Press(LineEditOf(p), Qt::Key_Return);
  EXPECT_EQ(g.grid.GetPropertyCount(), 0);
  EXPECT_EQ(g.Changes(), 1);
}

TEST(PropertyGridCtrl, FindsPropertiesByDataWordAtAnyDepth) {
  ShownGrid g;
  auto* group = new PropertyGridProperty(QStringLiteral("G"), 1);
  // The sub-item's value is 1 while its data word is 0x40000002, so looking up 1 must give the
  // group: the search compares data words and ignores values.
  auto* deep = new PropertyGridProperty(QStringLiteral("a"), QVariant(1), 0x40000002);
  group->AddSubItem(deep);
  g.Add(group);
  EXPECT_EQ(g.grid.FindItemByData(0x40000002), deep);
  EXPECT_EQ(g.grid.FindItemByData(1), group);
  EXPECT_EQ(g.grid.FindItemByData(99), nullptr);
}

TEST(PropertyGridColorProperty, DrawsItsColourAndTakesAChosenOne) {
  ShownGrid g;
  auto* p = static_cast<PropertyGridColorProperty*>(
      g.Add(new PropertyGridColorProperty(QStringLiteral("Colour"), RGB(0x12, 0xAB, 0xCD))));
  // Taken before the edit starts, so no in-place control covers the swatch when its centre pixel
  // is read.
  const QImage picture = GridPicture(g.grid);
  const QRect swatch = PropertyGridColorProperty::SwatchRect(p->GetValueRect());
  EXPECT_EQ(QColor(picture.pixel(swatch.center())), QColor(0x12, 0xAB, 0xCD));
  EXPECT_EQ(p->FormatProperty(), QStringLiteral("#12abcd"));
  ASSERT_TRUE(g.grid.EditItem(p));
  EXPECT_NE(p->InPlaceButton(), nullptr);
  p->TakeChosenColor(RGB(1, 2, 3));
  // The first call stores the colour and reports it; this one finds it already there, which keeps
  // the count at one.
  p->TakeChosenColor(RGB(1, 2, 3));  // the same colour again changes nothing
  EXPECT_EQ(p->GetColor(), RGB(1, 2, 3));
  EXPECT_EQ(g.Changes(), 1);
}

}  // namespace
