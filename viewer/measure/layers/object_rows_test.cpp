/*
 * Checks the texts of a measurement row and, at the end, the record of the focused object. The row
 * fixture shows the built-in columns with two decimals; tests then change its column table, units
 * or script list and format an object again, since the row is built from that shared state at each
 * call. Scripts are matched by object type and column, and the tests cover which of them run and
 * what a cell holds when one fails.
 */
#include <gtest/gtest.h>

#include "layer.h"
#include "layer_container.h"
#include "object_rows.h"
#include "point_object.h"
#include "poly_object.h"
#include "rect_object.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// The factory columns 0..26, every one shown, and two decimals.
class RowFixture : public MeasureFixture {
 public:
  RowFixture() {
    ResetMeasureListLayout(state.layout, 96);
    for (size_t k = 0; k < size_t(kBuiltInColumnCount); ++k) state.layout.visible[k] = 1;
    state.defaults.Decimal = 2;
  }
  // Makes segments + 1 points at equal steps from the origin, so each segment has the length of
  // step. The points are written directly, so the bounds have to be updated afterwards.
  Poly* Curve(int segments, QPoint step) {
    auto* p = Add<Poly>(17);
    for (int i = 0; i <= segments; ++i) p->points.push_back(QPoint(i * step.x(), i * step.y()));
    p->UpdateBounds();
    return p;
  }
  ObjectRow RowOf(Mobj& object, int number = 0) {
    ObjectRow row;
    EXPECT_TRUE(FormatObjectRow(object, number, row));
    return row;
  }
  // The list is created on first use, and the guid comes from its size before the insertion:
  // calc0, then calc1. The returned reference is to the stored entry, so a caller can still change
  // it, as the angle test does with its kind.
  CustomCalculation& Script(int32_t objectType, ColumnKey column, std::string code) {
    if (!state.presets.CustomCalculationList) state.presets.CustomCalculationList.emplace();
    CustomCalculation c;
    c.guid = "calc" + std::to_string(state.presets.CustomCalculationList->size());
    c.objectType = objectType;
    c.column = column.builtin;
    c.customColumn = column.custom;
    c.code = std::move(code);
    return state.presets.CustomCalculationList->emplace_back(std::move(c));
  }
};

TEST(ObjectRows, CellsFollowTheShownColumnsOfTheTable) {
  RowFixture f;
  Point* p = f.Add<Point>(QPoint(10, 20));
  p->SetName(QStringLiteral("Spot"));
  f.state.layout.visible[5] = 0;  // length: hidden
  f.state.layout.ids[40] = ColumnKey::BuiltIn(2);
  f.state.layout.visible[40] = 1;  // a second centre column further on
  // Id 0 means the row number at position 0 alone, so this slot has to stay empty rather than show
  // a 5.
  f.state.layout.visible[41] = 1;  // shown, but an empty slot (id 0)
  const ObjectRow row = f.RowOf(*p, 4);
  EXPECT_EQ(row.cells[0], QStringLiteral("5")) << "the row number + 1";
  EXPECT_EQ(row.cells[1], QStringLiteral("Spot"));
  QString centre;
  ASSERT_TRUE(p->FormatCenter(centre));
  EXPECT_EQ(row.cells[2], centre);
  EXPECT_EQ(row.cells[40], centre);
  EXPECT_TRUE(row.cells[41].isEmpty());
  EXPECT_TRUE(row.cells[4].isEmpty()) << "a point has no area";
  EXPECT_EQ(row.cells[26], p->GetTypeName());
  EXPECT_TRUE(row.tail.isEmpty()) << "a point has no per-point values";

  Rect* r = f.Add<Rect>(0u, QPoint(0, 0));
  r->bounds = {0, 0, 40, 30};
  // Uses the same changed table as the point's row, with the default number 0.
  const ObjectRow rect = f.RowOf(*r);
  QString area, width;
  ASSERT_TRUE(r->FormatArea(area));
  ASSERT_TRUE(r->FormatWidth(width));
  EXPECT_EQ(rect.cells[4], area);
  EXPECT_EQ(rect.cells[10], width);
  EXPECT_TRUE(rect.cells[5].isEmpty()) << "hidden columns stay empty";
}

TEST(ObjectRows, TheTailListsPointDistancesAndStaysBelowItsLimit) {
  struct Case {
    const char* name;
    int segments;
    int decimals;
    int values;  // how many fit
  };
  // "5.000000" and its separator are nine units: 113 values make 1,016, a 114th 1,025.
  // "5.00" takes five: 204 make 1,019, a 205th would reach 1,024.
  const Case cases[] = {{"three", 3, 2, 3}, {"fills up", 200, 6, 113}, {"one would reach the limit", 205, 2, 204}};
  for (const Case& c : cases) {
    RowFixture f;
    f.state.defaults.Decimal = uint32_t(c.decimals);
    Poly* curve = f.Curve(c.segments, QPoint(3, 4));
    const ObjectRow row = f.RowOf(*curve);
    // Splitting at the separator counts whole values; one cut off at the limit would still be
    // counted, so the numbers above also rely on values being dropped entire.
    const QStringList values = row.tail.split(QLatin1Char(';'));
    EXPECT_EQ(values.size(), c.values) << c.name;
    EXPECT_LT(row.tail.size(), ObjectRow::kTailUnits) << c.name;
    EXPECT_EQ(values.front(), curve->FormatNumber(5)) << c.name;
    EXPECT_FALSE(row.tail.endsWith(QLatin1Char(';'))) << c.name;
  }
  RowFixture f;
  Rect* r = f.Add<Rect>(0u, QPoint(0, 0));
  EXPECT_TRUE(f.RowOf(*r).tail.isEmpty()) << "only polygons and curves list points";
}

TEST(ObjectRows, ScriptsFillColumnsTheObjectHasNoValueFor) {
  RowFixture f;
  Point* p = f.Add<Point>(QPoint(10, 20));
  // Scripts give a real result for a complete object only; the last check of this test clears the
  // flag again.
  p->bComplete = true;
  const int type = p->GetMeasureType();
  // A point has no area, so column 4 falls through to this script, and its number 2.5 is shown
  // with the fixture's two decimals.
  f.Script(type, ColumnKey::BuiltIn(4), "function main(o) return 2.5 end");
  f.Script(type, ColumnKey::BuiltIn(2), "function main(o) return 'never' end");  // the point has a centre
  f.Script(type + 1, ColumnKey::BuiltIn(3), "function main(o) return 1 end");      // another type's
  f.Script(type, ColumnKey::Custom("{C1}"), "function main(o) return 'grün' end");
  f.Script(type, ColumnKey::Custom("{C2}"), "function main(o) return true end");
  f.Script(type, ColumnKey::Custom("{C3}"), "this does not load");
  for (size_t k = 0; k < 3; ++k) {
    // Slots 30, 31 and 32 take {C1}, {C2} and {C3}.
    f.state.layout.ids[30 + k] = ColumnKey::Custom("{C" + std::to_string(k + 1) + "}");
    f.state.layout.visible[30 + k] = 1;
  }
  // Differs from {C3}: a column without a definition leaves the cell empty, while a script that
  // fails to load shows a text.
  f.state.layout.ids[33] = ColumnKey::Custom("{C4}");  // no definition
  f.state.layout.visible[33] = 1;
  const ObjectRow row = f.RowOf(*p);
  EXPECT_EQ(row.cells[4], QStringLiteral("2.50"));
  EXPECT_NE(row.cells[2], QStringLiteral("never"));
  EXPECT_TRUE(row.cells[3].isEmpty());
  EXPECT_EQ(row.cells[30], QStringLiteral("grün"));
  EXPECT_EQ(row.cells[31], xlate_qstring("ids_true"));
  EXPECT_EQ(row.cells[32], xlate_qstring("ids_na")) << "a script that does not load";
  EXPECT_TRUE(row.cells[33].isEmpty());
  EXPECT_EQ(p->valueCache[ColumnKey::BuiltIn(4)].text, QStringLiteral("2.50")) << "the result is cached";
  // An object still being drawn gets "ids_na" from its scripts.
  p->bComplete = false;
  // The cache held "2.50" from the row before, yet the unfinished object does not show it.
  EXPECT_EQ(f.RowOf(*p).cells[4], xlate_qstring("ids_na"));
}

TEST(ObjectRows, AnAngleScriptIsShownInTheAngleUnit) {
  RowFixture f;
  Point* p = f.Add<Point>(QPoint(1, 1));
  p->bComplete = true;
  CustomCalculation& angle = f.Script(p->GetMeasureType(), ColumnKey::BuiltIn(6), "function main(o) return 1 end");
  // The kind marks the result as an angle, so it is converted on display: 1 radian is 57.2958
  // degrees, shown as "57.30".
  angle.kind = ValueKind::kAngle;
  f.state.units.AngleUnit = 1;
  EXPECT_EQ(f.RowOf(*p).cells[6], QStringLiteral("57.30"));
  f.state.units.AngleUnit = 0;
  // The object is the same as before, so the text made for the first unit must not be reused after
  // the change.
  EXPECT_EQ(f.RowOf(*p).cells[6], QStringLiteral("1.00"));
}

TEST(ObjectRows, ALongCellIsCutToItsSize) {
  RowFixture f;
  Point* p = f.Add<Point>(QPoint(1, 1));
  p->bComplete = true;
  f.Script(p->GetMeasureType(), ColumnKey::BuiltIn(4), "function main(o) return string.rep('x', 300) end");
  // The script returns 300 characters and 127 of them remain.
  EXPECT_EQ(f.RowOf(*p).cells[4], QString(ObjectRow::kCellUnits, QLatin1Char('x')));
}

TEST(FocusedObjectShape, TheFocusedSelectedObjectFillsTheClearedRecord) {
  MeasureFixture f;
  Point* a = f.Add<Point>(QPoint(5, 6));
  Point* b = f.Add<Point>(QPoint(7, 8));
  f.container->selection.Select(a, false, false, false);
  // The third argument keeps the first point, so the selection is a at index 0 and b at index 1.
  f.container->selection.Select(b, false, true, false);
  // Every field is filled with something a point's record would not hold, so leftovers show up in
  // the checks.
  const auto stale = [] {
    ObjectGeometry g;
    g.kind = 22;
    g.points = {QPoint(1, 1), QPoint(2, 2)};
    g.values = {3.0};
    g.name = QStringLiteral("old");
    return g;
  };
  struct Case {
    const char* name;
    int focused;
    bool currentLayer;
    int answer;
  };
  const Case cases[] = {
      {"second", 1, true, 1}, {"first", 0, true, 0}, {"none", -1, true, -1},
      {"past the selection", 2, true, -1}, {"no current layer", 1, false, -1},
  };
  for (const Case& c : cases) {
    // Set directly, so indices the selection does not have, such as 2 with two objects, can be
    // tried.
    f.container->selection.focused = c.focused;
    CLayer* keep = f.container->currentLayer;
    if (!c.currentLayer) f.container->currentLayer = nullptr;
    ObjectGeometry g = stale();
    EXPECT_EQ(f.container->GetFocusedObjectShape(g), c.answer) << c.name;
    // Restored before the checks, because the later cases work on the same container.
    f.container->currentLayer = keep;
    if (c.answer < 0) {
      EXPECT_EQ(g.kind, -1) << c.name;
      EXPECT_TRUE(g.points.empty() && g.values.empty() && g.name.isEmpty()) << c.name;
      // Without this, an answer of -1 would be used below as an index into the selection.
      continue;
    }
    ObjectGeometry expected;
    f.container->selection.selected[size_t(c.answer)]->GetGeometry(expected);
    EXPECT_EQ(g.kind, 0) << c.name;
    EXPECT_EQ(g.points, expected.points) << c.name;
    EXPECT_TRUE(g.values.empty()) << c.name << ": nothing left of the old record";
    EXPECT_EQ(g.name, expected.name) << c.name;
  }
}

}  // namespace
}  // namespace kestrix
