// The rectangle family: records of every format version, written by hand here, and
// the values of each subtype.
#include "rect_object.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

#include "object_record.h"
#include "shape_geometry.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"
#include "testing/record_test.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::PointRecordFields;
using measure_test::PutU32;
using measure_test::RecordWithTail;

using measure_test::AsSpan;

// Holds the values as they stand in the record, before the reader limits them. The arrow codes are
// signed so that a test can store a negative one.
struct RectFields {
  uint32_t subtype = 0;
  int32_t arrow1 = 0, arrow2 = 0;
  int32_t thirdX = 0, thirdY = 0;
  uint32_t options = 0;
};

// The rectangle's part as format `version` stores it; the bytes that older versions
// carry and readers skip are filled with 0xEE.
std::string RectTail(int version, const RectFields& r) {
  // The order of the appends is the layout. For a dimension line the part is 28 bytes in version
  // 3, 36 in version 14 and 24 in version 22. The 0xEE filler makes a reader that skips too few or
  // too many bytes come out with visibly wrong values.
  std::string t;
  PutU32(t, r.subtype);
  if (version < 4) t += std::string(8, '\xEE');
  PutU32(t, uint32_t(r.arrow1));
  PutU32(t, uint32_t(r.arrow2));
  if (version >= 4 && version <= 14) t += std::string(16, '\xEE');
  // Subtypes 7 to 9 are the dimension lines, and just these store a third point. The fields behind
  // it therefore start 8 bytes later than for other subtypes.
  if (r.subtype >= 7 && r.subtype <= 9) {
    PutU32(t, uint32_t(r.thirdX));
    PutU32(t, uint32_t(r.thirdY));
  }
  // Version 15 has neither the 16 filler bytes nor the options, which makes it the shortest
  // layout.
  if (version > 15) PutU32(t, r.options);
  return t;
}

// The corners (10, 20) and (110, 70) differ in all four numbers, so a swapped pair would show up
// in the point checks.
PointRecordFields RectBase() {
  PointRecordFields f;
  f.kind = 3;
  f.left = 10, f.top = 20, f.right = 110, f.bottom = 70;
  f.labelMix = 0x800;  // the name: shown by every kind, so masking keeps it
  f.legacyItem = 0;    // written as 0 since the label items took its place
  return f;
}

using RectRecords = measure_test::RecordTest;

TEST_F(RectRecords, EachVersionReadsItsFields) {
  struct Case {
    uint32_t subtype;
    int32_t a1, a2;
    // Expected.
    int32_t e1, e2;
  };
  const Case cases[] = {
      {0, 4, 4, 0, 0},  // shapes without arrows keep none
      {2, 1, 2, 0, 0},
      {3, 9, 4, 5, 4},   // a line's codes end at 5
      {3, -3, 2, 0, 2},
      {6, 3, 7, 0, 2},   // an arrow's head code ends at 2, its first code is none
      {7, 2, 0, 2, 2},   // a three-point line's code is both ends'
      {7, 5, 1, 2, 2},
  };
  // The versions stand on both sides of each change in the layout: 3 and 4 for the filler after
  // the subtype, 14 and 15 for the one after the arrows, 15 and 16 for the options.
  for (int version : {3, 4, 14, 15, 16, 22}) {
    for (const Case& c : cases) {
      // The third point and the options are passed for each subtype, but RectTail writes the third
      // point for dimension lines alone.
      const RectFields r{c.subtype, c.a1, c.a2, 40, -30, 0x5};
      const std::string bytes = RecordWithTail(version, RectBase(), RectTail(version, r));
      const std::unique_ptr<Mobj> o = Read(bytes, version);
      ASSERT_NE(o, nullptr) << "version " << version << " subtype " << c.subtype;
      // Read returns the base type, so the cast also proves that these records produce a Rect.
      const auto* rect = dynamic_cast<const Rect*>(o.get());
      ASSERT_NE(rect, nullptr);
      EXPECT_EQ(rect->subtype, c.subtype);
      EXPECT_EQ(rect->arrow1, c.e1) << version << "/" << c.subtype;
      EXPECT_EQ(rect->arrow2, c.e2) << version << "/" << c.subtype;
      // Records before version 16 have no options field, so the value must be 0 and not bytes
      // taken from what follows.
      EXPECT_EQ(rect->options, version >= 16 ? 0x5u : 0u) << version;
      EXPECT_EQ(rect->Point1(), QPoint(10, 20));
      EXPECT_EQ(rect->Point2(), QPoint(110, 70));
      if (c.subtype == 7) {
        EXPECT_EQ(rect->thirdPoint, QPoint(40, -30));
        EXPECT_EQ(rect->pointCount, 3) << "a read dimension line is complete";
      }
      EXPECT_TRUE(rect->bComplete);
    }
  }
}

TEST_F(RectRecords, WritingTheCurrentVersionGivesTheStoredBytes) {
  for (uint32_t subtype : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
    // What each subtype keeps: no arrows for the shapes, one head for the arrow, one
    // code for both ends of a dimension line.
    const RectFields stored = subtype <= 2    ? RectFields{subtype, 0, 0, 0, 0, 0x4}
                              : subtype == 6 ? RectFields{subtype, 0, 1, 0, 0, 0}
                              : subtype >= 7 ? RectFields{subtype, 2, 2, 40, -30, 0x3}
                                             : RectFields{subtype, 2, 1, 0, 0, 0x3};
    // The values must already be in the form the reader leaves them in. An arrow stored with first
    // code 2, for example, would be read as 0 and written back as different bytes, and the
    // comparison below would fail without any error in the writer.
    const std::string golden = RecordWithTail(22, RectBase(), RectTail(22, stored));
    const std::unique_ptr<Mobj> o = Read(golden, 22);
    ASSERT_NE(o, nullptr) << subtype;
    EXPECT_EQ(measure_test::WrittenRecord(*o), golden) << subtype;
    // GetRecordSize is computed apart from the bytes just compared, so it has to follow the same
    // rule for the optional third point.
    EXPECT_EQ(o->GetRecordSize(), golden.size()) << subtype;
  }
}

TEST_F(RectRecords, OptionsThatSpellTheMarkerStayARectangle) {
  // Found by fuzzing: a rectangle whose stored options are the bytes "POLY" was
  // written back ending in the marker and read again as a three-point rectangle.
  const std::string bytes = RecordWithTail(22, RectBase(), RectTail(22, {0, 0, 0, 0, 0, 0x594C4F50u | 0x4}));
  const std::unique_ptr<Mobj> o = Read(bytes, 22);
  ASSERT_NE(dynamic_cast<Rect*>(o.get()), nullptr);
  // Reading keeps the option bits it knows and drops the others, so kCross is all that is left of
  // this large value.
  EXPECT_EQ(static_cast<Rect*>(o.get())->options, Rect::kCross);
  // The record is written and read once more, because the type is chosen from the bytes and must
  // still come out as a Rect.
  EXPECT_NE(dynamic_cast<Rect*>(Read(measure_test::WrittenRecord(*o), 22).get()), nullptr);
}

TEST_F(RectRecords, ShortRecordsAreRefused) {
  for (int version : {3, 14, 22}) {
    // Subtype 7 is used because its part includes the third point. In version 22 the part has
    // exactly 24 bytes, so the largest cut removes all of it; in versions 3 and 14 some bytes
    // remain.
    const std::string whole = RecordWithTail(version, RectBase(), RectTail(version, {7, 1, 1, 5, 5, 0}));
    // Every cut inside the rectangle's part, with the size field telling the truth.
    for (size_t cut = 4; cut <= 24; cut += 4) {
      std::string shorter = whole.substr(0, whole.size() - cut);
      const uint32_t size = uint32_t(shorter.size());
      // The record starts with its size as four bytes, lowest first. Storing the new length there
      // means the record is refused for its missing fields and not for a size that disagrees with
      // the data. A length of 300, for example, is written as 2C 01 00 00.
      for (int i = 0; i < 4; ++i) shorter[size_t(i)] = char(uint8_t(size >> (8 * i)));
      EXPECT_EQ(Read(shorter, version), nullptr) << version << " cut " << cut;
    }
  }
}

// ---- Values.

struct Values {
  // An empty optional means that the getter returned false, which is different from a value of 0.
  // The horizontal line has angle 0, while the rectangle has no angle at all.
  std::optional<double> area, length, angle, width, height, eccentricity;
  std::optional<std::array<double, 2>> end1, end2, centre, radii;
};

Values ValuesOf(const Mobj& o) {
  Values v;
  // The variables are shared by all calls, so each value is copied out only after its getter has
  // returned true; otherwise a result from an earlier call could be taken for the next one.
  double d = 0, p[2] = {0, 0};
  if (o.GetArea(&d)) v.area = d;
  if (o.GetLength(&d)) v.length = d;
  if (o.GetAngle(&d)) v.angle = d;
  if (o.GetWidth(&d)) v.width = d;
  if (o.GetHeight(&d)) v.height = d;
  if (o.GetEccentricity(&d)) v.eccentricity = d;
  if (o.GetEndPoint1(p)) v.end1 = std::array<double, 2>{p[0], p[1]};
  if (o.GetEndPoint2(p)) v.end2 = std::array<double, 2>{p[0], p[1]};
  if (o.GetCenter(p)) v.centre = std::array<double, 2>{p[0], p[1]};
  if (o.GetRadiusPair(p)) v.radii = std::array<double, 2>{p[0], p[1]};
  return v;
}

void ExpectNear(const std::optional<double>& got, const std::optional<double>& want, const char* what) {
  // ASSERT leaves just this helper, not the calling test, so the remaining values of a case are
  // still compared. It also protects the dereference of got below.
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-9) << what;
  }
}

void ExpectNear(const std::optional<std::array<double, 2>>& got, const std::optional<std::array<double, 2>>& want,
                const char* what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (want) {
    EXPECT_NEAR((*got)[0], (*want)[0], 1e-9) << what;
    EXPECT_NEAR((*got)[1], (*want)[1], 1e-9) << what;
  }
}

using A2 = std::array<double, 2>;

TEST(RectValues, EachSubtypeAnswersItsValues) {
  MeasureFixture f;
  constexpr double kPi = std::numbers::pi;
  struct Case {
    const char* what;
    uint32_t subtype;
    QPoint p1, p2, third;
    Values want;
  };
  // Values are listed in the order of the struct's fields. For rectangles and plain lines end1 is
  // the second point and end2 the first; for dimension lines end1 is the foot of the first point.
  // Angles count upwards although y grows downwards, so (0, 0) to (30, -40) gives atan2(40, 30).
  // The oblique dimension points down to the right and its angle is folded into the upper half,
  // 3π/4. Its first foot is (0, 0) projected on y = x + 10, that is (-5, 5).
  const std::vector<Case> cases = {
      {"rectangle", 0, {10, 20}, {40, 60}, {}, {1200, 140, {}, 30, 40, {}, A2{40, 60}, A2{10, 20}, A2{25, 40}, {}}},
      {"rectangle drawn backwards", 0, {40, 60}, {10, 20}, {},
       {1200, 140, {}, 30, 40, {}, A2{10, 20}, A2{40, 60}, A2{25, 40}, {}}},
      {"ellipse", 2, {0, 0}, {40, 20}, {},
       {200 * kPi, EllipsePerimeter(20, 10), {}, {}, {}, std::sqrt(1 - 0.25), {}, {}, A2{20, 10}, A2{20, 10}}},
      {"flat ellipse x1 = x2", 2, {5, 0}, {5, 30}, {}, {0, 60, {}, {}, {}, {}, {}, {}, A2{5, 15}, A2{0, 15}}},
      {"flat ellipse y1 = y2", 2, {0, 5}, {30, 5}, {}, {0, 60, {}, {}, {}, {}, {}, {}, A2{15, 5}, A2{15, 0}}},
      {"round ellipse", 2, {0, 0}, {20, 20}, {}, {100 * kPi, 20 * kPi, {}, {}, {}, 0, {}, {}, A2{10, 10}, A2{10, 10}}},
      {"free line", 3, {0, 0}, {30, -40}, {}, {{}, 50, std::atan2(40, 30), {}, {}, {}, A2{30, -40}, A2{0, 0}, A2{15, -20}, {}}},
      {"line up-left", 3, {30, 40}, {0, 0}, {}, {{}, 50, kPi - std::atan2(40, 30), {}, {}, {}, A2{0, 0}, A2{30, 40}, A2{15, 20}, {}}},
      {"vertical line", 4, {7, 0}, {7, 9}, {}, {{}, 9, kPi / 2, {}, {}, {}, A2{7, 9}, A2{7, 0}, A2{7, 4.5}, {}}},
      {"horizontal line", 5, {0, 3}, {8, 3}, {}, {{}, 8, 0, {}, {}, {}, A2{8, 3}, A2{0, 3}, A2{4, 3}, {}}},
      {"arrow", 6, {0, 0}, {8, 6}, {}, {{}, {}, {}, {}, {}, {}, A2{8, 6}, A2{0, 0}, A2{4, 3}, {}}},
      // Dimension lines: the feet lie on the parallel through the third point.
      {"vertical dimension", 7, {10, 0}, {10, 20}, {30, 99}, {{}, 20, kPi / 2, {}, {}, {}, A2{30, 0}, A2{30, 20}, A2{30, 10}, {}}},
      {"horizontal dimension", 7, {0, 5}, {20, 5}, {99, -7}, {{}, 20, 0, {}, {}, {}, A2{0, -7}, A2{20, -7}, A2{10, -7}, {}}},
      // Oblique: along y = x, third point (0, 10); the parallel is y = x + 10.
      {"oblique dimension", 7, {0, 0}, {10, 10}, {0, 10},
       {{}, std::sqrt(200.0), 3 * kPi / 4, {}, {}, {}, A2{-5, 5}, A2{5, 15}, A2{0, 10}, {}}},
      {"oblique, third point far away", 8, {0, 0}, {10, 10}, {500, -3000},
       {{}, std::sqrt(200.0), 3 * kPi / 4, {}, {}, {}, {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    Rect* r = f.Add<Rect>(c.subtype, c.p1);
    // The bounds keep the order of the two points. The rectangle drawn backwards relies on this:
    // its ends swap while width and height stay positive.
    r->bounds = {c.p1.x(), c.p1.y(), c.p2.x(), c.p2.y()};
    if (r->IsLine3()) {
      r->thirdPoint = c.third;
      r->pointCount = 3;
    }
    const Values got = ValuesOf(*r);
    ExpectNear(got.area, c.want.area, c.what);
    ExpectNear(got.length, c.want.length, c.what);
    ExpectNear(got.angle, c.want.angle, c.what);
    ExpectNear(got.width, c.want.width, c.what);
    ExpectNear(got.height, c.want.height, c.what);
    ExpectNear(got.eccentricity, c.want.eccentricity, c.what);
    // Subtype 8 with its distant third point is checked for length and angle, which depend on the
    // first two points alone. Its ends and centre are left out of the comparison.
    if (c.subtype != 8) {
      ExpectNear(got.end1, c.want.end1, c.what);
      ExpectNear(got.end2, c.want.end2, c.what);
      ExpectNear(got.centre, c.want.centre, c.what);
    }
    ExpectNear(got.radii, c.want.radii, c.what);
  }
}

TEST(RectValues, ADimensionLineWithTwoPointsHasNoEndsOrCentre) {
  MeasureFixture f;
  Rect* r = f.Add<Rect>(7u, QPoint(0, 0));
  // TrackPoint moves the second point but does not add the third, so the parallel that carries the
  // feet is not known yet. Ends, centre and calibrated points need it; the length is the distance
  // of the two points and is available already.
  r->TrackPoint({10, 10}, 0);
  double p[2];
  EXPECT_EQ(r->pointCount, 2);
  EXPECT_FALSE(r->GetEndPoint1(p));
  EXPECT_FALSE(r->GetCenter(p));
  std::vector<std::array<double, 2>> points;
  EXPECT_EQ(r->GetCalibratedPoints(points), 0);
  double length = 0;
  EXPECT_TRUE(r->GetLength(&length));
}

TEST(RectValues, CalibratedValuesAreDividedByTheScale) {
  MeasureFixture f;
  f.state.units.CurrentUnit = 3;  // millimetre
  // This resolution gives 2000 pixels to the millimetre. The sides 4000 and 2000 become 2 and 1,
  // the perimeter 2 * (2 + 1) = 6, and the area is divided by the scale twice: 8,000,000 / 2000² =
  // 2.
  f.container->resolution = 2'000'000;
  Rect* rect = f.Add<Rect>(0u, QPoint(0, 0));
  rect->bounds = {0, 0, 4000, 2000};
  double v = 0;
  ASSERT_TRUE(rect->GetArea(&v));
  EXPECT_DOUBLE_EQ(v, 2.0);
  ASSERT_TRUE(rect->GetWidth(&v));
  EXPECT_DOUBLE_EQ(v, 2.0);
  ASSERT_TRUE(rect->GetLength(&v));
  EXPECT_DOUBLE_EQ(v, 6.0);
  Rect* line = f.Add<Rect>(7u, QPoint(0, 0));
  line->bounds = {0, 0, 0, 6000};
  line->thirdPoint = {2000, 0};
  line->pointCount = 3;
  std::vector<std::array<double, 2>> points;
  // The calibrated points are the feet on the dimension line, not the measured points. The third
  // point moves the line to x 2000, so the feet (2000, 0) and (2000, 6000) become (1, 0) and (1,
  // 3).
  ASSERT_EQ(line->GetCalibratedPoints(points), 2);
  EXPECT_DOUBLE_EQ(points[0][0], 1.0);
  EXPECT_DOUBLE_EQ(points[1][1], 3.0);
}

TEST(RectValues, ACropMovesTheThirdPointWithTheTwo) {
  MeasureFixture f;
  Rect* line = f.Add<Rect>(9u, QPoint(10, 10));
  line->bounds = {10, 10, 50, 10};
  line->thirdPoint = {30, 40};
  line->pointCount = 3;
  // The new origin is subtracted from each point, so (30, 40) becomes (25, 32). If the third point
  // stayed behind, the dimension line would change its distance from the measured points.
  line->ShiftOrigin(5, 8);
  EXPECT_EQ(line->Point1(), QPoint(5, 2));
  EXPECT_EQ(line->Point2(), QPoint(45, 2));
  EXPECT_EQ(line->thirdPoint, QPoint(25, 32));
  Rect* rect = f.Add<Rect>(0u, QPoint(10, 10));
  // A rectangle's unused third point must stay at (0, 0); shifting it as well would leave (-5,
  // -8).
  rect->ShiftOrigin(5, 8);
  EXPECT_EQ(rect->thirdPoint, QPoint(0, 0)) << "only dimension lines have a third point";
}

TEST(RectValues, TypesKindsAndHandlesBySubtype) {
  MeasureFixture f;
  const struct {
    uint32_t subtype;
    int type, kind, handles;
  } rows[] = {{0, 6, 3, 8}, {1, 5, -1, 8}, {2, 7, 5, 8}, {3, 5, 2, 2}, {4, 19, 2, 2}, {5, 20, 2, 2},
              {6, 26, 18, 2}, {7, 27, 2, 2}, {8, 28, 2, 2}, {9, 29, 2, 2}, {12, 5, -1, 2}};
  for (const auto& row : rows) {
    // A new dimension line starts with pointCount 2, which is why subtypes 7 to 9 show two handles
    // here and not three. Subtype 12, which has no entry of its own, answers type 5 and kind -1
    // like subtype 1, but with two handles.
    Rect r(f.state, row.subtype, QPoint(1, 1));
    EXPECT_EQ(r.GetMeasureType(), row.type) << row.subtype;
    EXPECT_EQ(r.GetKind(), row.kind) << row.subtype;
    EXPECT_EQ(r.GetHandleCount(), row.handles) << row.subtype;
  }
}

TEST(RectValues, ConstructionTakesThePerTypeDefaults) {
  MeasureFixture f;
  // This is a reference into the state, so the settings below must be made before the objects are
  // constructed, as the constructor reads them from there.
  TypeDefaults& line = f.state.defaults[TypeKey::LINE];
  line.labelMix = 0x4;
  line.penWidth = 3;
  line.penColor = 0x123456;
  line.arrow1 = 2;
  line.arrow2 = 5;
  line.midpoint = 1;
  line.auxiliary = 1;
  line.labelpos = 1;
  f.state.defaults[TypeKey::ARROW].arrow = 1;
  f.state.defaults[TypeKey::ARROW].penStyle = 3;
  f.state.defaults[TypeKey::LINE3P].arrow = 2;
  f.state.defaults[TypeKey::ELLIPSE].bCross = 1;
  f.state.defaults[TypeKey::ELLIPSE].bBrush = 1;
  // Subtype 4, the vertical line, takes its settings from the LINE entry. Both points start at the
  // position given, so the new line has no length until it is tracked.
  const Rect l(f.state, 4, QPoint(3, 4));
  EXPECT_EQ(QRect(l.Point1(), l.Point2()), QRect(QPoint(3, 4), QPoint(3, 4)));
  EXPECT_EQ(l.logpen.lopnWidthX, 3);
  EXPECT_EQ(l.arrow1, 2);
  EXPECT_EQ(l.arrow2, 5);
  // The separate midpoint and auxiliary settings end up as two bits of the one options field.
  EXPECT_EQ(l.options, Rect::kMidpoint | Rect::kAuxiliary);
  EXPECT_EQ(l.labelpos, 1);
  const Rect a(f.state, 6, QPoint(0, 0));
  EXPECT_EQ(a.arrow1, 0);
  // The arrow's single setting goes to the second end, and the first end stays without a head.
  EXPECT_EQ(a.arrow2, 1);
  EXPECT_EQ(a.logpen.lopnStyle, 0u) << "arrows are always solid";
  EXPECT_EQ(a.labelMix, 11u);
  const Rect t(f.state, 7, QPoint(0, 0));
  // For a dimension line the one arrow setting is copied to both ends, the same rule that reading
  // a record follows.
  EXPECT_EQ(t.arrow1, 2);
  EXPECT_EQ(t.arrow2, 2);
  EXPECT_EQ(t.pointCount, 2);
  const Rect e(f.state, 2, QPoint(0, 0));
  EXPECT_EQ(e.options, Rect::kCross);
  EXPECT_EQ(e.bBrush, 1);
}

}  // namespace
}  // namespace kestrix
