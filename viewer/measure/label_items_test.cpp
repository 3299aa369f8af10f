/*
 * Checks what goes into a label's text: the items allowed for each kind, the unit suffixes and the
 * automatic names of combinations. The item tests call plain functions with literal tables of
 * cases. The unit and name tests change settings in a fixture's state and read the resulting
 * strings, so a setting left by one step carries over to the next within a test.
 */
#include "label_items.h"

#include <gtest/gtest.h>

#include "point_object.h"
#include "testing/measure_fixture.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

TEST(LabelItems, EachKindOffersItsItemsInMenuOrder) {
  // Covers every kind from 0 to 30 and then three kinds outside the table, which must give an
  // empty list rather than read past its end. The comparison is by sequence, so a changed menu
  // order fails too.
  const std::vector<std::pair<int, std::vector<uint8_t>>> cases = {
      {0, {11, 1}},          {1, {11, 8}},           {2, {11, 2}},       {3, {11, 9, 3, 10, 19}},
      {5, {11, 9, 3, 5, 12, 19}}, {6, {11, 9, 3, 19}}, {26, {11, 9, 3, 19}}, {8, {11, 4}},
      {14, {11, 4}},         {27, {11, 4}},          {9, {11, 2}},       {16, {11, 2}},
      {10, {11, 9, 3, 7, 6, 19}}, {12, {11, 9, 3, 7, 6, 19}}, {11, {11, 2, 7, 6, 8}}, {13, {11, 4, 19}},
      {17, {11, 14, 13, 15}}, {19, {11, 14, 13, 15}}, {18, {11}},        {20, {11, 16}},
      {21, {11, 17}},        {22, {11, 17}},         {23, {11, 18}},     {25, {11, 21, 22, 20}},
      {28, {11, 2, 21, 22, 20}}, {29, {11, 23}},     {30, {11, 23}},
      {4, {}},               {7, {}},                {15, {}},           {24, {}},
      {31, {}},              {-1, {}},               {1000, {}},
  };
  for (const auto& [kind, items] : cases) {
    const std::span<const uint8_t> got = GetLabelItemsForKind(kind);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), items) << "kind " << kind;
  }
}

TEST(LabelItems, MaskingKeepsOnlyTheKindsItems) {
  EXPECT_EQ(MaskLabelFlags(0, 0), 0u);
  EXPECT_EQ(MaskLabelFlags(~uint64_t(0), 7), 0u) << "text objects show no label items";
  // With all bits set, what remains is the kind's whole mask: bit 11 (0x800) and bit 1 (0x2).
  EXPECT_EQ(MaskLabelFlags(~uint64_t(0), 0), 0x802u);
  EXPECT_EQ(MaskLabelFlags(0x1 | 0x800, 0), 0x800u) << "item 0 is never allowed";
  // Bits 2 and 8 are both on the list of kind 11, so nothing is removed.
  EXPECT_EQ(MaskLabelFlags(0x4 | 0x100, 11), 0x104u);
}

TEST(LabelItems, MultiItemLabelsCountValuesAndKeys) {
  // Both inputs are varied because they are added up: a single value or a single key is not
  // enough, but one of each is.
  struct Case {
    uint64_t mix;
    std::vector<std::string> keys;
    bool multi;
  };
  const std::vector<Case> cases = {
      {1u << 11, {}, false},                      // the name alone
      {(1u << 11) | (1u << 2), {}, false},        // name and length
      {(1u << 2) | (1u << 9), {}, true},          // length and area
      {1u << 10, {}, true},                       // width and height alone
      {(1u << 13) | (1u << 20) | (1u << 2), {}, false},  // list items do not count
      {1u << 2, {"k"}, true},                     // a value and a key
      {0, {"k"}, false},
      {0, {"k", "l"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMultiItemLabel(c.mix, c.keys), c.multi) << std::hex << c.mix;
}

TEST(LabelItems, ListHelpersCompareWholeKeys) {
  // The explicit length 3 keeps the zero byte inside the key; built from the bare literal, the
  // string would end after "a".
  const std::vector<std::string> list = {"abc", std::string("a\0b", 3)};
  EXPECT_TRUE(StringListContains("abc", list));
  EXPECT_FALSE(StringListContains("ab", list));
  EXPECT_TRUE(StringListContains(std::string_view("a\0b", 3), list));
  // Would be found if the comparison stopped at the zero byte of the second entry.
  EXPECT_FALSE(StringListContains("a", list));

  // The key "one" is listed twice with opposite flags, so the answer 1 shows that the first entry
  // wins.
  const std::vector<LabelItem> items = {{"one", true}, {"two", false}, {"one", false}};
  EXPECT_EQ(FindNamedValue("one", items), 1);
  EXPECT_EQ(FindNamedValue("two", items), 0);
  EXPECT_EQ(FindNamedValue("absent", items), 0);
}

TEST(ValueUnits, UnitsFollowTheShowAndSpaceSettings) {
  MeasureFixture f;
  // Any unit other than 0 will do: entry 0 is the pixel, which uncalibrated lengths fall back to.
  f.state.units.CurrentUnit = 3;
  const QString current = f.state.units.table[3].Symbol();
  const QString pixel = f.state.units.table[0].Symbol();
  ASSERT_FALSE(current.isEmpty());
  // With equal symbols the calibrated and uncalibrated cases below could not be told apart.
  ASSERT_NE(current, pixel);
  const QString square = xlate_qstring("ids_square");
  ASSERT_FALSE(square.isEmpty());
  struct Case {
    uint32_t show, space;
    bool calibrated;
    QString length, area;
  };
  // The last row turns the unit off but leaves the space on: nothing at all is appended, not even
  // the space. For areas the space goes before the unit, and the square sign follows it directly.
  const std::vector<Case> cases = {
      {1, 0, true, current, current + square},
      {1, 1, true, " " + current, " " + current + square},
      {1, 0, false, pixel, pixel + square},
      {1, 1, false, " " + pixel, " " + pixel + square},
      {0, 1, true, "", ""},
  };
  for (const Case& c : cases) {
    f.state.defaults.DrawSize_Unit = c.show;
    f.state.defaults.DrawSize_Space = c.space;
    QString length = "1", area = "1";
    AppendLengthUnit(length, c.calibrated, f.state);
    AppendAreaUnit(area, c.calibrated, f.state);
    EXPECT_EQ(length, "1" + c.length);
    EXPECT_EQ(area, "1" + c.area);
  }
  // The angle unit's number picks the string by its name, and the space setting is on to show that
  // angles ignore it.
  for (int unit = 0; unit < 3; ++unit) {
    f.state.units.AngleUnit = unit;
    f.state.defaults.DrawSize_Unit = 1;
    f.state.defaults.DrawSize_Space = 1;
    QString angle = "1";
    AppendAngleUnit(angle, f.state);
    EXPECT_EQ(angle, "1" + xlate_qstring(("ids_anglesym" + std::to_string(unit)).c_str())) << "no space for angles";
    f.state.defaults.DrawSize_Unit = 0;
    angle = "1";
    AppendAngleUnit(angle, f.state);
    EXPECT_EQ(angle, "1");
  }
}

TEST(CombinationNames, CountEarlierCombinationsOfTheSameTypeInTheLayer) {
  MeasureFixture f;
  f.state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{"t1", "Pair", {2, 2}, {}, true},
                                                                      {"t2", "Trio", {2, 2, 2}, {}, true}};
  std::vector<Point*> p;
  for (int i = 0; i < 6; ++i) p.push_back(f.Add<Point>(QPoint(i, i)));
  // Adds a combination to the fixture's first layer. The order of the calls matters, because
  // automatic numbers count the earlier entries of the same type.
  const auto make = [&](const char* key, std::vector<Point*> members) {
    CCombination c;
    c.typeKey = key;
    c.members.assign(members.begin(), members.end());
    f.layer->combinations.push_back(c);
  };
  make("t1", {p[0], p[1]});
  make("t2", {p[2], p[3]});
  // Becomes "Pair2": the "Trio" in between has its own count and takes no number from the pairs.
  make("t1", {p[4], p[5]});
  make("absent", {p[1], p[2]});
  // A combination of the same type in another layer does not count.
  CLayer* other = f.container->AddLayer();
  Point* q = static_cast<Point*>(other->AddObject(std::make_unique<Point>(f.state, QPoint(1, 1))));
  CCombination elsewhere;
  elsewhere.typeKey = "t1";
  elsewhere.members = {q};
  other->combinations.push_back(elsewhere);

  QString name;
  // The pointers are taken after the last push_back, since a growing vector may move its elements
  // and leave earlier pointers dangling.
  const std::vector<std::pair<const CCombination*, QString>> cases = {
      {&f.layer->combinations[0], "Pair1"}, {&f.layer->combinations[1], "Trio1"},
      {&f.layer->combinations[2], "Pair2"}, {&other->combinations[0], "Pair1"}};
  for (const auto& [c, expected] : cases) {
    EXPECT_TRUE(c->GetName(name));
    EXPECT_EQ(name, expected);
  }
  EXPECT_FALSE(f.layer->combinations[3].GetName(name)) << "no such user type";
  // A name given to the combination itself replaces the built one, so "Pair2" is no longer
  // returned.
  f.layer->combinations[2].name = "Mine";
  EXPECT_TRUE(f.layer->combinations[2].GetName(name));
  EXPECT_EQ(name, "Mine");
  // The variable still holds "Mine" from the call before, so the empty string below shows that a
  // refused call clears it.
  f.state.defaults.Auto_Name = 0;
  EXPECT_FALSE(f.layer->combinations[0].GetName(name));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_TRUE(f.layer->combinations[2].GetName(name)) << "a user name needs no automatic naming";
}

}  // namespace
}  // namespace kestrix
