// The rows of a layer: which objects and combinations have one, in which order, with
// the members shown or not.
#include "row_model.h"

#include <gtest/gtest.h>

#include "point_object.h"
#include "scalebar_object.h"
#include "testing/measure_fixture.h"
#include "text_object.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

constexpr const char* kPreset = "c0ffee00-0000-4000-8000-000000000001";

// A combination with a type key. With `label` false it still claims its members but has no row
// itself.
CCombination PresetOf(std::initializer_list<Mobj*> members, bool label = true) {
  CCombination c;
  c.typeKey = kPreset;
  c.bLabel = label;
  for (Mobj* m : members) c.members.push_back(m);
  return c;
}

// Each row as "o<position>" or "c<combination index>".
std::vector<std::string> RowNames(CLayer& layer) {
  std::vector<RowEntry> rows;
  CollectRowEntries(layer, rows);
  std::vector<std::string> names;
  for (const RowEntry& e : rows) {
    if (e.object != nullptr) {
      names.push_back("o" + std::to_string(layer.IndexOf(e.object)));
    } else {
      // The distance from the first stored combination is the index, which works because the entry
      // points into the layer's own list and not to a copy.
      names.push_back("c" + std::to_string(e.combination - layer.combinations.data()));
    }
  }
  return names;
}

using Names = std::vector<std::string>;

struct LayerCase {
  const char* what;
  Names on;   // rows with "ShowSubobj" on
  Names off;  // and off
};

TEST(RowModel, RowsFollowTheKindsAndTheCombinations) {
  // Each fixture is built by its own lambda; the rows are compared in both modes.
  struct Built {
    LayerCase expected;
    std::function<void(MeasureFixture&)> build;
  };
  const std::vector<Built> cases = {
      {{"only text and scale bars", {}, {}},
       [](MeasureFixture& f) {
         f.Add<Text>(QPoint(1, 1));
         f.Add<Scalebar>(QPoint(5, 5));
       }},
      {{"three points in a preset combination", {"o0", "o1", "o2", "c0"}, {"c0"}},
       [](MeasureFixture& f) {
         Mobj* a = f.Add<Point>(QPoint(1, 1));
         Mobj* b = f.Add<Point>(QPoint(2, 2));
         Mobj* c = f.Add<Point>(QPoint(3, 3));
         // With members hidden, a and b give nothing and c closes the list, so "c0" is the only
         // row left.
         f.layer->combinations.push_back(PresetOf({a, b, c}));
       }},
      {{"a combination made by Combine has no row", {"o0", "o1"}, {"o0", "o1"}},
       [](MeasureFixture& f) {
         Mobj* a = f.Add<Point>(QPoint(1, 1));
         Mobj* b = f.Add<Point>(QPoint(2, 2));
         CCombination plain;
         plain.bLabel = true;
         // No type key is set, so the points are not treated as members and keep their rows in
         // both modes.
         plain.members = {a, b};
         f.layer->combinations.push_back(plain);
       }},
      {{"a preset combination with its label off hides its members", {"o0", "o1", "o2"}, {"o2"}},
       [](MeasureFixture& f) {
         Mobj* a = f.Add<Point>(QPoint(1, 1));
         Mobj* b = f.Add<Point>(QPoint(2, 2));
         f.Add<Point>(QPoint(3, 3));
         // With members hidden, the first two points are claimed by a combination that has no row,
         // which leaves only "o2".
         f.layer->combinations.push_back(PresetOf({a, b}, false));
       }},
      {{"texts between the points keep no row", {"o0", "o2", "c0", "o4"}, {"c0", "o4"}},
       [](MeasureFixture& f) {
         Mobj* a = f.Add<Point>(QPoint(1, 1));
         // The text takes position 1 but no row. Names count positions, so the second point is
         // "o2" although it stands in row 1.
         f.Add<Text>(QPoint(1, 1));
         Mobj* b = f.Add<Point>(QPoint(2, 2));
         f.Add<Scalebar>(QPoint(5, 5));
         f.Add<Point>(QPoint(3, 3));
         f.layer->combinations.push_back(PresetOf({a, b}));
       }},
      {{"the combination row follows the last of its member list", {"o0", "c0", "o1", "o2"}, {"c0", "o2"}},
       [](MeasureFixture& f) {
         Mobj* a = f.Add<Point>(QPoint(1, 1));
         Mobj* b = f.Add<Point>(QPoint(2, 2));
         f.Add<Point>(QPoint(3, 3));
         // `a` closes this list although it comes first in the layer, so the combination's row
         // follows position 0, ahead of the other member.
         f.layer->combinations.push_back(PresetOf({b, a}));
       }},
  };
  for (const Built& c : cases) {
    for (const bool on : {true, false}) {
      MeasureFixture f;
      // Set before the layer is built and read again at each walk, so no reset is needed between
      // the modes.
      f.state.defaults.ShowSubobj = on ? 1 : 0;
      c.build(f);
      const Names& expected = on ? c.expected.on : c.expected.off;
      EXPECT_EQ(RowNames(*f.layer), expected) << c.expected.what << (on ? " (members shown)" : " (hidden)");
      EXPECT_EQ(f.layer->GetRowCount(), int(expected.size())) << c.expected.what << " on " << on;
      // With the members shown every object's own row is the layer's numbering.
      for (int i = 0; on && i < int(f.layer->objects.size()); ++i) {
        EXPECT_EQ(GetOwnRow(*f.layer, i), f.layer->GetObjectRow(i)) << c.expected.what << " position " << i;
      }
    }
  }
}

TEST(RowModel, RowObjectsAndCombinationRows) {
  for (const bool on : {true, false}) {
    MeasureFixture f;
    f.state.defaults.ShowSubobj = on ? 1 : 0;
    Mobj* lone = f.Add<Point>(QPoint(9, 9));
    Mobj* a = f.Add<Point>(QPoint(1, 1));
    Mobj* b = f.Add<Point>(QPoint(2, 2));
    Mobj* c = f.Add<Point>(QPoint(3, 3));
    f.layer->combinations.push_back(PresetOf({a, b, c}));
    f.layer->combinations.back().name = QStringLiteral("triple");
    SCOPED_TRACE(on ? "members shown" : "members hidden");

    // Shown: lone 0, a 1, b 2, c 3 and the combination 4. Hidden: lone 0 and the combination 1.
    const int combinationRow = on ? 4 : 1;
    for (const int position : {1, 2, 3}) EXPECT_EQ(GetCombinationRow(*f.layer, position), combinationRow);
    EXPECT_EQ(GetCombinationRow(*f.layer, 0), -1) << "in no combination";
    EXPECT_EQ(GetCombinationRow(*f.layer, 7), -1) << "past the list";

    CCombination out;
    EXPECT_EQ(GetRowObject(*f.layer, 0, &out), lone);
    EXPECT_EQ(GetRowObject(*f.layer, combinationRow, &out), nullptr);
    EXPECT_EQ(out.name, QStringLiteral("triple")) << "the combination row gives a copy";
    EXPECT_EQ(out.members.size(), 3u);
    // A fresh combination, to prove that rows outside the sequence, past the end or negative,
    // write nothing to it.
    CCombination untouched;
    EXPECT_EQ(GetRowObject(*f.layer, combinationRow + 1, &untouched), nullptr) << "past the rows";
    EXPECT_TRUE(untouched.members.empty());
    EXPECT_EQ(GetRowObject(*f.layer, -1, &untouched), nullptr);
    if (on) {
      // The output pointer may be null when the caller wants only the object.
      EXPECT_EQ(GetRowObject(*f.layer, 2, nullptr), b);
    }

    EXPECT_TRUE(IsCombinationMember(*f.layer, b));
    EXPECT_FALSE(IsCombinationMember(*f.layer, lone));
    // Position 3 is `c`, which closes the list. Shown, it has its own row 3 and not the
    // combination's row 4; hidden, it takes the combination's row 1.
    EXPECT_EQ(GetOwnRow(*f.layer, 3), on ? 3 : 1) << "the last member";
    EXPECT_EQ(GetOwnRow(*f.layer, 1), on ? 1 : -1) << "a first member";
  }
}

TEST(RowModel, OnlyPresetCombinationsMakeMembers) {
  MeasureFixture f;
  Mobj* a = f.Add<Point>(QPoint(1, 1));
  Mobj* b = f.Add<Point>(QPoint(2, 2));
  CCombination plain;
  // Without a type key the combination neither makes its objects members nor gets a row, so both
  // lookups find nothing.
  plain.members = {a, b};
  f.layer->combinations.push_back(plain);
  EXPECT_FALSE(IsCombinationMember(*f.layer, a));
  EXPECT_EQ(GetCombinationRow(*f.layer, 0), -1);
}

}  // namespace
}  // namespace kestrix
