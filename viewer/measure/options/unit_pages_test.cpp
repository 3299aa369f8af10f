/*
 * These tests drive the two unit pages over a fixture state whose panes and event hook record what
 * they are told. A page copies or reads the state when it is made, so each test prepares the state
 * first and builds the page afterwards. Edits are then checked in the working copy, and OnApply is
 * checked by the live values, the pane calls and the events it leaves behind. The add-unit dialog
 * is replaced by a fixed answer where a test adds units.
 */
#include "unit_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "options_test_support.h"
#include "test_message_sink.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using options_test::RecordingPanes;

class UnitPageTest : public ::testing::Test {
 protected:
  // The state keeps a pointer to the panes and its hook a reference to the event list, so both are
  // members that live as long as the test.
  UnitPageTest() {
    FillBuiltInUnitTexts(state_.units);
    options_test::RecordInto(state_, panes_, events_);
  }
  // Adds user units named U10, U11, ... up to entry `last`.
  void AddUserUnits(int last) {
    // Starting right after the built-in entries keeps the used run unbroken. The entry's index is
    // also its ratio.
    for (int i = kBuiltInUnitCount; i <= last; ++i) {
      const QString n = QStringLiteral("U%1").arg(i);
      state_.units.table[size_t(i)] = {0, 1, double(i), n, n.toLower(), n.toLower()};
    }
  }
  // Selecting through the view sends selectionChanged, so the Delete button is updated as it is
  // for a user.
  void Select(CUnitPage& page, int row) { page.List()->selectRow(row); }
  // The add-unit dialog answers with `name` each time.
  void Answer(CUnitPage& page, const QString& name) {
    // The symbol is the name in lower case and the ratio is fixed at 2.5, so tests can check each
    // field of the stored entry.
    page.run_add_dialog = [name](const UnitTable&, QWidget*) { return AddedUnit{name, name.toLower(), 2.5}; };
  }

  MeasurementState state_;
  RecordingPanes panes_;
  std::vector<int> events_;
  RecordingMessageSink sink_;
};

TEST_F(UnitPageTest, AFullTableRefusesAddAndAfterOneDeleteTheLastEntryIsFilled) {
  // Fills every entry up to the last index, leaving none free for the first add.
  AddUserUnits(kUnitCount - 1);
  CUnitPage page(state_);
  Answer(page, QStringLiteral("Span"));
  page.OnAdd();
  EXPECT_EQ(sink_.texts, QStringList{xlate_qstring("ids_toomanyunit")});
  EXPECT_EQ(page.List()->model()->rowCount(), kUnitCount);

  Select(page, 15);
  ASSERT_TRUE(page.DeleteButton()->isEnabled());
  page.OnDelete();
  // Entry 16 moved down into the deleted place, and the one free entry is now at the end.
  EXPECT_EQ(page.WorkingTable()[15].name, QStringLiteral("U16"));
  EXPECT_EQ(page.List()->model()->rowCount(), kUnitCount - 1);
  page.OnAdd();
  // Still one message, the refusal from before, so the second add went through.
  EXPECT_EQ(sink_.texts.size(), 1);
  const UnitEntry& last = page.WorkingTable()[kUnitCount - 1];
  EXPECT_EQ(last.name, QStringLiteral("Span"));
  EXPECT_EQ(last.abbreviation, QStringLiteral("span"));
  EXPECT_EQ(last.key, QStringLiteral("span"));
  EXPECT_EQ(last.ratio, 2.5);
  EXPECT_EQ(last.kind, 0);
  EXPECT_EQ(last.inUse, 1);
  // Nothing reaches the live table before apply.
  EXPECT_EQ(state_.units.table[15].name, QStringLiteral("U15"));
}

TEST_F(UnitPageTest, DeletingMovesTheCurrentUnitWithItsEntry) {
  // Fills entries 10 to 14, so entry 14 is the last in use.
  AddUserUnits(14);
  struct Case {
    int current, deleted, current_after;
    const char* current_name;
  };
  // The cases cover deleting the current unit, one before it and one after it. In the second, 13
  // drops to 12 and still names U13; in the third, 11 stays. Nothing is applied, so each round
  // starts from the same full table.
  for (const Case& c : {Case{12, 12, 0, nullptr}, Case{13, 11, 12, "U13"}, Case{11, 13, 11, "U11"}}) {
    state_.units.CurrentUnit = c.current;
    CUnitPage page(state_);
    Select(page, c.deleted);
    page.OnDelete();
    EXPECT_EQ(page.WorkingCurrent(), c.current_after) << c.deleted;
    if (c.current_name) {
      EXPECT_EQ(page.WorkingTable()[size_t(c.current_after)].name, QLatin1String(c.current_name));
    }
    // Any single delete shortens the run by one: the free entry 15 moves into place 14.
    EXPECT_EQ(page.WorkingTable()[14].inUse, 0);
    // The list reset dropped the selection, so no row is left to delete.
    EXPECT_FALSE(page.DeleteButton()->isEnabled());
  }
}

TEST_F(UnitPageTest, BuiltInRowsNeverEnableDelete) {
  AddUserUnits(11);
  CUnitPage page(state_);
  for (int row = 0; row < kBuiltInUnitCount; ++row) {
    Select(page, row);
    EXPECT_FALSE(page.DeleteButton()->isEnabled()) << row;
    // Called directly, past the disabled button, to show that OnDelete makes its own check.
    page.OnDelete();
  }
  // Ten built-in entries plus U10 and U11, none lost to the refused deletes.
  EXPECT_EQ(page.List()->model()->rowCount(), 12);
  Select(page, 10);
  EXPECT_TRUE(page.DeleteButton()->isEnabled());
}

TEST_F(UnitPageTest, TheListShowsEachEntryAndTicksTheCurrentUnit) {
  AddUserUnits(10);
  state_.units.CurrentUnit = 3;
  CUnitPage page(state_);
  const QAbstractItemModel* m = page.List()->model();
  EXPECT_EQ(m->rowCount(), 11);
  // Entry 0 has no positive ratio, so the text replaces a number.
  EXPECT_EQ(m->index(0, 4).data().toString(), xlate_qstring("ids_na"));
  EXPECT_EQ(m->index(3, 4).data().toString(), QStringLiteral("1000"));
  EXPECT_EQ(m->index(3, 3).data().toString(), xlate_qstring("ids_sysunit"));
  EXPECT_EQ(m->index(10, 3).data().toString(), xlate_qstring("ids_userunit"));
  EXPECT_EQ(m->index(10, 2).data().toString(), QStringLiteral("u10"));
  EXPECT_EQ(m->index(3, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(m->index(2, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(page.List()->columnWidth(0), 120);
  EXPECT_EQ(page.List()->columnWidth(4), 80);
  // A click on a free row or the current one changes nothing.
  page.OnCurrentClicked(11);
  // Row 11 is the first free entry and row 3 is already current; both return before the index
  // changes.
  page.OnCurrentClicked(3);
  EXPECT_EQ(page.WorkingCurrent(), 3);
}

TEST_F(UnitPageTest, ApplyWritesAndRaisesOnlyWhenSomethingChanged) {
  AddUserUnits(10);
  {
    CUnitPage page(state_);
    // An untouched page still reports success, but makes no pane call and raises no event.
    EXPECT_TRUE(page.OnApply());
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(panes_.calls.empty());
  }
  panes_.property_pane_visible = true;
  CUnitPage page(state_);
  page.OnCurrentClicked(10);
  // The click changed only the working index; the live one waits for apply.
  EXPECT_EQ(state_.units.CurrentUnit, 0);
  EXPECT_TRUE(page.OnApply());
  EXPECT_EQ(state_.units.CurrentUnit, 10);
  EXPECT_EQ(events_, std::vector<int>{kUnitsChangedEvent});
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"redraw", "unit-values"}));
  // While a container loads, the table is taken but nothing is refreshed.
  events_.clear();
  state_.PaneSuspended = true;
  // Made after the first apply, so it starts with unit 10 current. Deleting that unit puts the
  // current index back to 0, and both results are stored although no event follows.
  CUnitPage suspended(state_);
  Select(suspended, 10);
  suspended.OnDelete();
  EXPECT_TRUE(suspended.OnApply());
  EXPECT_EQ(state_.units.table[10].inUse, 0);
  EXPECT_EQ(state_.units.CurrentUnit, 0);
  EXPECT_TRUE(events_.empty());
}

TEST_F(UnitPageTest, TheAnglePageRaisesOnlyTheEventOfTheValueThatChanged) {
  panes_.property_pane_visible = true;
  state_.units.AngleUnit = 1;
  struct Case {
    int unit;
    bool show_all;
    std::vector<int> events;
    std::vector<std::string> calls;
  };
  // The cases run in order on one state, each starting from what the last one applied. The third
  // keeps unit 2 and changes only the box; the fourth changes both, and the unit's calls and event
  // come before those of the box.
  const std::vector<Case> cases = {
      {1, false, {}, {}},
      {2, false, {kAngleUnitChangedEvent}, {"redraw", "unit-values"}},
      {2, true, {kShowAllAngleChangedEvent}, {"selection"}},
      {0, false, {kAngleUnitChangedEvent, kShowAllAngleChangedEvent}, {"redraw", "unit-values", "selection"}},
  };
  for (const Case& c : cases) {
    CAunitPage page(state_);
    events_.clear();
    panes_.calls.clear();
    page.UnitList()->setCurrentIndex(c.unit);
    // setChecked does not send clicked, so Modified stays quiet for the box, but OnApply reads the
    // widget and still sees the new value.
    page.ShowAllBox()->setChecked(c.show_all);
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(events_, c.events) << c.unit << c.show_all;
    EXPECT_EQ(panes_.calls, c.calls) << c.unit << c.show_all;
    EXPECT_EQ(state_.units.AngleUnit, c.unit);
    EXPECT_EQ(state_.defaults.ShowAllAngle, c.show_all ? 1u : 0u);
  }
}

TEST(AngleUnitItems, ANameEqualToItsSymbolIsShownOnce) {
  EXPECT_EQ(AngleUnitItemText(0), xlate_qstring("ids_angle0") + QStringLiteral(" (") + xlate_qstring("ids_anglesym0") +
                                      QStringLiteral(")"));
  // A small language file makes the name and symbol of unit 1 equal and keeps those of unit 2
  // apart, whatever the regular texts are.
  QTemporaryDir dir;
  QFile language(dir.filePath(QStringLiteral("en.json")));
  ASSERT_TRUE(language.open(QIODevice::WriteOnly));
  language.write(R"({"code": "en", "name": "English", "native": "English",
      "strings": {"ids_angle1": "deg", "ids_anglesym1": "deg", "ids_angle2": "Turn", "ids_anglesym2": "t"},
      "dialogs": {}, "menus": {}})");
  language.close();
  ASSERT_TRUE(xlate_init(dir.path().toLocal8Bit().constData(), "en"));
  // Both texts are taken while the temporary language is loaded. The regular one is restored
  // before the checks, so later tests in the process do not see the temporary strings.
  const QString once = AngleUnitItemText(1), joined = AngleUnitItemText(2);
  xlate_init(KX_XLATE_TEST_DIR, "en");
  EXPECT_EQ(once, QStringLiteral("deg"));
  EXPECT_EQ(joined, QStringLiteral("Turn (t)"));
}

}  // namespace
}  // namespace kestrix
