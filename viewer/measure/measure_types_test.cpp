/*
 * Checks the display names and the offered list, and holds them against the names that the
 * settings write for the same type numbers, so that the two tables cannot drift apart unnoticed.
 */
#include "measure_types.h"

#include <gtest/gtest.h>

#include <set>

#include "preset_container.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(MeasureTypes, DisplayNames) {
  // -1 and 46 lie just outside the table's range of 0 to 45.
  for (const int none : {0, 1, 9, 26, 39, 41, 44, 45, -1, 46}) EXPECT_TRUE(GetMeasureTypeName(none).isEmpty()) << none;
  EXPECT_EQ(GetMeasureTypeName(8), QString("%1 (%2)").arg(xlate_qstring("ids_polygon"), xlate_qstring("ids_multicon")));
  EXPECT_EQ(GetMeasureTypeName(2), xlate_qstring("ids_point"));
  EXPECT_FALSE(GetMeasureTypeName(2).isEmpty());
  std::set<QString> names;
  for (const int32_t type : OfferedMeasureTypes()) {
    EXPECT_FALSE(GetMeasureTypeName(type).isEmpty()) << type;
    names.insert(GetMeasureTypeName(type));
  }
  // The set drops duplicates. Types 8 and 34 share the key ids_polygon, for example, and differ
  // only by the text in brackets.
  EXPECT_EQ(names.size(), size_t(kOfferedTypeCount)) << "offered names are distinct";
}

TEST(MeasureTypes, TheOfferedListStartsWithThePointAndEveryOfferedTypeHasAFileName) {
  const std::span<const int32_t> offered = OfferedMeasureTypes();
  ASSERT_EQ(offered.size(), 38u);
  EXPECT_EQ(offered[0], 2);
  EXPECT_EQ(offered[3], 5) << "the line is fourth";
  EXPECT_EQ(offered[37], 43);
  for (const int32_t type : offered) {
    const std::string json = MeasureTypeToJson(type);
    EXPECT_NE(json, "NONE") << type;
    // Reading the name back must give the same number, so two offered types cannot share a file
    // name.
    EXPECT_EQ(MeasureTypeFromJson(Json(json)), type) << type;
  }
  // The types the settings name in files and the types with display names agree,
  // apart from the two types without a display name that files still name.
  for (const MeasureTypeName& n : MeasureTypeNames()) {
    const bool named = !GetMeasureTypeName(n.type).isEmpty();
    // Types 1, 9, 26 and 45 have no display name either, so this check would fail if the settings'
    // list contained one of them.
    const bool expected = n.type != 0 && n.type != 39 && n.type != 41 && n.type != 44;
    EXPECT_EQ(named, expected) << n.type << " " << n.name;
  }
}

}  // namespace
}  // namespace kestrix
