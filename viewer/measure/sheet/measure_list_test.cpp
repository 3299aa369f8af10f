// The measurement list over a real container: columns from the table, rows from the
// row model with the statistic rows, cell texts, events, the header menu, hiding,
// copying, deleting and clicking rows.
#include "measure_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>

#include "layer_panes.h"
#include "point_object.h"
#include "scalebar_object.h"
#include "testing/measure_fixture.h"
#include "text_object.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// Ties a combination to its script: it is the combination's typeKey and the calculation's
// userType. The other constant does the same for the custom column.
constexpr const char* kPreset = "11570000-0000-4000-8000-0000000000a1";
constexpr const char* kColumn = "11570000-0000-4000-8000-0000000000c1";

// `list` belongs to the derived struct, so it is built after the base's services and destroyed
// before them. Its destructor still writes column widths into `state`.
struct ListFixture : MeasureFixture {
  ListFixture() : list(services) {
    services.active = container.get();
    // headerData takes its texts from the layout's titles, which are resolved here.
    ResolveMeasureListTitles(state.layout, state.presets.CustomColumnList);
  }
  Point* AddPoint(int x) {
    Point* p = Add<Point>(QPoint(x, 10));
    p->bComplete = true;
    return p;
  }
  // Starts from an empty list, so earlier rows do not carry over. With every option on, the tests
  // count 6 statistic rows.
  void Statistics(bool on) {
    state.presets.CustomRowList.reset();
    StatisticOptions options{};
    options.fill(on);
    SyncStatisticRows(state.presets.CustomRowList, options);
  }
  // Goes through the model's index() and data() as the view does. An index outside the table is
  // invalid and gives an empty string.
  QString Cell(int row, int column) const { return list.model()->index(row, column).data().toString(); }
  int Rows() const { return list.model()->rowCount(); }
  CMeasureList list;
};

TEST(MeasureList, ColumnsFollowTheTable) {
  ListFixture f;
  f.state.layout.widths[1] = 10;
  f.state.layout.widths[2] = 900;
  f.state.layout.visible[3] = 0;
  ASSERT_TRUE(f.list.CreateColumns());
  const auto& columns = f.list.Model().Columns();
  ASSERT_EQ(columns.size(), 12u) << "positions 0 to 12 shown, 3 hidden";
  // With position 3 hidden, each later display column is one less than its position.
  EXPECT_EQ(columns[3].position, 4);
  EXPECT_EQ(f.list.columnWidth(1), 16) << "a stored 10";
  EXPECT_EQ(f.list.columnWidth(2), 512) << "a stored 900";
  EXPECT_EQ(f.list.columnWidth(4), 96);
  const auto alignment = [&f](int column) {
    // The alignment also holds a vertical part, which the mask removes.
    return f.list.model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(alignment(0), Qt::AlignLeft);
  EXPECT_EQ(alignment(1), Qt::AlignHCenter);
  EXPECT_EQ(f.list.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), xlate_qstring("ids_name"));

  f.list.setColumnWidth(4, 120);
  f.list.SaveColumnWidths();
  EXPECT_EQ(f.state.layout.widths[5], 120u) << "display column 4 is position 5";
  EXPECT_EQ(f.state.layout.widths[3], 96u) << "a hidden column keeps its width";
}

TEST(MeasureList, RowsAndStatisticRows) {
  ListFixture f;
  f.Statistics(true);
  f.list.CreateColumns();
  f.Add<Text>(QPoint(1, 1));
  f.Add<Scalebar>(QPoint(3, 3));
  f.list.ResetRows();
  EXPECT_EQ(f.Rows(), 0) << "texts and scale bars only: no rows, no statistic rows";
  // Point x gets the x coordinate and the name number x, so row 1 is p2 at (2, 10).
  for (int x = 1; x <= 5; ++x) f.AddPoint(x)->SetName(QStringLiteral("p%1").arg(x));
  f.list.ResetRows();
  // Five points and six statistic rows: rows 0 to 4 are objects and rows 5 to 10 statistics.
  ASSERT_EQ(f.Rows(), 11);
  EXPECT_EQ(f.Cell(0, 0), QStringLiteral("1"));
  EXPECT_EQ(f.Cell(4, 1), QStringLiteral("p5"));
  EXPECT_EQ(f.Cell(5, 0), QStringLiteral("6"));
  EXPECT_EQ(f.Cell(5, 1), xlate_qstring("ids_count")) << "row index 5, shown as 6";
  EXPECT_EQ(f.Cell(10, 1), xlate_qstring("ids_samstarddev"));
  EXPECT_EQ(f.Cell(11, 1), QString()) << "past the rows";
  EXPECT_EQ(f.Cell(5, 2), QString()) << "a centre gives no statistic value";
  EXPECT_EQ(f.Cell(1, 2), QStringLiteral("(2.00, 10.00)"));
}

TEST(MeasureList, CombinationRowsAndScriptCells) {
  // Both passes build the same layer and scripts. ShowSubobj decides whether the members have rows
  // of their own beside the combination.
  for (const bool shown : {true, false}) {
    ListFixture f;
    f.state.defaults.ShowSubobj = shown ? 1 : 0;
    f.state.presets.CustomColumnList = std::vector<CustomColumnType>{{kColumn, QStringLiteral("Script"), true}};
    AppendShownCustomColumns(f.state.layout, f.state.presets.CustomColumnList, 96);
    ResolveMeasureListTitles(f.state.layout, f.state.presets.CustomColumnList);
    Point* a = f.AddPoint(1);
    Point* b = f.AddPoint(2);
    Point* c = f.AddPoint(3);
    CCombination triple;
    triple.typeKey = kPreset;
    triple.bLabel = true;
    triple.name = QStringLiteral("triple");
    triple.members = {a, b, c};
    // The layer keeps its own copy, so later changes to `triple` would not reach the sheet.
    f.layer->combinations.push_back(triple);
    CustomCalculation forPoints;
    forPoints.guid = "p";
    forPoints.objectType = a->GetMeasureType();
    forPoints.customColumn = kColumn;
    // Returns ten times the x coordinate, so the point at x = 2 in row 1 shows 20.00.
    forPoints.code = "function main(o) return o[1].pt[1].x * 10 end";
    CustomCalculation forPreset = forPoints;
    forPreset.guid = "c";
    forPreset.objectType = kUserTypeObject;
    forPreset.userType = kPreset;
    // Returns the number of objects handed over, which is 3 for this combination and shows as
    // 3.00.
    forPreset.code = "function main(o) return #o end";
    CustomCalculation intensity = forPoints;
    intensity.guid = "i";
    // With no custom column named, `column` points the script at built-in column 24. That column
    // needs a statistics image, which this layer does not have, so the script gets its turn.
    intensity.customColumn.clear();
    intensity.column = 24;
    intensity.code = "function main(o) return 'by script' end";
    f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{forPoints, forPreset, intensity};
    f.state.layout.visible[24] = 1;
    f.list.CreateColumns();
    f.list.ResetRows();
    SCOPED_TRACE(shown ? "members shown" : "members hidden");
    // The appended custom column comes last, and position 24, switched on above, is displayed
    // directly before it.
    const int script = f.list.Model().columnCount() - 1;
    const int intensityColumn = script - 1;
    // Three members and the combination, or the combination alone; no statistics are switched on.
    ASSERT_EQ(f.Rows(), shown ? 4 : 1);
    const int combinationRow = shown ? 3 : 0;
    EXPECT_EQ(f.Cell(combinationRow, 1), QStringLiteral("triple"));
    EXPECT_EQ(f.Cell(combinationRow, script), QStringLiteral("3.00"));
    if (shown) {
      EXPECT_EQ(f.Cell(1, script), QStringLiteral("20.00"));
      EXPECT_EQ(f.Cell(1, intensityColumn), QStringLiteral("by script")) << "no statistics image: the script's";
    }
  }
}

TEST(MeasureList, EventsRedrawOrRecount) {
  ListFixture f;
  f.list.CreateColumns();
  f.AddPoint(1);
  f.list.ResetRows();
  ASSERT_EQ(f.Rows(), 1);
  // Collects the first and last row of each dataChanged signal, so the tests below can check
  // exactly which rows were redrawn.
  std::vector<std::pair<int, int>> redrawn;
  QObject::connect(&f.list.Model(), &QAbstractItemModel::dataChanged,
                   [&redrawn](const QModelIndex& a, const QModelIndex& b) { redrawn.push_back({a.row(), b.row()}); });
  // The list is not told of the new point, so it stays at 1 row until an event for its own
  // container arrives.
  f.AddPoint(2);
  MeasureFixture other;
  EXPECT_FALSE(f.list.OnMeasurementEvent(*other.container, 10, nullptr)) << "another container";
  EXPECT_EQ(f.Rows(), 1);
  EXPECT_TRUE(f.list.OnMeasurementEvent(*f.container, 10, nullptr));
  EXPECT_EQ(f.Rows(), 2);
  f.list.assemblingPreset = [] { return true; };
  f.AddPoint(3);
  EXPECT_TRUE(f.list.OnMeasurementEvent(*f.container, 10, nullptr));
  EXPECT_EQ(f.Rows(), 2) << "not while a preset combination is assembled";
  f.list.assemblingPreset = nullptr;
  EXPECT_FALSE(f.list.OnMeasurementEvent(*other.container, 2, nullptr)) << "any container resets";
  // Event 2 resets the rows for any container, so the third point is counted now although event 10
  // passed it over.
  EXPECT_EQ(f.Rows(), 3);

  redrawn.clear();
  const int32_t position = 1;
  const PaneEvent tracking{1, 1, 0, &position};
  EXPECT_TRUE(f.list.OnMeasurementEvent(*f.container, 12, &tracking));
  EXPECT_EQ(redrawn, (std::vector<std::pair<int, int>>{{1, 1}})) << "the object's row only while tracking";
  redrawn.clear();
  f.Statistics(true);
  f.list.ResetRows();
  const PaneEvent final{0, 1, 0, &position};
  f.list.OnMeasurementEvent(*f.container, 12, &final);
  // Three points and six statistics make 9 rows, so the statistic rows are 3 to 8.
  EXPECT_EQ(redrawn, (std::vector<std::pair<int, int>>{{1, 1}, {3, 8}})) << "and the statistic rows after";
  redrawn.clear();
  f.list.OnMeasurementEvent(*f.container, 17, nullptr);
  // Event 17 redraws the whole sheet in one signal, without any data.
  EXPECT_EQ(redrawn, (std::vector<std::pair<int, int>>{{0, 8}}));
}

TEST(MeasureList, ShowSelectedObject) {
  ListFixture f;
  f.list.CreateColumns();
  f.AddPoint(1);
  Point* second = f.AddPoint(2);
  f.list.ResetRows();
  // Selects in the container alone; the list learns of it through event 14.
  f.container->selection.Select(second, false, false, false);
  f.list.OnMeasurementEvent(*f.container, 14, nullptr);
  EXPECT_EQ(f.list.HotRow(), 1);
  EXPECT_EQ(f.list.currentIndex().row(), 1);
  // After clearing, the list is asked directly, and no row is hot any more.
  f.container->selection.Clear();
  f.list.ShowSelectedObject();
  EXPECT_EQ(f.list.HotRow(), -1);
}

TEST(MeasureList, HeaderMenu) {
  ListFixture f;
  f.list.CreateColumns();
  // The positions used below follow the order of building: 0 is Hide, 1 is Select, 2 the separator
  // and 3 the preset submenu.
  const auto actions = [](QMenu* menu) {
    std::vector<QAction*> out;
    for (QAction* a : menu->actions()) out.push_back(a);
    return out;
  };
  QMenu* beyond = f.list.BuildHeaderMenu(-1);
  EXPECT_FALSE(actions(beyond)[0]->isEnabled()) << "Hide beyond the last column";
  EXPECT_FALSE(actions(beyond)[1]->isEnabled()) << "no options hook yet";
  QMenu* presets = actions(beyond)[3]->menu();
  ASSERT_NE(presets, nullptr);
  QAction* last = actions(presets).back();
  EXPECT_EQ(last->text(), xlate_qstring("ids_none"));
  EXPECT_FALSE(last->isEnabled());

  f.state.presets.ColumnPresetList = std::vector<ColumnPreset>{{QStringLiteral("A&B"), {}}, {QStringLiteral("C"), {}}};
  int applied = -1;
  // Takes the place of the list's own hook, so that no preset is really applied and just the index
  // is recorded.
  f.list.applyPreset = [&applied](int i) { applied = i; };
  QMenu* on = f.list.BuildHeaderMenu(2);
  EXPECT_TRUE(actions(on)[0]->isEnabled());
  const auto items = actions(actions(on)[3]->menu());
  // Save, Management, a separator and the two presets.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3]->text(), QStringLiteral("A&&B"));
  // The second preset has id 31601, and taking off the first id, 31600, gives index 1.
  items[4]->trigger();
  EXPECT_EQ(applied, 1);

  // Hide the clicked column (display 2 = position 2).
  actions(on)[0]->trigger();
  EXPECT_EQ(f.state.layout.visible[2], 0u);
  // 13 columns were shown before. The hidden one was remembered when the menu was built for
  // section 2.
  EXPECT_EQ(f.list.Model().columnCount(), 12);
  // These menus were never opened, so closing cannot delete them; they are deleted by hand while
  // their parent, the list, still exists.
  delete beyond;
  delete on;
}

TEST(MeasureList, CopyDeleteAndClick) {
  ListFixture f;
  f.Statistics(true);
  // Leaves just the number and the name, so a line of copied text has two cells.
  f.state.layout.visible.fill(0);
  f.state.layout.visible[0] = f.state.layout.visible[1] = 1;
  f.list.CreateColumns();
  Point* a = f.AddPoint(1);
  a->SetName(QStringLiteral("a"));
  Point* b = f.AddPoint(2);
  b->SetName(QStringLiteral("b"));
  Point* c = f.AddPoint(3);
  c->SetName(QStringLiteral("c"));
  CCombination pair;
  pair.typeKey = kPreset;
  pair.bLabel = true;
  pair.members = {b, c};
  f.layer->combinations.push_back(pair);
  f.list.ResetRows();
  // Rows 0 to 2 are the points, row 3 is the pair, and rows 4 to 9 are the statistics.
  ASSERT_EQ(f.Rows(), 4 + 6);
  EXPECT_TRUE(f.list.RowsText().startsWith(QStringLiteral("1\ta\r\n2\tb\r\n3\tc\r\n4\t"))) << "all rows";
  const auto select = [&f](std::initializer_list<int> rows) {
    f.list.clearSelection();
    for (const int r : rows) {
      f.list.selectionModel()->select(f.list.model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  };
  // Selected from the bottom up on purpose: the text must still come in sheet order, without the
  // unselected row 1.
  select({2, 0});
  EXPECT_EQ(f.list.RowsText(), QStringLiteral("1\ta\r\n3\tc"));
  ASSERT_TRUE(f.list.CopyToClipboard());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\ta\r\n3\tc"));

  // A click on the combination row selects exactly its members; on a statistic row nothing.
  select({3});
  f.list.OnClick();
  EXPECT_EQ(f.container->selection.selected, (std::vector<Mobj*>{b, c}));
  // Row 5 is the second statistic row. The pair's members are still selected from the step before,
  // so the emptying can be seen.
  select({5});
  f.list.OnClick();
  EXPECT_TRUE(f.container->selection.selected.empty());
  select({0});
  f.list.OnClick();
  EXPECT_EQ(f.container->selection.selected, (std::vector<Mobj*>{a}));

  // Delete on an object row, the combination row and a statistic row deletes the object only.
  select({0, 3, 6});
  EXPECT_TRUE(f.list.DeleteSelectedRows(true));
  ASSERT_EQ(f.layer->objects.size(), 2u);
  // With a gone, b moves up to the first position.
  EXPECT_EQ(f.layer->objects[0].get(), b);
  // The layer now has b, c and the pair as rows 0 to 2, so row 3 names no object.
  select({3});
  EXPECT_FALSE(f.list.DeleteSelectedRows(true)) << "rows that name no object";
}

}  // namespace
}  // namespace kestrix
