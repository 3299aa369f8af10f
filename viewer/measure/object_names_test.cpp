/*
 * Checks that names follow layer order, type prefixes, user names and the Auto_Name setting. The
 * tests change one of these and ask for the names again, so numbering kept from before the change
 * would show up as a wrong text.
 */
#include <gtest/gtest.h>

#include "name_prefixes.h"
#include "point_object.h"
#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::TestShape;

std::vector<QString> NamesOf(const CLayer& layer) {
  std::vector<QString> names;
  for (const auto& o : layer.objects) names.push_back(o->GetName());
  return names;
}

TEST(ObjectNames, PointsAreNumberedInLayerOrderAndRenumberedAfterADeletion) {
  MeasureFixture f;
  for (int i = 0; i < 3; ++i) f.Add<Point>(QPoint(i, i));
  EXPECT_EQ(NamesOf(*f.layer), (std::vector<QString>{"Pt1", "Pt2", "Pt3"}));
  // The former second and third points move up and become Pt1 and Pt2.
  f.layer->RemoveObject(f.layer->objects[0].get());
  EXPECT_EQ(NamesOf(*f.layer), (std::vector<QString>{"Pt1", "Pt2"}));
}

TEST(ObjectNames, AUserNamedPointStillCounts) {
  MeasureFixture f;
  f.Add<Point>(QPoint(1, 1));
  // The named point still uses up number 2, so the one after it stays Pt3.
  f.Add<Point>(QPoint(2, 2))->SetName("Mine");
  f.Add<Point>(QPoint(3, 3));
  EXPECT_EQ(NamesOf(*f.layer), (std::vector<QString>{"Pt1", "Mine", "Pt3"}));
  // An empty text removes the user's name, and the number of its position shows again.
  f.layer->objects[1]->SetName("");
  EXPECT_EQ(f.layer->objects[1]->GetName(), "Pt2");
}

TEST(ObjectNames, TypesSharingAPrefixTextAreNumberedTogether) {
  MeasureFixture f;
  // Types 5 and 27 use different prefix slots, 3 and 18, whose default texts are both "L".
  // Counting therefore has to compare the texts, not the slots.
  f.Add<TestShape>(5);   // line
  f.Add<TestShape>(27);  // three-point line
  f.Add<Point>(QPoint(1, 1));
  f.Add<TestShape>(5);
  EXPECT_EQ(NamesOf(*f.layer), (std::vector<QString>{"L1", "L2", "Pt1", "L3"}));
  // A changed prefix renames at once, parting the two kinds of line.
  ASSERT_TRUE(f.state.prefixes->SetNamePrefix(18, "T"));
  EXPECT_EQ(NamesOf(*f.layer), (std::vector<QString>{"L1", "T1", "Pt1", "L2"}));
  // ... and one made equal to another joins its numbering.
  ASSERT_TRUE(f.state.prefixes->SetNamePrefix(18, "Pt"));
  // The second object now comes before the point in the same numbering, so it takes Pt1 and pushes
  // the point to Pt2.
  EXPECT_EQ(NamesOf(*f.layer), (std::vector<QString>{"L1", "Pt1", "Pt2", "L2"}));
  f.state.defaults.Auto_Name = 0;
  EXPECT_EQ(NamesOf(*f.layer), (std::vector<QString>{"", "", "", ""}));
}

TEST(ObjectNames, EveryTypeTakesItsPrefix) {
  // Measurement type -> prefix number; 0: no automatic name.
  const std::array<int, 46> prefixSlots = {0,  0,  1,  2,  21, 3,  4,  5,  6,  0,  7,  8,  10, 9,  9,  9,
                                     11, 11, 8,  3,  3,  12, 12, 19, 13, 22, 0,  18, 18, 18, 24, 5,
                                     5,  4,  23, 14, 15, 16, 17, 20, 25, 26, 27, 28, 0,  0};
  for (int type = 0; type < 46; ++type) {
    // A new fixture for each type keeps the running number at 1.
    MeasureFixture f;
    const Mobj* o = f.Add<TestShape>(type);
    const int slot = prefixSlots[size_t(type)];
    EXPECT_EQ(NamePrefixSlotOfType(type), slot) << type;
    EXPECT_EQ(o->GetName(), slot == 0 ? QString() : DefaultNamePrefix(slot) + "1") << type;
  }
}

TEST(ObjectNames, TypeNamesComeFromTheTypeTable) {
  MeasureFixture f;
  EXPECT_EQ(f.Add<Point>(QPoint(1, 1))->GetTypeName(), xlate_qstring("ids_point"));
  EXPECT_TRUE(f.Add<TestShape>(9, 7)->GetTypeName().isEmpty());
}

TEST(ObjectNames, AnObjectOutsideALayerHasNoAutomaticName) {
  MeasureFixture f;
  // Built directly instead of through Add, so its layer stays null.
  Point loose(f.state, QPoint(1, 1));
  EXPECT_TRUE(loose.GetName().isEmpty());
  // 63 units plus a terminator fill the 64-unit name field of a record.
  loose.SetName(QString(70, QLatin1Char('x')));
  EXPECT_EQ(loose.GetName().size(), 63);
}

}  // namespace
}  // namespace kestrix
