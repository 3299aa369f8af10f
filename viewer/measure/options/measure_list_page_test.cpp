/*
 * Drives the measurement list's options page, and the dialogs it opens, through their slots as a
 * user would, with dialogs and file choosers replaced by lambdas. A page edits a working layout of
 * its own, so most tests compare that copy with the live state before and after an apply, an
 * import or an editor's OK. Rebuild calls to the panes, profile writes and message texts are
 * recorded by the fixtures and checked for what was done and what was left alone. The second
 * fixture adds real containers, layers and mouse tools, because deleting a type or a column has to
 * reach those too.
 */
#include "measure_list_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "def_option_sheet.h"
#include "layer.h"
#include "measure_type_dialogs.h"
#include "mouse_tools.h"
#include "object_page.h"
#include "options_test_support.h"
#include "property_grid_ctrl.h"
#include "shape_tools.h"
#include "testing/measure_fixture.h"
#include "profile_store.h"
#include "settings_test_support.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using options_test::RecordingPanes;

// Holds a complete state without any real panes: files go to a temporary folder, profile values to
// memory, and pane calls and messages are recorded. Each test gets a new fixture, so a file found
// in the folder was written by that test's own page.
class MeasureListPageTest : public ::testing::Test {
 protected:
  MeasureListPageTest() {
    state_.files.place = {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    // The titles are resolved before a page exists, because the tests compare the texts in the
    // page's list with the titles of this live layout.
    ResetMeasureListLayout(state_.layout, 96);
    ResolveMeasureListTitles(state_.layout, state_.presets.CustomColumnList);
    state_.store = &store_;
    state_.store_open = true;
    options_test::RecordInto(state_, panes_, events_);
  }
  // Replaces the custom column list with n columns, guids "c0", "c1" and so on. With n = 3 the
  // titles are Custom 0 to Custom 2. The last field starts as false, so a later true can only come
  // from the page.
  void AddCustomColumns(int n) {
    state_.presets.CustomColumnList.emplace();
    for (int i = 0; i < n; ++i)
      state_.presets.CustomColumnList->push_back({"c" + std::to_string(i), QStringLiteral("Custom %1").arg(i), false});
  }
  // Collects the checked rows from top to bottom, so the result is ascending and can be compared
  // directly with an expected list.
  static std::vector<int> CheckedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int r = 0; r < list->count(); ++r) {
      if (list->item(r)->checkState() == Qt::Checked) rows.push_back(r);
    }
    return rows;
  }

  QTemporaryDir dir_;
  MemoryProfileStore store_;
  MeasurementState state_;
  RecordingPanes panes_;
  std::vector<int> events_;
  RecordingMessageSink sink_;
};

TEST_F(MeasureListPageTest, TheIndexAndNameColumnsNeverMoveAndDownExchangesWithTheNext) {
  CMeasureListPage page(state_);
  const int count = page.Columns()->count();
  ASSERT_EQ(count, kBuiltInColumnCount);
  // Rows 0 and 1 are pinned: neither button is offered for them, in either direction.
  for (const int row : {0, 1}) {
    page.Columns()->setCurrentRow(row);
    EXPECT_FALSE(page.UpButton()->isEnabled());
    EXPECT_FALSE(page.DownButton()->isEnabled());
  }
  page.Columns()->setCurrentRow(2);
  // Row 2 may move, but not up, since that would push the pinned row 1 down. OnUp is also called
  // directly, as the slot has to refuse the move itself and not rely on the disabled button.
  EXPECT_FALSE(page.UpButton()->isEnabled());
  page.OnUp();
  EXPECT_EQ(page.WorkingLayout().ids[2], ColumnKey::BuiltIn(2));
  ASSERT_TRUE(page.DownButton()->isEnabled());
  // The fourth column hidden and wider: its check mark and width travel with it.
  page.Columns()->item(3)->setCheckState(Qt::Unchecked);
  page.OnDown();
  // Slots 2 and 3 have changed places: built-in 3 now sits in slot 2 with its visible flag 0, and
  // built-in 2 in slot 3 with its flag 1.
  const MeasureListLayout& l = page.WorkingLayout();
  EXPECT_EQ(l.ids[2], ColumnKey::BuiltIn(3));
  EXPECT_EQ(l.ids[3], ColumnKey::BuiltIn(2));
  EXPECT_EQ(l.visible[2], 0u);
  EXPECT_EQ(l.visible[3], 1u);
  // The selection follows the moved column from row 2 to row 3, so pressing Down again would move
  // the same column further.
  EXPECT_EQ(page.Columns()->currentRow(), 3);
  // The live layout still has the old order, so its title 3 is the text now expected in row 2.
  EXPECT_EQ(page.Columns()->item(2)->text(), state_.layout.titles[3]);
  // The last column cannot go down.
  page.Columns()->setCurrentRow(count - 1);
  EXPECT_FALSE(page.DownButton()->isEnabled());
  EXPECT_TRUE(page.UpButton()->isEnabled());
  // Nothing reached the live layout.
  EXPECT_EQ(state_.layout.ids[2], ColumnKey::BuiltIn(2));
}

TEST_F(MeasureListPageTest, DefaultWithThreeCustomColumnsListsThemShownAfterTheBuiltInOnes) {
  AddCustomColumns(3);
  CMeasureListPage page(state_);
  // Moves a column first, so that Default has an order to put back; slot 5 is checked for this
  // below.
  page.Columns()->setCurrentRow(5);
  page.OnDown();
  page.OnDefault();
  // 27 built-in columns and the 3 custom ones.
  ASSERT_EQ(page.Columns()->count(), 30);
  std::vector<int> expected;
  // The default shows built-in columns 0 to 12 and leaves 13 to 26 unchecked. The custom ones
  // follow in rows 27 to 29 and are all checked, so row 28 is Custom 1.
  for (int r = 0; r <= 12; ++r) expected.push_back(r);
  for (int r = 27; r < 30; ++r) expected.push_back(r);
  EXPECT_EQ(CheckedRows(page.Columns()), expected);
  EXPECT_EQ(page.Columns()->item(28)->text(), QStringLiteral("Custom 1"));
  EXPECT_EQ(page.WorkingLayout().ids[5], ColumnKey::BuiltIn(5));
  // The shown flag is read from the live column list although OnApply has not run: Default sets it
  // there and not in the working layout.
  EXPECT_TRUE((*state_.presets.CustomColumnList)[2].shown);
}

TEST_F(MeasureListPageTest, ApplyStoresTheStatisticOptionsAtOnceAndRebuildsOnlyWhatChanged) {
  // The options and the statistic rows have to agree from the start. Otherwise the first apply
  // would find a difference and rebuild, and the check for no calls would fail.
  state_.defaults.statistics = {1, 1, 0, 0, 0, 0};
  SyncStatisticRows(state_.presets.CustomRowList, {true, true, false, false, false, false});
  {
    // Applying an untouched page must succeed without a single pane call.
    CMeasureListPage page(state_);
    ASSERT_TRUE(page.OnApply());
    EXPECT_TRUE(panes_.calls.empty());
  }
  CMeasureListPage page(state_);
  page.StatisticBox(1)->setChecked(false);
  ASSERT_TRUE(page.OnApply());
  // Only the option that changed is written. StaMean is stored as 0, while StaCount still gives
  // the fallback -1, which means the key was never set.
  EXPECT_EQ(store_.GetProfileInt(kMeasureSection, "StaMean", -1), 0);
  EXPECT_EQ(store_.GetProfileInt(kMeasureSection, "StaCount", -1), -1);
  ASSERT_TRUE(state_.presets.CustomRowList);
  // The mean row has left the live list, so the row of statistic 0 is the only one remaining.
  ASSERT_EQ(state_.presets.CustomRowList->size(), 1u);
  EXPECT_EQ(state_.presets.CustomRowList->front().guid, kStatisticRows[0].guid);
  // Statistics affect rows and the selected part, so the columns are not created again.
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"rows", "selected"}));

  // The same page is applied a second time. "selected" is missing from the calls now, because the
  // statistics were stored by the first apply and no longer count as changed.
  panes_.calls.clear();
  page.Columns()->item(4)->setCheckState(Qt::Unchecked);
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(state_.layout.visible[4], 0u);
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"columns", "rows"}));
}

TEST_F(MeasureListPageTest, ExportAndImportReportWhatFailedAndAnImportShowsTheNewLayout) {
  CMeasureListPage page(state_);
  const QString table = dir_.filePath(QStringLiteral("t.jmt"));
  // Takes the place of the file chooser. The path is captured by reference, so `table` has to
  // outlive the calls of OnExport.
  page.choose_export_path = [&](QWidget*) { return table; };
  // The column is hidden in the page only and never applied. The import below finds it hidden,
  // which shows that the export takes the working layout and not the live one.
  page.Columns()->item(6)->setCheckState(Qt::Unchecked);
  page.OnExport();
  EXPECT_TRUE(sink_.texts.isEmpty());

  // Over another arrangement, the import brings the exported one back at once.
  page.Columns()->item(6)->setCheckState(Qt::Checked);
  page.choose_import_path = [&](QWidget*) { return table; };
  page.OnImport();
  EXPECT_TRUE(sink_.texts.isEmpty()) << sink_.texts.join(QLatin1Char('|')).toStdString();
  // An import needs no OnApply: the live layout and the page's list both show the table's
  // arrangement as soon as OnImport returns.
  EXPECT_EQ(state_.layout.visible[6], 0u);
  EXPECT_EQ(page.Columns()->item(6)->checkState(), Qt::Unchecked);

  // These 11 bytes are shorter than the GUID a table starts with, so the file is refused by its
  // kind before any JSON is looked at.
  settings_test::WriteAll(table, "not a table");
  page.OnImport();
  ASSERT_EQ(sink_.texts.size(), 1);
  EXPECT_TRUE(sink_.texts[0].contains(table));
  EXPECT_TRUE(sink_.texts[0].contains(QLatin1String("not a measure table file")));
  EXPECT_EQ(sink_.icons.back(), MessageIcon::Error);

  // The parent folder does not exist, so the export cannot create its file. It adds exactly one
  // message, which names the path.
  const QString nowhere = dir_.filePath(QStringLiteral("no/such/folder.jmt"));
  page.choose_export_path = [&](QWidget*) { return nowhere; };
  page.OnExport();
  ASSERT_EQ(sink_.texts.size(), 2);
  EXPECT_TRUE(sink_.texts[1].contains(nowhere));
  // A cancelled chooser does nothing.
  page.choose_import_path = [](QWidget*) { return QString(); };
  page.OnImport();
  // An empty path stands for a cancelled chooser: the message count stays at 2.
  EXPECT_EQ(sink_.texts.size(), 2);
}

TEST_F(MeasureListPageTest, ARemovedCustomRowTakesItsCalculationsAlong) {
  state_.defaults.statistics = {1, 0, 0, 0, 0, 0};
  state_.presets.CustomRowList = std::vector<CustomRowType>{{"row1", QStringLiteral("A")}, {"row2", QStringLiteral("B")}};
  // The live list now holds the row of statistic 0 beside row1 and row2. The dialog must be
  // offered the two custom rows only, which `offered` checks.
  SyncStatisticRows(state_.presets.CustomRowList, {true, false, false, false, false, false});
  CustomCalculation on_row1, on_row2, on_type;
  on_row1.guid = "c1", on_row1.customRow = "row1", on_row1.code = "return 1", on_row1.column = 9;
  // Copies of the first calculation that differ in their target. c2 belongs to row2, while c3 has
  // no custom row and hangs on an object type, so removing row1 must not touch either.
  on_row2 = on_row1, on_row2.guid = "c2", on_row2.customRow = "row2";
  on_type = on_row1, on_type.guid = "c3", on_type.customRow.clear(), on_type.objectType = 2;
  state_.presets.CustomCalculationList = std::vector<CustomCalculation>{on_row1, on_row2, on_type};
  const QString jlu = state_.files.PathOf("jlu"), jro = state_.files.PathOf("jro");

  CMeasureListPage page(state_);
  size_t offered = 0;
  // The same rows back (the dialog puts the statistic rows in front): nothing
  // changes, nothing is written.
  page.run_row_dialog = [&](const CustomRowList& rows, const StatisticOptions& options, QWidget*) {
    // Counted before the statistic rows are added to the copy, since it is the input of the dialog
    // that matters.
    offered = rows->size();
    std::vector<CustomRowType> same = *rows;
    AddStatisticRows(same, options);
    return std::optional<CustomRowList>(same);
  };
  page.OnCustomRow();
  EXPECT_EQ(offered, 2u);
  // The page compares the returned list with the one it has. An equal list must not even write a
  // file, so the calculations file is still absent.
  EXPECT_FALSE(QFile::exists(jlu));
  EXPECT_TRUE(panes_.calls.empty());

  page.run_row_dialog = [](const CustomRowList&, const StatisticOptions& options, QWidget*) {
    // Leaves out row1, as if the user had deleted it and pressed OK.
    std::vector<CustomRowType> rows{{"row2", QStringLiteral("B")}};
    AddStatisticRows(rows, options);
    return std::optional<CustomRowList>(rows);
  };
  page.OnCustomRow();
  ASSERT_TRUE(state_.presets.CustomCalculationList);
  std::vector<std::string> left;
  for (const CustomCalculation& c : *state_.presets.CustomCalculationList) left.push_back(c.guid);
  // Only c1 depended on row1. The order of the remaining calculations is kept.
  EXPECT_EQ(left, (std::vector<std::string>{"c2", "c3"}));
  // Both files are written: the calculations because one was dropped, and the rows because row1 is
  // gone.
  EXPECT_TRUE(QFile::exists(jlu));
  EXPECT_NE(settings_test::ReadAll(jro).find("row2"), std::string::npos);
  EXPECT_EQ(settings_test::ReadAll(jro).find("row1"), std::string::npos);
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"rows", "selected"}));
}

// Records the columns-changed events a widget receives.
class ChangeCounter final : public QWidget {
 public:
  using QWidget::QWidget;
  int changes = 0;

 protected:
  // Counts first and then passes the event on, so the widget still handles it as a plain QWidget
  // would.
  bool event(QEvent* e) override {
    if (e->type() == SheetColumnsChangedEvent()) ++changes;
    return QWidget::event(e);
  }
};

TEST_F(MeasureListPageTest, TheSheetHearsOfChangedCalculationsOnlyAfterTheManagersOk) {
  QWidget sheet;
  // Both widgets are children of the sheet, which deletes them. The page has to reach its sibling
  // through this common parent, as it is given no pointer to it.
  auto* page = new CMeasureListPage(state_, &sheet);
  auto* other = new ChangeCounter(&sheet);
  bool ok = false;
  // `ok` is captured by reference, so the one lambda plays Cancel on the first call and OK on the
  // second.
  page->run_calculation_manager = [&](QWidget*) { return ok; };
  page->OnCustomCalculation();
  EXPECT_EQ(other->changes, 0);
  ok = true;
  page->OnCustomCalculation();
  EXPECT_EQ(other->changes, 1);
}


// The editors of custom objects and columns, over real containers and tools.
class CustomEditorTest : public ::testing::Test {
 protected:
  // tools_ is built on m_.services, so m_ has to stay declared before tools_: members are
  // constructed in the order of their declaration and destroyed in reverse.
  CustomEditorTest() : tools_(m_.services) {
    m_.state.files.place = {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    // A page receives nothing but the state, so it can reach the layers of all containers only
    // through this pointer.
    m_.state.containers = &m_.services;
    ResolveMeasureListTitles(m_.state.layout, m_.state.presets.CustomColumnList);
    options_test::RecordInto(m_.state, panes_, events_);
  }
  // The guid doubles as the name, which keeps list entries and keys easy to match.
  static UserMeasureType Type(const std::string& guid) { return {guid, QString::fromStdString(guid), {1, 1}, {}, true}; }
  static CCombination Combination(const std::string& key) {
    CCombination c;
    c.typeKey = key;
    return c;
  }
  // Replaces the column list. Columns({"a"}) gives one column with guid "a" and title "Col a".
  void Columns(std::initializer_list<const char*> guids) {
    m_.state.presets.CustomColumnList.emplace();
    for (const char* g : guids) m_.state.presets.CustomColumnList->push_back({g, QStringLiteral("Col %1").arg(g), false});
  }

  QTemporaryDir dir_;
  RecordingPanes panes_;
  std::vector<int> events_;
  RecordingMessageSink sink_;
  measure_test::MeasureFixture m_;
  MouseTools tools_;
};

TEST_F(CustomEditorTest, ADeletedUserTypeTakesItsCombinationsFromEveryContainerAndEndsItsTool) {
  m_.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{Type("u1"), Type("u2")};
  QWidget other_view;
  // A second container on the same services, with a layer of its own. Together with the extra
  // layer in the first one, this shows that the clean-up goes beyond the current layer and view.
  CLayerContainer other(m_.services, &other_view);
  CLayer* second = other.AddLayer();
  CLayer* third = m_.container->AddLayer();
  for (CLayer* layer : {m_.layer, second, third})
    layer->combinations = {Combination("u1"), Combination("u2"), Combination({})};
  // Preset 0 is u1, the type about to be deleted, so the tool is running on it when the dialog
  // closes.
  tools_.SetCurrentToolType(kMeasureObjectToolType);
  ASSERT_TRUE(tools_.StartPreset(0));
  CMeasureListPage page(m_.state);
  page.run_type_dialog = [this](QWidget*) {
    // Runs the real dialog without showing it. OnInitDialog is called by hand so that the list is
    // filled before its first item is selected, and OnDelete works on that selection.
    CMeatypeDlg dlg(m_.state);
    dlg.OnInitDialog();
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
    dlg.OnDelete();
    dlg.accept();
    return true;
  };
  page.OnCustomObject();
  for (CLayer* layer : {m_.layer, second, third}) {
    // Of u1, u2 and the combination without a key, only u1 is gone. An empty key must not be
    // mistaken for a deleted type.
    ASSERT_EQ(layer->combinations.size(), 2u);
    EXPECT_EQ(layer->combinations[0].typeKey, "u2");
    EXPECT_FALSE(layer->combinations[1].HasKey());
  }
  // The tool cannot go on without its type: it stops running and the current tool becomes 1.
  EXPECT_EQ(m_.services.tools.currentTool, 1);
  EXPECT_FALSE(tools_.MeasureObjectTool()->Running());
  EXPECT_EQ(panes_.calls.back(), "selected");
}

TEST_F(CustomEditorTest, AUserTypeToolWhoseTypeRemainsKeepsIt) {
  m_.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{Type("u1"), Type("u2")};
  tools_.SetCurrentToolType(kMeasureObjectToolType);
  // Preset 1 is u2. Erasing u1 below moves u2 to index 0, so a tool tracked by its index would now
  // point past the end; the check on the key shows that it is tracked by guid.
  ASSERT_TRUE(tools_.StartPreset(1));
  CMeasureListPage page(m_.state);
  page.run_type_dialog = [this](QWidget*) {
    m_.state.presets.UserMeasureTypeList->erase(m_.state.presets.UserMeasureTypeList->begin());
    return true;
  };
  page.OnCustomObject();
  EXPECT_EQ(m_.services.tools.currentTool, kMeasureObjectToolType);
  EXPECT_EQ(tools_.MeasureObjectTool()->PresetKey(), "u2");
  // Cancel in the dialog changes nothing.
  page.run_type_dialog = [](QWidget*) { return false; };
  panes_.calls.clear();
  page.OnCustomObject();
  EXPECT_TRUE(panes_.calls.empty());
}

TEST_F(CustomEditorTest, ARemovedColumnLeavesBothLayoutsWithTheLaterSlotsMovedUpAndANewOneTakesTheFirstEmptySlot) {
  Columns({"a", "b", "c"});
  for (size_t i = 0; i < 3; ++i) {
    // The custom columns take slots 27, 28 and 29 with widths 50, 51 and 52. The distinct widths
    // show later whether a column kept its own width when it moved up.
    const size_t slot = size_t(kBuiltInColumnCount) + i;
    m_.state.layout.ids[slot] = ColumnKey::Custom(std::string(1, char('a' + i)));
    m_.state.layout.titles[slot] = QStringLiteral("Col %1").arg(QChar(char16_t(u'a' + i)));
    m_.state.layout.widths[slot] = 50 + uint32_t(i);
    m_.state.layout.visible[slot] = 1;
  }
  m_.state.presets.CustomCalculationList = std::vector<CustomCalculation>{};
  CustomCalculation on_a, on_b;
  on_a.guid = "calc-a";
  on_a.customColumn = "a";
  on_a.objectType = 6;
  on_b.guid = "calc-b";
  on_b.customColumn = "b";
  on_b.objectType = 6;
  m_.state.presets.CustomCalculationList = std::vector<CustomCalculation>{on_a, on_b};
  // The whole sheet is built here, because the change also has to reach its object page.
  CDefOptionSheet sheet(m_.state, kMeasureListOptions);
  CMeasureListPage& page = *sheet.MeasureList();
  sheet.SetActivePage(kObjectOptions);
  // Expanded on purpose: the property is found collapsed at the end, which shows that the object
  // page took notice of the changed columns.
  sheet.Objects()->Grid()->GetProperty(0)->Expand(true);
  page.run_column_dialog = [](const CustomColumnList& columns, QWidget*) -> std::optional<CustomColumnList> {
    // Edits a copy, as the dialog does: "a" goes and "d" is added at the end, leaving b, c, d.
    CustomColumnList edited = columns;
    edited->erase(edited->begin());  // "a" goes
    edited->push_back({"d", QStringLiteral("Col d"), false});
    return edited;
  };
  page.OnCustomColumn();
  const size_t first = size_t(kBuiltInColumnCount);
  // The removal applies to the live and the working layout alike. b moves from slot 28 to 27 and
  // brings its width 51 along, and c follows in slot 28.
  for (const MeasureListLayout* layout : {static_cast<const MeasureListLayout*>(&m_.state.layout), &page.WorkingLayout()}) {
    EXPECT_EQ(layout->ids[first], ColumnKey::Custom("b"));
    EXPECT_EQ(layout->widths[first], 51u);
    EXPECT_EQ(layout->ids[first + 1], ColumnKey::Custom("c"));
  }
  // The new column enters the working layout only, with width 96 and shown. The live slot stays
  // empty until the page is applied.
  EXPECT_TRUE(m_.state.layout.ids[first + 2].IsZero());
  EXPECT_EQ(page.WorkingLayout().ids[first + 2], ColumnKey::Custom("d"));
  EXPECT_EQ(page.WorkingLayout().widths[first + 2], 96u);
  EXPECT_EQ(page.WorkingLayout().visible[first + 2], 1u);
  EXPECT_EQ(page.Columns()->count(), kBuiltInColumnCount + 3);
  ASSERT_TRUE(m_.state.presets.CustomCalculationList);
  // calc-a was tied to the removed column and goes with it.
  ASSERT_EQ(m_.state.presets.CustomCalculationList->size(), 1u);
  EXPECT_EQ(m_.state.presets.CustomCalculationList->front().guid, "calc-b");
  EXPECT_TRUE(QFile::exists(m_.state.files.PathOf(kCustomColumnsFile.extension)));
  EXPECT_FALSE(sheet.Objects()->Grid()->GetProperty(0)->IsExpanded());
  // The widths are saved before the columns are created again, and the whole edit leads to one
  // rebuild.
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"widths", "columns", "rows"}));
}

TEST_F(CustomEditorTest, AColumnListWithTheSameColumnsChangesNothing) {
  Columns({"a"});
  CMeasureListPage page(m_.state);
  page.run_column_dialog = [](const CustomColumnList& columns, QWidget*) -> std::optional<CustomColumnList> {
    return columns;
  };
  page.OnCustomColumn();
  // OK with an equal list counts as no change, so nothing is rebuilt and no file is written.
  EXPECT_TRUE(panes_.calls.empty());
  EXPECT_FALSE(QFile::exists(m_.state.files.PathOf(kCustomColumnsFile.extension)));
}

}  // namespace
}  // namespace kestrix
