// Relations between two selected objects: the pair table and the rows each relation
// gives, over real lines, angles, circles and two-line objects and over shapes with
// fixed values.
#include "relations.h"

#include <gtest/gtest.h>

#include <numbers>

#include "angle_object.h"
#include "property_set.h"
#include "rect_object.h"
#include "testing/circle_shapes.h"
#include "testing/line2_shapes.h"
#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MakeCircle;
using measure_test::MakeLine2;
using measure_test::MeasureFixture;
using measure_test::TestShape;

// What one call to AddRelationRows gave: its result and the caption and value of each row, copied
// so that they outlive the property set.
struct Rows {
  bool shown = false;
  std::vector<std::pair<QString, QString>> rows;
  // Finds the first row with the caption. Area and perimeter blocks repeat the mean and ratio
  // captions, so the later ones must be read by index. The fallback text makes a failed comparison
  // readable.
  QString Value(const QString& caption) const {
    for (const auto& [c, v] : rows) {
      if (c == caption) return v;
    }
    return QStringLiteral("(none)");
  }
  std::vector<QString> Captions() const {
    std::vector<QString> out;
    for (const auto& r : rows) out.push_back(r.first);
    return out;
  }
};

Rows Relate(const Mobj& a, const Mobj& b) {
  CPropertySet set;
  set.mode = CPropertySet::kResults;
  Rows out;
  out.shown = AddRelationRows(set, a, b);
  for (const ResultRow& r : set.valueRows) out.rows.emplace_back(r.name, r.value);
  return out;
}

QString Key(const char* key) { return xlate_qstring(key); }
QString Numbered(const char* key, int n) { return QStringLiteral("%1.%2").arg(xlate_qstring(key)).arg(n); }

// The bounds keep the given direction and are not normalised here, so a line may run from right to
// left.
Rect* Line(MeasureFixture& f, QPoint a, QPoint b) {
  Rect* r = f.Add<Rect>(uint32_t(Rect::kLine), a);
  r->bounds = {a.x(), a.y(), b.x(), b.y()};
  return r;
}

// Places one arm's end, the vertex and the other arm's end, in that order. The last point is only
// tracked, not added.
Angle* AngleOf(MeasureFixture& f, QPoint a, QPoint v, QPoint c) {
  Angle* o = f.Add<Angle>(a, false);
  o->TrackPoint(v, 0);
  o->AddPoint(v, 0);
  o->TrackPoint(c, 0);
  return o;
}

TEST(RelationTable, EachPairMeetsItsFirstRowInEitherOrder) {
  // Kinds 0 to 30 cover every kind the table uses, so all its pairs are tried in both orders.
  for (int a = 0; a <= 30; ++a) {
    for (int b = 0; b <= 30; ++b) {
      bool reversed = false, back = false;
      const int n = FindRelationRow(a, b, &reversed);
      EXPECT_EQ(FindRelationRow(b, a, &back), n) << a << "/" << b;
      if (n == 0) continue;
      // Rows 56 and 57 hold {6, 5} and {6, 3}, which rows 38 and 28 already answer in the other
      // order.
      EXPECT_NE(n, 56);
      EXPECT_NE(n, 57);
      const RelationPair& row = RelationRow(n);
      EXPECT_EQ(reversed ? row.second : row.first, a);
      EXPECT_EQ(reversed ? row.first : row.second, b);
      // The result must be the lowest row for the pair, counting rows that name it the other way
      // round.
      for (int earlier = 1; earlier < n; ++earlier) {
        const RelationPair& e = RelationRow(earlier);
        EXPECT_FALSE((e.first == a && e.second == b) || (e.first == b && e.second == a)) << earlier << " before " << n;
      }
    }
  }
  bool reversed = false;
  EXPECT_EQ(FindRelationRow(6, 5, &reversed), 38) << "a polygon with an ellipse";
  EXPECT_TRUE(reversed);
  EXPECT_EQ(FindRelationRow(3, 6, &reversed), 28);
  EXPECT_EQ(FindRelationRow(7, 0, &reversed), 0) << "a text has no relations";
}

TEST(Relations, PolygonAndEllipseInEitherOrder) {
  MeasureFixture f;
  TestShape* polygon = f.Add<TestShape>(8, 6);
  // Centres (0, 0) and (3, 4) are 5 apart. Kind 5 comes first in the matching row, so both orders
  // must divide the ellipse by the polygon: 50 / 100 and 20 / 40, each 0.50.
  polygon->centre = {{0, 0}};
  polygon->area = 100;
  polygon->length = 40;
  TestShape* ellipse = f.Add<TestShape>(7, 5);
  ellipse->centre = {{3, 4}};
  ellipse->area = 50;
  ellipse->length = 20;
  for (const auto& [a, b] : {std::pair<Mobj*, Mobj*>{polygon, ellipse}, std::pair<Mobj*, Mobj*>{ellipse, polygon}}) {
    const Rows r = Relate(*a, *b);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.Captions(), (std::vector<QString>{Key("ids_sheet9"), Numbered("ids_sheet4", 1), Numbered("ids_sheet4", 2),
                                                  Key("ids_avg"), Key("ids_ratio"), Numbered("ids_perimeter", 1),
                                                  Numbered("ids_perimeter", 2), Key("ids_avg"), Key("ids_ratio")}));
    // Rows 0 to 8 are the distance, two areas with mean and ratio, then two perimeters with mean
    // and ratio.
    EXPECT_EQ(r.rows[0].second, QStringLiteral("5.00"));
    EXPECT_EQ(r.rows[1].second, QStringLiteral("50.00")) << "the ellipse first";
    EXPECT_EQ(r.rows[4].second, QStringLiteral("0.50"));
    EXPECT_EQ(r.rows[8].second, QStringLiteral("0.50"));
  }
  // Now 50 / 0 gives an infinite ratio. With the ellipse's length gone no perimeter rows follow,
  // so the caption belongs to the area ratio alone.
  polygon->area = 0;
  ellipse->length.reset();
  EXPECT_EQ(Relate(*polygon, *ellipse).Value(Key("ids_ratio")), QStringLiteral("inf")) << "as the C library prints it";
}

TEST(Relations, TwoLines) {
  MeasureFixture f;
  Rect* horizontal = Line(f, {0, 100}, {200, 100});
  const Rows apart = Relate(*horizontal, *Line(f, {300, 0}, {300, 50}));
  EXPECT_EQ(apart.Value(Key("ids_intersection")), Key("ids_na")) << "crossing outside a segment";
  EXPECT_EQ(apart.Value(Key("ids_angle")), QStringLiteral("90.00"));
  EXPECT_EQ(Relate(*horizontal, *Line(f, {50, 0}, {50, 150})).Value(Key("ids_intersection")),
            QStringLiteral("(50.00, 100.00)"));
  Rect* vertical = Line(f, {10, 10}, {10, 110});
  // Lines have no direction here: reversing the ends, flipping the slope or swapping the operands
  // must still give 45 degrees, not 135.
  for (Rect* diagonal : {Line(f, {0, 0}, {100, 100}), Line(f, {100, 100}, {0, 0}), Line(f, {0, 100}, {100, 0})}) {
    EXPECT_EQ(Relate(*vertical, *diagonal).Value(Key("ids_angle")), QStringLiteral("45.00"));
    EXPECT_EQ(Relate(*diagonal, *vertical).Value(Key("ids_angle")), QStringLiteral("45.00"));
  }
  const Rows lengths = Relate(*horizontal, *vertical);
  EXPECT_EQ(lengths.Value(Numbered("ids_sheet5", 1)), QStringLiteral("200.00"));
  EXPECT_EQ(lengths.Value(Key("ids_ratio")), QStringLiteral("2.00"));
}

TEST(Relations, TwoAnglesInEveryUnit) {
  MeasureFixture f;
  f.state.defaults.ShowAllAngle = 1;
  // Offsets of 866 and 500 give angles of about 30.0007 and 59.9993 degrees, which become 30.00
  // and 60.00 at two decimals.
  Angle* thirty = AngleOf(f, {200, 100}, {100, 100}, {100 + 866, 100 - 500});
  Angle* sixty = AngleOf(f, {200, 100}, {100, 100}, {100 + 500, 100 - 866});
  const Rows r = Relate(*thirty, *sixty);
  EXPECT_TRUE(r.shown);
  // Two angles and their mean in three units each, plus one ratio without a unit: 3 * 3 + 1 = 10.
  ASSERT_EQ(r.rows.size(), 10u) << "six numbered angle rows, three means and the ratio";
  const auto unit = [](const QString& caption, const char* key) { return QStringLiteral("%1 (%2)").arg(caption, xlate_qstring(key)); };
  EXPECT_EQ(r.Value(unit(Numbered("ids_angle", 1), "ids_angle1")), QStringLiteral("30.00"));
  EXPECT_EQ(r.Value(unit(Numbered("ids_angle", 2), "ids_angle1")), QStringLiteral("60.00"));
  EXPECT_EQ(r.Value(unit(Key("ids_avg"), "ids_angle1")), QStringLiteral("45.00"));
  EXPECT_EQ(r.Value(Key("ids_ratio")), QStringLiteral("0.50"));
}

TEST(Relations, NoRowsForATextOrEqualNcrAreas) {
  MeasureFixture f;
  TestShape* ncr = f.Add<TestShape>(42, 29);
  // Areas 30 and 30 give 30 / 0, which is refused, while 10 and 30 give 10 / 20 = 0.5. Relating
  // the second shape to itself shows that equal areas, not the kind, cause the refusal.
  ncr->areas = {{30, 30}};
  TestShape* other = f.Add<TestShape>(42, 29);
  other->areas = {{10, 30}};
  EXPECT_FALSE(Relate(*ncr, *other).shown);
  EXPECT_TRUE(Relate(*other, *other).shown);
  TestShape* text = f.Add<TestShape>(0, 7);
  // The text has a centre, so only its kind, absent from the table, keeps the distance from being
  // shown.
  text->centre = {{1, 1}};
  TestShape* point = f.Add<TestShape>(2, 0);
  point->centre = {{5, 5}};
  const Rows r = Relate(*text, *point);
  EXPECT_FALSE(r.shown);
  EXPECT_TRUE(r.rows.empty());
}

TEST(Relations, ParallelLinesMeetCentres) {
  MeasureFixture f;
  // The parallels lie at y = 0 and y = 40, and the cross has lines at y = 0 and x = 30. The
  // circle's centre (50, 20) is therefore 20 from each of them.
  Line2* parallels = MakeLine2(f, Line2::kParallel2, {{0, 0}, {100, 0}, {0, 40}, {100, 40}});
  Line2* cross = MakeLine2(f, Line2::kVertical4P, {{0, 0}, {100, 0}, {30, 20}, {30, 90}});
  Line2* pairs = MakeLine2(f, Line2::kParallel4, {{0, 0}, {100, 0}, {0, 10}, {100, 10}, {0, 50}, {100, 50}, {0, 60}, {100, 60}});
  Circle* circle = MakeCircle(f, Circle::kCentrePoint, {{50, 20}, {60, 20}});
  Circle* two = MakeCircle(f, Circle::kTwoCircles, {{50, 20}, {55, 20}, {200, 60}, {205, 60}});
  TestShape* point = f.Add<TestShape>(2, 0);
  point->centre = {{10, 30}};

  // Two lines against one centre: numbered distances to each line.
  const Rows toCircle = Relate(*circle, *parallels);
  EXPECT_EQ(toCircle.Value(Numbered("ids_sheet9", 1)), QStringLiteral("20.00"));
  EXPECT_EQ(toCircle.Value(Numbered("ids_sheet9", 2)), QStringLiteral("20.00"));
  const Rows crossToCircle = Relate(*cross, *circle);
  EXPECT_EQ(crossToCircle.Value(Numbered("ids_sheet9", 2)), QStringLiteral("20.00"));
  EXPECT_EQ(Relate(*point, *parallels).Value(Numbered("ids_sheet9", 2)), QStringLiteral("10.00"));
  // Centre lines of the two pairs (at 5 and 55) against a circle.
  const Rows pairsToCircle = Relate(*pairs, *circle);
  // The circle's centre is at y = 20, so the distances are 20 - 5 = 15 and 55 - 20 = 35.
  EXPECT_EQ(pairsToCircle.Value(Numbered("ids_sheet9", 1)), QStringLiteral("15.00"));
  EXPECT_EQ(pairsToCircle.Value(Numbered("ids_sheet9", 2)), QStringLiteral("35.00"));
  // Two centres against two lines, in either order: centre 1 to lines 1 and 2, then centre 2.
  for (const auto& r : {Relate(*parallels, *two), Relate(*two, *parallels), Relate(*two, *pairs)}) {
    EXPECT_EQ(r.Captions(), (std::vector<QString>{Numbered("ids_sheet9", 1), Numbered("ids_sheet9", 2),
                                                  Numbered("ids_sheet9", 3), Numbered("ids_sheet9", 4)}));
  }
  const Rows centres = Relate(*parallels, *two);
  // Centres (50, 20) and (200, 60) against y = 0 and y = 40 give 20, 20, 60 and 20. The second
  // centre lies past the line ends at x = 100 and still gives 60, so the distance is measured to
  // the extended line.
  EXPECT_EQ(centres.rows[0].second, QStringLiteral("20.00"));
  EXPECT_EQ(centres.rows[3].second, QStringLiteral("20.00"));
  EXPECT_EQ(centres.rows[2].second, QStringLiteral("60.00"));
  // The angle between the first lines of two two-line objects.
  EXPECT_EQ(Relate(*parallels, *pairs).Value(Key("ids_angle")), QStringLiteral("0.00"));
  // The first parallel runs along y = 0 and the cross's second line along x = 30, hence 90 degrees
  // for .2.
  const Rows angles = Relate(*parallels, *cross);
  EXPECT_EQ(angles.Value(Numbered("ids_angle", 2)), QStringLiteral("90.00"));
}

}  // namespace
}  // namespace kestrix
