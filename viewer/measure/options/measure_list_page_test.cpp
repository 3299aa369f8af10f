#include "measure_list_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "options_test_support.h"
#include "profile_store.h"
#include "settings_test_support.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using options_test::RecordingPanes;

class MeasureListPageTest : public ::testing::Test {
 protected:
  MeasureListPageTest() {
    state_.files.place = {dir_.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
    QDir().mkpath(dir_.path() + QStringLiteral("/Halvane/Kestrix"));
    ResetMeasureListLayout(state_.layout, 96);
    ResolveMeasureListTitles(state_.layout, state_.presets.CustomColumnList);
    state_.store = &store_;
    state_.store_open = true;
    options_test::RecordInto(state_, panes_, events_);
  }
  void AddCustomColumns(int n) {
    state_.presets.CustomColumnList.emplace();
    for (int i = 0; i < n; ++i)
      state_.presets.CustomColumnList->push_back({"c" + std::to_string(i), QStringLiteral("Custom %1").arg(i), false});
  }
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
  for (const int row : {0, 1}) {
    page.Columns()->setCurrentRow(row);
    EXPECT_FALSE(page.UpButton()->isEnabled());
    EXPECT_FALSE(page.DownButton()->isEnabled());
  }
  page.Columns()->setCurrentRow(2);
  EXPECT_FALSE(page.UpButton()->isEnabled());
  page.OnUp();
  EXPECT_EQ(page.WorkingLayout().ids[2], ColumnKey::BuiltIn(2));
  ASSERT_TRUE(page.DownButton()->isEnabled());
  // The fourth column hidden and wider: its check mark and width travel with it.
  page.Columns()->item(3)->setCheckState(Qt::Unchecked);
  page.OnDown();
  const MeasureListLayout& l = page.WorkingLayout();
  EXPECT_EQ(l.ids[2], ColumnKey::BuiltIn(3));
  EXPECT_EQ(l.ids[3], ColumnKey::BuiltIn(2));
  EXPECT_EQ(l.visible[2], 0u);
  EXPECT_EQ(l.visible[3], 1u);
  EXPECT_EQ(page.Columns()->currentRow(), 3);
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
  page.Columns()->setCurrentRow(5);
  page.OnDown();
  page.OnDefault();
  ASSERT_EQ(page.Columns()->count(), 30);
  std::vector<int> expected;
  for (int r = 0; r <= 12; ++r) expected.push_back(r);
  for (int r = 27; r < 30; ++r) expected.push_back(r);
  EXPECT_EQ(CheckedRows(page.Columns()), expected);
  EXPECT_EQ(page.Columns()->item(28)->text(), QStringLiteral("Custom 1"));
  EXPECT_EQ(page.WorkingLayout().ids[5], ColumnKey::BuiltIn(5));
  EXPECT_TRUE((*state_.presets.CustomColumnList)[2].shown);
}

TEST_F(MeasureListPageTest, ApplyStoresTheStatisticOptionsAtOnceAndRebuildsOnlyWhatChanged) {
  state_.defaults.statistics = {1, 1, 0, 0, 0, 0};
  SyncStatisticRows(state_.presets.CustomRowList, {true, true, false, false, false, false});
  {
    CMeasureListPage page(state_);
    ASSERT_TRUE(page.OnApply());
    EXPECT_TRUE(panes_.calls.empty());
  }
  CMeasureListPage page(state_);
  page.StatisticBox(1)->setChecked(false);
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(store_.GetProfileInt(kMeasureSection, "StaMean", -1), 0);
  EXPECT_EQ(store_.GetProfileInt(kMeasureSection, "StaCount", -1), -1);
  ASSERT_TRUE(state_.presets.CustomRowList);
  ASSERT_EQ(state_.presets.CustomRowList->size(), 1u);
  EXPECT_EQ(state_.presets.CustomRowList->front().guid, kStatisticRows[0].guid);
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"rows", "selected"}));

  panes_.calls.clear();
  page.Columns()->item(4)->setCheckState(Qt::Unchecked);
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(state_.layout.visible[4], 0u);
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"columns", "rows"}));
}

TEST_F(MeasureListPageTest, ExportAndImportReportWhatFailedAndAnImportShowsTheNewLayout) {
  CMeasureListPage page(state_);
  const QString table = dir_.filePath(QStringLiteral("t.jmt"));
  page.choose_export_path = [&](QWidget*) { return table; };
  page.Columns()->item(6)->setCheckState(Qt::Unchecked);
  page.OnExport();
  EXPECT_TRUE(sink_.texts.isEmpty());

  // Over another arrangement, the import brings the exported one back at once.
  page.Columns()->item(6)->setCheckState(Qt::Checked);
  page.choose_import_path = [&](QWidget*) { return table; };
  page.OnImport();
  EXPECT_TRUE(sink_.texts.isEmpty()) << sink_.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(state_.layout.visible[6], 0u);
  EXPECT_EQ(page.Columns()->item(6)->checkState(), Qt::Unchecked);

  settings_test::WriteAll(table, "not a table");
  page.OnImport();
  ASSERT_EQ(sink_.texts.size(), 1);
  EXPECT_TRUE(sink_.texts[0].contains(table));
  EXPECT_TRUE(sink_.texts[0].contains(QLatin1String("not a measure table file")));
  EXPECT_EQ(sink_.icons.back(), MessageIcon::Error);

  const QString nowhere = dir_.filePath(QStringLiteral("no/such/folder.jmt"));
  page.choose_export_path = [&](QWidget*) { return nowhere; };
  page.OnExport();
  ASSERT_EQ(sink_.texts.size(), 2);
  EXPECT_TRUE(sink_.texts[1].contains(nowhere));
  // A cancelled chooser does nothing.
  page.choose_import_path = [](QWidget*) { return QString(); };
  page.OnImport();
  EXPECT_EQ(sink_.texts.size(), 2);
}

TEST_F(MeasureListPageTest, ARemovedCustomRowTakesItsCalculationsAlong) {
  state_.defaults.statistics = {1, 0, 0, 0, 0, 0};
  state_.presets.CustomRowList = std::vector<CustomRowType>{{"row1", QStringLiteral("A")}, {"row2", QStringLiteral("B")}};
  SyncStatisticRows(state_.presets.CustomRowList, {true, false, false, false, false, false});
  CustomCalculation on_row1, on_row2, on_type;
  on_row1.guid = "c1", on_row1.customRow = "row1", on_row1.code = "return 1", on_row1.column = 9;
  on_row2 = on_row1, on_row2.guid = "c2", on_row2.customRow = "row2";
  on_type = on_row1, on_type.guid = "c3", on_type.customRow.clear(), on_type.objectType = 2;
  state_.presets.CustomCalculationList = std::vector<CustomCalculation>{on_row1, on_row2, on_type};
  const QString jlu = state_.files.PathOf("jlu"), jro = state_.files.PathOf("jro");

  CMeasureListPage page(state_);
  size_t offered = 0;
  // The same rows back (the dialog puts the statistic rows in front): nothing
  // changes, nothing is written.
  page.run_row_dialog = [&](const CustomRowList& rows, const StatisticOptions& options, QWidget*) {
    offered = rows->size();
    std::vector<CustomRowType> same = *rows;
    AddStatisticRows(same, options);
    return std::optional<CustomRowList>(same);
  };
  page.OnCustomRow();
  EXPECT_EQ(offered, 2u);
  EXPECT_FALSE(QFile::exists(jlu));
  EXPECT_TRUE(panes_.calls.empty());

  page.run_row_dialog = [](const CustomRowList&, const StatisticOptions& options, QWidget*) {
    std::vector<CustomRowType> rows{{"row2", QStringLiteral("B")}};
    AddStatisticRows(rows, options);
    return std::optional<CustomRowList>(rows);
  };
  page.OnCustomRow();
  ASSERT_TRUE(state_.presets.CustomCalculationList);
  std::vector<std::string> left;
  for (const CustomCalculation& c : *state_.presets.CustomCalculationList) left.push_back(c.guid);
  EXPECT_EQ(left, (std::vector<std::string>{"c2", "c3"}));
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
  bool event(QEvent* e) override {
    if (e->type() == SheetColumnsChangedEvent()) ++changes;
    return QWidget::event(e);
  }
};

TEST_F(MeasureListPageTest, TheSheetHearsOfChangedCalculationsOnlyAfterTheManagersOk) {
  QWidget sheet;
  auto* page = new CMeasureListPage(state_, &sheet);
  auto* other = new ChangeCounter(&sheet);
  bool ok = false;
  page->run_calculation_manager = [&](QWidget*) { return ok; };
  page->OnCustomCalculation();
  EXPECT_EQ(other->changes, 0);
  ok = true;
  page->OnCustomCalculation();
  EXPECT_EQ(other->changes, 1);
}

}  // namespace
}  // namespace kestrix
