// The polygon family: records of every format version written by hand here, the
// factory's choice for kind 3, refused counts, and the values of each kind.
#include "poly_object.h"

#include <gtest/gtest.h>

#include <numbers>

#include "imaging/dib_fixtures.h"
#include "object_record.h"
#include "rect_object.h"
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

// A packed point is one word with x in the low half and y in the high half. Going through uint16_t
// stops the sign bits of a negative x from spilling into y: (-20, 4) becomes 0x0004FFEC. The wide
// form spends a whole word on each coordinate.
void PutPoints(std::string& t, const std::vector<QPoint>& points, bool packed) {
  for (const QPoint& p : points) {
    if (packed) {
      PutU32(t, uint32_t(uint16_t(int16_t(p.x()))) | uint32_t(uint16_t(int16_t(p.y()))) << 16);
    } else {
      PutU32(t, uint32_t(p.x()));
      PutU32(t, uint32_t(p.y()));
    }
  }
}

// Kinds whose first outline can be packed. PolyTail adds the version condition, since before
// version 6 these kinds are written wide as well.
bool Packed(int kind) { return kind == 16 || kind == 26 || kind == 30; }

// The polygon's part as format `version` stores it.
std::string PolyTail(int version, int kind, const std::vector<QPoint>& first, const std::vector<QPoint>& second,
                     uint32_t options) {
  std::string t;
  PutU32(t, uint32_t(first.size()));
  PutPoints(t, first, Packed(kind) && version >= 6);
  // Kinds with a second outline. Its packing depends on kind 30 alone, so a version 5 record of
  // that kind has a wide first outline followed by a packed second one.
  if (kind == 22 || kind == 29 || kind == 30) {
    PutU32(t, uint32_t(second.size()));
    PutPoints(t, second, kind == 30);
  }
  // The options word exists from version 14 on; older records end with the points.
  if (version > 13) PutU32(t, options);
  // The marker has to be the very last thing in the record, because the factory tells the two kind
  // 3 classes apart by the ending.
  if (kind == 3) t += "POLY";
  return t;
}

PointRecordFields PolyBase(int kind) {
  PointRecordFields f;
  f.kind = kind;
  // The box is the extent of kOuter: x runs from -20 to 60 and y from 4 to 50.
  f.left = -20, f.top = 4, f.right = 60, f.bottom = 50;
  f.labelMix = 0x800;
  f.legacyItem = 0;
  return f;
}

using PolyRecords = measure_test::RecordTest;

// The negative x matters: it shows whether a reader of the packed form restores the sign.
const std::vector<QPoint> kOuter{{-20, 4}, {60, 10}, {40, 50}, {0, 30}, {10, 12}};
const std::vector<QPoint> kInner{{0, 10}, {20, 12}, {15, 25}};
// Five points of the ellipse of centre (10, 10) and semi-axes 10 and 5.
const std::vector<QPoint> kOnEllipse{{0, 10}, {20, 10}, {10, 5}, {10, 15}, {16, 14}};

TEST_F(PolyRecords, EachVersionReadsItsPoints) {
  // These versions stand on both sides of each format change in PolyTail: 5 and 6 around the
  // packing, 13 and 14 around the options word, with 22 as the current one.
  for (int version : {5, 6, 13, 14, 22}) {
    for (int kind : {3, 5, 6, 16, 22, 30}) {
      // Kind 5 is fitted after reading, so it needs points that really lie on an ellipse, or the
      // check of fitValid below could not hold.
      const std::vector<QPoint>& outer = kind == 5 ? kOnEllipse : kOuter;
      const std::string bytes =
          RecordWithTail(version, PolyBase(kind), PolyTail(version, kind, outer, kInner, Poly::kConnectionPoint));
      const std::unique_ptr<Mobj> o = Read(bytes, version);
      ASSERT_NE(o, nullptr) << "version " << version << " kind " << kind;
      const auto* poly = dynamic_cast<const Poly*>(o.get());
      ASSERT_NE(poly, nullptr) << kind;
      EXPECT_EQ(poly->kind, kind);
      EXPECT_EQ(poly->points, outer) << version << "/" << kind;
      if (poly->HasTwoOutlines()) {
        EXPECT_EQ(poly->points2, kInner) << version << "/" << kind;
      }
      // A record too old to hold options must leave them at 0, even though the helper was handed
      // kConnectionPoint.
      EXPECT_EQ(poly->options, version > 13 ? Poly::kConnectionPoint : 0u) << version;
      if (kind == 5) {
        EXPECT_TRUE(poly->fitValid) << "fitted after reading: " << version;
      }
    }
  }
}

TEST_F(PolyRecords, WritingTheCurrentVersionGivesTheStoredBytes) {
  // Kinds 17, 19, 26 and 29 join here. Comparing whole records also catches a field written in the
  // wrong order, which reading the points back might not show.
  for (int kind : {3, 5, 6, 16, 17, 19, 22, 26, 29, 30}) {
    const std::string golden = RecordWithTail(22, PolyBase(kind), PolyTail(22, kind, kOuter, kInner, 0x4));
    const std::unique_ptr<Mobj> o = Read(golden, 22);
    ASSERT_NE(o, nullptr) << kind;
    EXPECT_EQ(measure_test::WrittenRecord(*o), golden) << kind;
    // GetRecordSize has to agree with what the writer really produces, byte for byte.
    EXPECT_EQ(o->GetRecordSize(), golden.size()) << kind;
  }
}

TEST_F(PolyRecords, KindThreeIsARectangleUnlessItEndsInTheMarker) {
  const std::string poly = RecordWithTail(22, PolyBase(3), PolyTail(22, 3, kOuter, {}, 0));
  EXPECT_NE(dynamic_cast<Poly*>(Read(poly, 22).get()), nullptr);
  std::string rect = poly;
  // Only the last byte changes, so the ending reads "POLX". Kind, base fields and points stay as
  // they were, which proves that the marker alone decides the class.
  rect[rect.size() - 1] = 'X';
  EXPECT_NE(dynamic_cast<Rect*>(Read(rect, 22).get()), nullptr);
}

TEST_F(PolyRecords, CountsBeyondTheLimitOrTheRecordAreRefused) {
  // 32769 is just over the limit, and -1 is stored as 0xFFFFFFFF. Six is a permitted count, but
  // six wide points need 48 bytes and only 44 follow: five points and the options word.
  for (const int64_t count : {int64_t(32769), int64_t(-1), int64_t(6), int64_t(0x7FFFFFFF)}) {
    std::string tail;
    PutU32(tail, uint32_t(count));
    PutPoints(tail, kOuter, false);  // five points: one fewer than six
    PutU32(tail, 0);
    EXPECT_EQ(Read(RecordWithTail(22, PolyBase(6), tail), 22), nullptr) << count;
  }
  // The second outline alike.
  std::string tail;
  PutU32(tail, 3);
  PutPoints(tail, kInner, false);
  // The first outline is valid here, so the refusal can come only from the second count.
  PutU32(tail, 40000);
  PutU32(tail, 0);
  EXPECT_EQ(Read(RecordWithTail(22, PolyBase(22), tail), 22), nullptr);
}

// ---- Values.

Poly* Shape(MeasureFixture& f, int kind, std::vector<QPoint> points, std::vector<QPoint> second = {},
            uint32_t options = 0) {
  // The first point is read before the vector is moved from, and an empty list falls back to a
  // null point. The members are then replaced directly, so Fit and UpdateBounds must run
  // afterwards to bring the derived state in line with them.
  Poly* p = f.Add<Poly>(kind, points.empty() ? QPoint() : points[0], options);
  p->points = std::move(points);
  p->points2 = std::move(second);
  p->Fit();
  p->UpdateBounds();
  return p;
}

TEST(PolyValues, AThreePointRectangleWithTwoPointsHasOnlyAWidth) {
  MeasureFixture f;
  Poly* r = Shape(f, 3, {{0, 0}, {30, 40}});
  double v = 0;
  ASSERT_TRUE(r->GetWidth(&v));
  EXPECT_DOUBLE_EQ(v, 50);
  EXPECT_FALSE(r->GetHeight(&v));
  EXPECT_FALSE(r->GetArea(&v));
  EXPECT_FALSE(r->GetLength(&v));
  // The step from (30, 40) is (-8, 6), which is perpendicular to (30, 40) as -240 + 240 = 0. That
  // gives 50 by 10: area 500, perimeter 120. Neither Fit nor UpdateBounds follows, so both values
  // must come from the points as they stand.
  r->points.push_back({-8 + 30, 6 + 40});  // 10 along the perpendicular
  ASSERT_TRUE(r->GetArea(&v));
  EXPECT_DOUBLE_EQ(v, 500);
  ASSERT_TRUE(r->GetLength(&v));
  EXPECT_DOUBLE_EQ(v, 120);
}

TEST(PolyValues, TwoOutlineShapes) {
  MeasureFixture f;
  const std::vector<QPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A second outline of two points encloses nothing. The outer area is still reported, while the
  // values that need both outlines are refused.
  Poly* h = Shape(f, 22, square, {{0, 0}, {5, 0}});
  double v = 0, pair[2];
  ASSERT_TRUE(h->GetArea(&v));
  EXPECT_DOUBLE_EQ(v, 100);
  EXPECT_FALSE(h->GetAreaPair(pair));
  QString text;
  EXPECT_FALSE(h->FormatHollowness(text));
  EXPECT_FALSE(h->GetLength(&v));
  Poly* same = Shape(f, 22, square, square);
  ASSERT_TRUE(same->FormatHollowness(text));
  EXPECT_EQ(text, same->FormatNumber(100));
  // The ratio divides the inner area by what remains of the outer one. Equal squares leave 100 -
  // 100 = 0 as the divisor, so there is no text.
  Poly* ncr = Shape(f, 29, square, square);
  EXPECT_FALSE(ncr->FormatNcrRatio(text)) << "equal areas: the ratio is infinite";
  // The inner square covers 25 of 100, which leaves 75 for the ring.
  Poly* inner = Shape(f, 30, square, {{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  ASSERT_TRUE(inner->FormatNcrRatio(text));
  EXPECT_EQ(text, inner->FormatNumber(25.0 / 75.0));
}

TEST(PolyValues, SegmentsAndVertexAngles) {
  MeasureFixture f;
  // Kind 6 is closed, so two points already make two segments, there and back, but no angle.
  Poly* two = Shape(f, 6, {{0, 0}, {3, 4}});
  EXPECT_EQ(two->GetVertexAngleCount(), 0);
  EXPECT_EQ(two->GetSegmentCount(), 2);
  double v = 0;
  ASSERT_TRUE(two->GetSegmentLength(1, v));
  EXPECT_DOUBLE_EQ(v, 5) << "both segments are p0 p1";
  Poly* square = Shape(f, 6, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(square->GetSegmentCount(), 4);
  ASSERT_TRUE(square->GetSegmentLength(3, v));
  EXPECT_DOUBLE_EQ(v, 10) << "the closing segment";
  EXPECT_FALSE(square->GetSegmentLength(4, v));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(square->GetVertexAngle(i, &v));
    EXPECT_NEAR(v, std::numbers::pi / 2, 1e-12);
  }
  ASSERT_TRUE(square->GetLength(&v));
  EXPECT_DOUBLE_EQ(v, 40) << "closed";
  // Kind 17 stays open: three points give two segments and one angle, at the middle point.
  Poly* curve = Shape(f, 17, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(curve->GetMeasureType(), 25);
  EXPECT_EQ(curve->GetSegmentCount(), 2);
  EXPECT_EQ(curve->GetVertexAngleCount(), 1);
  ASSERT_TRUE(curve->GetLength(&v));
  EXPECT_DOUBLE_EQ(v, 20) << "open";
  // Index -1 asks for the last segment.
  ASSERT_TRUE(curve->GetSegmentLength(-1, v));
  EXPECT_DOUBLE_EQ(v, 10);
  // Length and area treat the path differently. The length leaves out the closing line, which
  // would add about 14.14, while the area closes the outline into a triangle of 10 * 10 / 2.
  Poly* freehand = Shape(f, 26, {{0, 0}, {10, 0}, {10, 10}});
  ASSERT_TRUE(freehand->GetLength(&v));
  EXPECT_DOUBLE_EQ(v, 20) << "the traced path, not closed";
  ASSERT_TRUE(freehand->GetArea(&v));
  EXPECT_DOUBLE_EQ(v, 50);
}

TEST(PolyValues, FittedEllipses) {
  MeasureFixture f;
  Poly* five = Shape(f, 5, {{0, 10}, {20, 10}, {10, 5}, {10, 15}, {16, 14}});
  ASSERT_TRUE(five->fitValid);
  double v = 0, c[2], r[2];
  ASSERT_TRUE(five->GetArea(&v));
  EXPECT_NEAR(v, std::numbers::pi * 50, 1e-6);
  ASSERT_TRUE(five->GetCenter(c));
  EXPECT_NEAR(c[0], 10, 1e-9);
  ASSERT_TRUE(five->GetRadiusPair(r));
  EXPECT_NEAR(r[0], 10, 1e-9);
  ASSERT_TRUE(five->GetEccentricity(&v));
  // From the semi-axes 10 and 5: 1 - 25 / 100 = 0.75 under the root.
  EXPECT_NEAR(v, std::sqrt(0.75), 1e-9);
  ASSERT_TRUE(five->GetLength(&v));
  EXPECT_NEAR(v, EllipsePerimeter(10, 5), 1e-6);
  EXPECT_EQ(five->GetMeasureType(), 31);
  // The kThreePoint option lets three points be enough and changes the measure type from 31 to 32.
  // The expected centre is halfway between the first and third points.
  Poly* three = Shape(f, 5, {{0, 0}, {40, 0}, {40, 20}}, {}, Poly::kThreePoint);
  ASSERT_TRUE(three->fitValid);
  EXPECT_EQ(three->GetMeasureType(), 32);
  ASSERT_TRUE(three->GetCenter(c));
  EXPECT_DOUBLE_EQ(c[0], 20);
  EXPECT_DOUBLE_EQ(c[1], 10);
  // Two points determine no ellipse, so the area is refused but the centre is still answered.
  Poly* none = Shape(f, 5, {{0, 0}, {10, 0}});
  EXPECT_FALSE(none->fitValid);
  EXPECT_FALSE(none->GetArea(&v));
  ASSERT_TRUE(none->GetCenter(c)) << "the mean of the points";
  EXPECT_DOUBLE_EQ(c[0], 5);
}

TEST(PolyValues, ACropMovesThePointsAndTheBounds) {
  MeasureFixture f;
  Poly* p = Shape(f, 6, {{10, 10}, {50, 10}, {30, 40}});
  // The shift is subtracted, as the new origin lies at the old (5, 5): (30, 40) becomes (25, 35).
  p->ShiftOrigin(5, 5);
  EXPECT_EQ(p->points[2], QPoint(25, 35));
  EXPECT_EQ(QRect(QPoint(p->bounds.left, p->bounds.top), QPoint(p->bounds.right, p->bounds.bottom)),
            QRect(QPoint(5, 5), QPoint(45, 35)));
}

TEST(PolyValues, RegionStatisticsOfTheClosedKinds) {
  MeasureFixture f;
  const Dib picture = fixtures::Grey8Filled(64, 48, 255);
  Poly* p = Shape(f, 6, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  RegionStats s;
  p->bComplete = true;
  EXPECT_FALSE(p->GetRegionStats(s)) << "no picture";
  f.container->statsImage = &picture;
  ASSERT_TRUE(p->GetRegionStats(s));
  // A square from 0 to 10 counts 10 * 10 pixels, not 11 * 11, so pixels on two of its edges are
  // left out.
  EXPECT_EQ(s.count, 100);
  EXPECT_EQ(s.mean, 254);
  p->bComplete = false;
  EXPECT_FALSE(p->GetRegionStats(s)) << "not yet complete";
  Poly* freehand = Shape(f, 26, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  freehand->bComplete = true;
  ASSERT_TRUE(freehand->GetRegionStats(s));
  EXPECT_EQ(s.count, 100);
  Poly* rect = Shape(f, 3, {{0, 0}, {20, 0}, {20, 10}});
  rect->bComplete = true;
  ASSERT_TRUE(rect->GetRegionStats(s));
  // Columns 1 to 19 and rows 1 to 9, unlike the polygon above, which keeps part of its edge.
  EXPECT_EQ(s.count, 19 * 9) << "strictly inside the corners";
  Poly* ellipse = Shape(f, 5, {{0, 10}, {20, 10}, {10, 5}, {10, 15}, {16, 14}});
  ellipse->bComplete = true;
  ASSERT_TRUE(ellipse->GetRegionStats(s));
  EXPECT_NEAR(s.count, std::numbers::pi * 50, 12);
  Poly* curve = Shape(f, 17, {{0, 0}, {10, 0}, {10, 10}});
  curve->bComplete = true;
  // An open curve has no region, even when it is complete and a picture is present.
  EXPECT_FALSE(curve->GetRegionStats(s));
  // The picture was declared after the fixture and is destroyed before it, so the container must
  // let go of the pointer first.
  f.container->statsImage = nullptr;
}

}  // namespace
}  // namespace kestrix
