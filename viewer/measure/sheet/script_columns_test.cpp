// Script values in the sheet and in the property pane: the texts of a result, the
// cells of objects, combinations and statistic rows, the caches, and the script rows
// every shape shows.
#include "script_columns.h"

#include <gtest/gtest.h>

#include <numbers>

#include "point_object.h"
#include "property_set.h"
#include "scalebar_object.h"
#include "testing/measure_fixture.h"
#include "text_object.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

constexpr const char* kColumn = "0f1e2d3c-0000-4000-8000-0000000000c1";
constexpr const char* kOtherColumn = "0f1e2d3c-0000-4000-8000-0000000000c2";
constexpr const char* kPreset = "0f1e2d3c-0000-4000-8000-0000000000a1";

// The custom column hides `builtin`, because ColumnOf prefers it; pass null for `column` to test a
// built-in one. userType and customRow stay empty, which makes this a definition for plain
// objects.
CustomCalculation Definition(const char* guid, int type, std::string code, const char* column = kColumn,
                             int builtin = 0) {
  CustomCalculation c;
  c.guid = guid;
  c.objectType = type;
  c.code = std::move(code);
  c.customColumn = column != nullptr ? column : "";
  c.column = builtin;
  return c;
}

// EvaluateLuaColumn refuses an object whose bComplete is false, so a test that wants a script to
// run has to set it.
Point* CompletePoint(MeasureFixture& f, QPoint at) {
  Point* p = f.Add<Point>(at);
  p->bComplete = true;
  return p;
}

// The property rows take their captions from this list. The cell functions never read it; they
// match the GUID in the definition alone.
void UseColumns(MeasureFixture& f) {
  f.state.presets.CustomColumnList = std::vector<CustomColumnType>{{kColumn, QStringLiteral("Spread"), true},
                                                                   {kOtherColumn, QStringLiteral("Other"), true}};
}

TEST(ScriptValues, ResultTexts) {
  MeasureFixture f;
  f.state.defaults.Decimal = 3;
  CustomCalculation real;
  CustomCalculation angle;
  angle.kind = ValueKind::kAngle;
  const std::string longText(300, 'x');
  struct Case {
    const char* what;
    // Held by reference, so `real` and `angle` have to outlive the table of cases.
    const CustomCalculation& definition;
    int angleUnit;
    LuaResult result;
    QString text;
  };
  const Case cases[] = {
      {"a number at the decimals", real, 1, 2.5, QStringLiteral("2.500")},
      {"a text as it is", real, 1, std::string("12 \xC2\xB5m"), QStringLiteral("12 \u00B5m")},
      {"true", real, 1, true, xlate_qstring("ids_true")},
      {"false", real, 1, false, xlate_qstring("ids_false")},
      {"nothing", real, 1, LuaResult{}, xlate_qstring("ids_typemis")},
      {"an angle in degrees", angle, 1, 1.0, QStringLiteral("57.296")},
      {"an angle in half-turns", angle, 2, std::numbers::pi, QStringLiteral("1.000")},
      {"an angle in radians", angle, 0, 1.0, QStringLiteral("1.000")},
      {"a plain number is not turned", real, 1, 1.0, QStringLiteral("1.000")},
  };
  for (const Case& c : cases) {
    // The unit is shared state, so each case sets it anew. The plain number runs with unit 1, the
    // one that turns 1.0 into 57.296 for an angle, which shows that the definition's kind decides.
    f.state.units.AngleUnit = c.angleUnit;
    EXPECT_EQ(ScriptValueToText(f.state, c.definition, c.result), c.text) << c.what;
    // These texts are all shorter than the cell limit, so both functions must agree; the long text
    // below is where they part.
    EXPECT_EQ(FormatScriptValue(f.state, c.definition, c.result), c.text) << c.what;
  }
  EXPECT_EQ(ScriptValueToText(f.state, real, longText).size(), 300) << "the whole text";
  EXPECT_EQ(FormatScriptValue(f.state, real, longText).size(), 127) << "a cell's text";
  f.state.decimal_separator = QLatin1Char(',');
  // Three decimals are still set from above, so 0.25 is padded to three places.
  EXPECT_EQ(ScriptValueToText(f.state, real, 0.25), QStringLiteral("0,250")) << "the user's separator";
}

TEST(ScriptValues, ObjectCells) {
  MeasureFixture f;
  UseColumns(f);
  Point* p = CompletePoint(f, QPoint(3, 4));
  const int type = p->GetMeasureType();
  // The order is part of the test: d1 comes first but has another type, d2 gives 3 + 0.5, and d3
  // fills the same column as d2 and must not be reached. d4 fails while running and d6 while
  // loading; both have to end in the same cell text.
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{
      Definition("d1", type + 1, "function main(o) return 'other type' end"),
      Definition("d2", type, "function main(o) return o[1].pt[1].x + 0.5 end"),
      Definition("d3", type, "function main(o) return 'second for the column' end"),
      Definition("d4", type, "function main(o) error('broken') end", kOtherColumn),
      Definition("d5", type, "function main(o) return {} end", nullptr, 3),
      Definition("d6", type, "function main(o return 1 end", nullptr, 4),
      Definition("d7", type, "function main(o) return o[1].pt[1].y > 1 end", nullptr, 5),
  };
  struct Case {
    ColumnKey key;
    QString cell;
  };
  const Case cases[] = {
      {ColumnKey::Custom(kColumn), QStringLiteral("3.50")},             // the first definition of the type
      {ColumnKey::Custom(kOtherColumn), xlate_qstring("ids_na")},       // an error in main
      {ColumnKey::BuiltIn(3), xlate_qstring("ids_typemis")},            // a table
      {ColumnKey::BuiltIn(4), xlate_qstring("ids_na")},                 // does not load
      {ColumnKey::BuiltIn(5), xlate_qstring("ids_true")},
  };
  for (const Case& c : cases) {
    QString cell;
    // True even for the broken scripts, because a definition claims the column; only a column
    // without one gives false.
    EXPECT_TRUE(FormatScriptColumn(*p, c.key, cell, true)) << c.key.custom << c.key.builtin;
    EXPECT_EQ(cell, c.cell) << c.key.custom << c.key.builtin;
  }
  QString cell = QStringLiteral("untouched");
  EXPECT_FALSE(FormatScriptColumn(*p, ColumnKey::BuiltIn(6), cell, true)) << "no definition fills it";
  double v = 0;
  // Answered from the entry that the loop above cached, as the number itself and not the formatted
  // "3.50".
  EXPECT_TRUE(GetScriptColumnValue(*p, v, ColumnKey::Custom(kColumn), true));
  EXPECT_EQ(v, 3.5);
  EXPECT_FALSE(GetScriptColumnValue(*p, v, ColumnKey::BuiltIn(5), true)) << "a truth value is no number";
  EXPECT_FALSE(GetScriptColumnValue(*p, v, ColumnKey::BuiltIn(4), false)) << "a failed script";

  p->bComplete = false;
  // Without this the cached "3.50" would be returned before bComplete is looked at.
  p->valueCache.clear();
  EXPECT_TRUE(FormatScriptColumn(*p, ColumnKey::Custom(kColumn), cell, true));
  EXPECT_EQ(cell, xlate_qstring("ids_na")) << "an object being built";
  // A refused run must leave no entry behind, or the cell would keep "ids_na" once the object is
  // complete.
  EXPECT_TRUE(p->valueCache.empty());
}

// A shared script whose library calls would run for minutes (a backtracking search, a
// loop of case changes over 1 MiB) ends at the time limit of the settings, and its
// cell shows the failure.
TEST(ScriptValues, AScriptThatRunsTooLongFillsItsCellAsAFailure) {
  MeasureFixture f;
  UseColumns(f);
  // Set very high so that the time limit is what ends the script, not the count of instructions.
  f.state.defaults.LuaInstructionBudget = 10'000'000'000;
  f.state.defaults.LuaTimeLimit = 50;
  Point* p = CompletePoint(f, QPoint(3, 4));
  const int type = p->GetMeasureType();
  // The first body is one library call: with no 'b' in 100,000 letters, each start tries every
  // length that is left, about 5 billion steps in all, while hardly any Lua instruction runs. The
  // second spreads the work over many calls, each passing over 1 MiB.
  for (const char* body : {"local s = ('a'):rep(1e5) return s:find('.-b')",
                           "local s = ('a'):rep(1048576) for i = 1, 1e6 do s = s:upper():lower() end return 1"}) {
    SCOPED_TRACE(body);
    f.state.presets.CustomCalculationList =
        std::vector<CustomCalculation>{Definition("d1", type, std::string("function main(o) ") + body + " end")};
    // Keeps an entry from one body from answering for the next.
    p->valueCache.clear();
    QString cell;
    EXPECT_TRUE(FormatScriptColumn(*p, ColumnKey::Custom(kColumn), cell, true));
    EXPECT_EQ(cell, xlate_qstring("ids_na"));
  }
}

TEST(ScriptValues, TheCacheSparesTheScript) {
  MeasureFixture f;
  UseColumns(f);
  Point* p = CompletePoint(f, QPoint(3, 4));
  f.state.presets.CustomCalculationList =
      std::vector<CustomCalculation>{Definition("d1", p->GetMeasureType(), "function main() return 'first' end")};
  const ColumnKey key = ColumnKey::Custom(kColumn);
  QString cell;
  ASSERT_TRUE(FormatScriptColumn(*p, key, cell, true));
  EXPECT_EQ(cell, QStringLiteral("first"));
  // A changed script shows only where the cache is passed by.
  (*f.state.presets.CustomCalculationList)[0].code = "function main() return 'second' end";
  // The script now says 'second', but the entry under the column's key is found first and nothing
  // runs.
  FormatScriptColumn(*p, key, cell, true);
  EXPECT_EQ(cell, QStringLiteral("first"));
  // Passing the cache by also renews it: the run overwrites the entry under the same key.
  FormatScriptColumn(*p, key, cell, false);
  EXPECT_EQ(cell, QStringLiteral("second"));
  // The entry holds 'second' at this point, so seeing 'third' with the cache on proves that this
  // call removed it.
  p->OnGeometryChanged(false, false);
  (*f.state.presets.CustomCalculationList)[0].code = "function main() return 'third' end";
  FormatScriptColumn(*p, key, cell, true);
  EXPECT_EQ(cell, QStringLiteral("third")) << "a geometry change empties the cache";
}

TEST(ScriptValues, CombinationCells) {
  MeasureFixture f;
  UseColumns(f);
  Point* a = CompletePoint(f, QPoint(1, 1));
  Point* b = CompletePoint(f, QPoint(2, 5));
  CCombination pair;
  pair.typeKey = kPreset;
  pair.bLabel = true;
  pair.members = {a, b};
  // Two members plus the second one's y of 5 make 7; with the members swapped it would be 2 + 1 =
  // 3, so the value also checks their order.
  CustomCalculation forPreset = Definition("d1", kUserTypeObject, "function main(o) return #o + o[2].pt[1].y end");
  forPreset.userType = kPreset;
  CustomCalculation other = forPreset;
  other.guid = "d2";
  other.userType = "another preset";
  // `other` stands first and fills the same column, so only the comparison of userType with
  // typeKey can pick the right one.
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{other, forPreset};
  const ColumnKey key = ColumnKey::Custom(kColumn);
  QString cell;
  ASSERT_TRUE(FormatScriptColumn(pair, key, cell, true));
  EXPECT_EQ(cell, QStringLiteral("7.00")) << "over the members, in order";
  // The key is the definition's GUID, not the column as in an object's cache.
  ASSERT_TRUE(pair.valueCache.count("d1")) << "kept where its label reads it";
  double v = 0;
  EXPECT_TRUE(GetScriptColumnValue(pair, v, key, true));
  EXPECT_EQ(v, 7);
  // False, since neither definition names this column.
  EXPECT_FALSE(FormatScriptColumn(pair, ColumnKey::Custom(kOtherColumn), cell, true));

  pair.bLabel = false;
  pair.valueCache.clear();
  // The definition is still found with the label off, so the column counts as filled; it is the
  // run that is refused.
  ASSERT_TRUE(FormatScriptColumn(pair, key, cell, false));
  EXPECT_EQ(cell, xlate_qstring("ids_na")) << "a combination with its label off";
  EXPECT_FALSE(GetScriptColumnValue(pair, v, key, false));
}

TEST(ScriptValues, StatisticScriptsSeeEveryRowObject) {
  MeasureFixture f;
  CustomCalculation count = Definition("d1", kCustomRowObject, "function main(o) return #o end");
  QString cell;
  // No script runs without objects to give it, so there is no result, not a count of zero.
  EXPECT_FALSE(EvaluateStatisticScript(*f.layer, cell, count)) << "an empty layer";
  f.Add<Text>(QPoint(1, 1));
  f.Add<Scalebar>(QPoint(4, 4));
  // The layer has objects now, but KindHasRow turns down both kinds and the list for the script
  // stays empty.
  EXPECT_FALSE(EvaluateStatisticScript(*f.layer, cell, count)) << "no object has a row";
  Point* a = CompletePoint(f, QPoint(1, 1));
  Point* b = CompletePoint(f, QPoint(2, 2));
  CompletePoint(f, QPoint(3, 3));
  CCombination pair;
  pair.typeKey = kPreset;
  pair.bLabel = true;
  pair.members = {a, b};
  f.layer->combinations.push_back(pair);
  ASSERT_TRUE(EvaluateStatisticScript(*f.layer, cell, count));
  // Five objects are in the layer and the three points are passed on, with a and b once each
  // although they also belong to the pair. The count is a number like any other and so gets
  // decimals.
  EXPECT_EQ(cell, QStringLiteral("3.00")) << "the members of combinations count too";
  count.code = "function main(o) error('no') end";
  // A failing script still returns true, as there were objects to run it over.
  ASSERT_TRUE(EvaluateStatisticScript(*f.layer, cell, count));
  EXPECT_EQ(cell, xlate_qstring("ids_na"));
}

// The script rows of the property pane, as caption = value.
std::vector<std::string> ScriptRows(Mobj& object, bool useCache, uint32_t mode = CPropertySet::kResults) {
  CPropertySet set;
  set.mode = mode;
  EXPECT_TRUE(object.Mobj::BuildProperties(set, useCache));
  std::vector<std::string> rows;
  for (const ResultRow& r : set.valueRows) {
    EXPECT_EQ(r.kind, 29u);
    rows.push_back((r.name + QStringLiteral(" = ") + r.value).toStdString());
  }
  return rows;
}

TEST(ScriptValues, PropertyRowsOfAnObject) {
  MeasureFixture f;
  UseColumns(f);
  Point* p = CompletePoint(f, QPoint(3, 4));
  const int type = p->GetMeasureType();
  // Its type matches the point; only the userType keeps it out of the rows.
  CustomCalculation forPreset = Definition("d5", type, "function main() return 'preset' end");
  forPreset.userType = kPreset;
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{
      Definition("d1", type, "function main() return 'one' end"),
      Definition("d2", type, "function main() return 'two' end"),
      Definition("d3", type + 1, "function main() return 'other type' end"),
      forPreset,
      Definition("d6", type, "function main() return 5 end", nullptr, 5),
      Definition("d7", type, "function main() return 'no column' end", nullptr, 0),
  };
  const std::string na = xlate_qstring("ids_na").toStdString();
  const std::string length = xlate_qstring("ids_sheet5").toStdString();
  // Two definitions of one column give two rows (the second cached under the first's
  // column): each row evaluates its own script.
  EXPECT_EQ(ScriptRows(*p, false),
            (std::vector<std::string>{"Spread = one", "Spread = two", length + " = 5.00"}));
  // Without kResults in the mode the function returns before it looks at a definition.
  EXPECT_TRUE(ScriptRows(*p, false, CPropertySet::kAppearance).empty()) << "value rows not asked for";

  // With the cache a non-empty cached text is taken without running the script.
  (*f.state.presets.CustomCalculationList)[4].code = "function main() return 6 end";
  // Index 4 is d6, and rows follow the order of the definitions, so it gives the last row. The
  // earlier call without the cache still stored its text, which is why 5.00 shows until the script
  // is run again.
  EXPECT_EQ(ScriptRows(*p, true).back(), length + " = 5.00");
  EXPECT_EQ(ScriptRows(*p, false).back(), length + " = 6.00");

  p->bComplete = false;
  p->valueCache.clear();
  // An incomplete object keeps its rows, one for each definition, and only the values are
  // replaced.
  EXPECT_EQ(ScriptRows(*p, true), (std::vector<std::string>{"Spread = " + na, "Spread = " + na, length + " = " + na}))
      << "an object being built";
}

TEST(ScriptValues, TextsAndScaleBarsShowNoScriptRows) {
  MeasureFixture f;
  UseColumns(f);
  Text* text = f.Add<Text>(QPoint(1, 1));
  Scalebar* bar = f.Add<Scalebar>(QPoint(4, 4));
  // Both definitions match the types of their objects, so Mobj's own version would add a row for
  // each.
  f.state.presets.CustomCalculationList = std::vector<CustomCalculation>{
      Definition("d1", text->GetMeasureType(), "function main() return 'text' end"),
      Definition("d2", bar->GetMeasureType(), "function main() return 'bar' end")};
  for (Mobj* o : {static_cast<Mobj*>(text), static_cast<Mobj*>(bar)}) {
    CPropertySet set;
    set.mode = CPropertySet::kResults;
    // Called without naming Mobj, unlike in ScriptRows, so that the shape's own version is the one
    // tested.
    o->BuildProperties(set, false);
    // Other rows are allowed; just the kind used for script rows is barred.
    for (const ResultRow& r : set.valueRows) EXPECT_NE(r.kind, 29u) << r.name.toStdString();
  }
}

}  // namespace
}  // namespace kestrix
