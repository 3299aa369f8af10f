// The circle family: records of every format version written by hand here, the
// derived circles and values of each subtype, and creation click by click.
#include "circle_object.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "object_record.h"
#include "property_set.h"
#include "shape_geometry.h"
#include "testing/circle_shapes.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"
#include "testing/record_test.h"

namespace kestrix {
namespace {

using measure_test::AsSpan;
using measure_test::MakeCircle;
using measure_test::MeasureFixture;
using measure_test::PointRecordFields;
using measure_test::PutU32;
using measure_test::RecordWithTail;

constexpr double kPi = std::numbers::pi;

// One set of values serves all versions; the tail builder leaves out what a version does not
// store, so a test can compare a dropped field with its default.
struct CircleFields {
  uint32_t subtype = 0;
  std::array<QPoint, 6> points{};
  int32_t pointCount = 0;
  std::array<QPoint, 2> labelOffsets{};
  uint32_t options = 0;
};

// The circle's part as format `version` stores it. A version-1 record stops after the
// count; what a file holds after it is not the circle's, so the test fills it with 0xEE.
std::string CircleTail(int version, const CircleFields& c) {
  // The tail grows by version: 32 bytes of subtype, first triple and count, then 24 for the second
  // triple, 16 for the label offsets and 4 for the options, 76 in all. The order is the stored
  // layout, so a field moved here no longer matches what the reader expects.
  std::string t;
  const auto point = [&t](QPoint p) {
    PutU32(t, uint32_t(p.x()));
    PutU32(t, uint32_t(p.y()));
  };
  PutU32(t, c.subtype);
  for (int i = 0; i < 3; ++i) point(c.points[size_t(i)]);
  PutU32(t, uint32_t(c.pointCount));
  // The filler is exactly as long as the second triple, 24 bytes. A reader that took P3..P5 from a
  // version-1 record would get 0xEE patterns in place of the zero points the version test expects.
  if (version == 1) t += std::string(24, '\xEE');
  if (version >= 2) {
    for (int i = 3; i < 6; ++i) point(c.points[size_t(i)]);
  }
  if (version >= 4) {
    for (const QPoint& p : c.labelOffsets) point(p);
  }
  if (version >= 13) PutU32(t, c.options);
  return t;
}

// The common part is the same for every subtype, with kind 10 even where the circle itself answers
// another kind.
PointRecordFields CircleBase() {
  PointRecordFields f;
  f.kind = 10;
  f.labelMix = 0x800;  // the name: every kind shows it
  f.legacyItem = 0;
  return f;
}

CircleFields Sample(uint32_t subtype) {
  CircleFields c;
  c.subtype = subtype;
  // All six points are set and differ from each other, also for subtypes that use only two, so a
  // swapped or dropped point shows up in a comparison. Neither triple is collinear, so both give a
  // circle.
  c.points = {QPoint(10, 20), QPoint(30, 20), QPoint(20, 35), QPoint(100, 120), QPoint(130, 120), QPoint(115, 90)};
  c.pointCount = MaxPointsOf(subtype);
  c.labelOffsets = {QPoint(-3, 4), QPoint(5, -6)};
  c.options = 3;
  return c;
}

using CircleRecords = measure_test::RecordTest;

TEST_F(CircleRecords, EachVersionReadsItsFields) {
  // The versions sit on both sides of each layout step: 1 and 2 for the second triple, 3 and 4 for
  // the label offsets, 12 and 13 for the options. 22 is the one the writer produces.
  for (int version : {1, 2, 3, 4, 12, 13, 22}) {
    for (uint32_t subtype = 0; subtype <= 8; ++subtype) {
      const CircleFields stored = Sample(subtype);
      const std::unique_ptr<Mobj> o = Read(RecordWithTail(version, CircleBase(), CircleTail(version, stored)), version);
      ASSERT_NE(o, nullptr) << version << "/" << subtype;
      const auto* c = dynamic_cast<const Circle*>(o.get());
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->subtype, subtype);
      EXPECT_EQ(c->pointCount, stored.pointCount);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(c->P(i), stored.points[size_t(i)]) << version;
      for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(c->P(i), version >= 2 ? stored.points[size_t(i)] : QPoint(0, 0)) << version << " point " << i;
      }
      const std::array<QPoint, 2> noOffsets{};
      EXPECT_EQ(c->valueLabelOffset, version >= 4 ? stored.labelOffsets : noOffsets) << version;
      EXPECT_EQ(c->options, version >= 13 ? 3u : 0u) << version;
    }
  }
}

TEST_F(CircleRecords, EveryCircleKindMakesACircle) {
  // The tail is an annulus (subtype 4) under each of these stored kinds, so the answer must be 12
  // each time, even when the record says 10 or 21.
  for (int32_t kind : {10, 11, 12, 13, 21}) {
    PointRecordFields base = CircleBase();
    base.kind = kind;
    const std::unique_ptr<Mobj> o = Read(RecordWithTail(22, base, CircleTail(22, Sample(4))), 22);
    ASSERT_NE(dynamic_cast<const Circle*>(o.get()), nullptr) << kind;
    EXPECT_EQ(o->GetKind(), 12) << "the subtype decides, not the stored kind";
  }
}

TEST_F(CircleRecords, WritingTheCurrentVersionGivesTheStoredBytes) {
  // Subtype 9 is outside the enumeration and must still come back byte for byte. The expected
  // bytes also hold kind 10 throughout, although an annulus answers 12 from GetKind, so writing
  // has to keep the kind that was read and not the derived one.
  for (uint32_t subtype = 0; subtype <= 9; ++subtype) {
    const std::string golden = RecordWithTail(22, CircleBase(), CircleTail(22, Sample(subtype)));
    const std::unique_ptr<Mobj> o = Read(golden, 22);
    ASSERT_NE(o, nullptr) << subtype;
    EXPECT_EQ(measure_test::WrittenRecord(*o), golden) << subtype;
    EXPECT_EQ(o->GetRecordSize(), golden.size());
  }
}

TEST_F(CircleRecords, AnOriginShiftsAllSixPointsButNotTheLabelOffsets) {
  CircleFields stored = Sample(Circle::kTwoCircles);  // P2 and P5 unused, shifted all the same
  const std::unique_ptr<Mobj> o = Read(RecordWithTail(22, CircleBase(), CircleTail(22, stored)), 22);
  ASSERT_NE(o, nullptr);
  std::vector<uint8_t> bytes;
  RecordWriter out(bytes);
  o->WriteRecord(out, 7, -5);
  CircleFields shifted = stored;
  // The origin is subtracted: with (7, -5), the point (10, 20) is written as (3, 25). Label
  // offsets are relative distances, so subtracting an origin from them would displace the labels.
  for (QPoint& p : shifted.points) p -= QPoint(7, -5);
  PointRecordFields base = CircleBase();
  // The bounds in the common part move with the points; top and bottom grow by 5 because the y
  // origin is negative.
  base.left -= 7, base.right -= 7, base.top += 5, base.bottom += 5;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), RecordWithTail(22, base, CircleTail(22, shifted)));
}

TEST_F(CircleRecords, StoredCountsOutsideTheSixPointsAreKeptInside) {
  // Unclamped, a count of 7 would lead to P(6), which is secondTriple[3] and past the array, and
  // -1 would turn into a huge index once cast to size_t.
  for (int32_t count : {7, -1, 1000}) {
    for (uint32_t subtype : {2u, 5u, 6u, 8u}) {
      CircleFields stored = Sample(subtype);
      stored.pointCount = count;
      std::unique_ptr<Mobj> o = Read(RecordWithTail(22, CircleBase(), CircleTail(22, stored)), 22);
      ASSERT_NE(o, nullptr);
      auto* c = static_cast<Circle*>(o.get());
      EXPECT_GE(c->pointCount, 0);
      EXPECT_LE(c->pointCount, 6);
      // Every use of the count stays within the points (ASan watches).
      QImage image(200, 200, QImage::Format_ARGB32);
      // Declared after the image so that it is destroyed first; a QPainter must not outlive the
      // device it paints on.
      QPainter painter(&image);
      c->Draw(painter, ViewMapping{}, 0);
      // Handles are numbered from 1, so the count itself is a valid handle.
      for (int h = 1; h <= c->GetHandleCount(); ++h) {
        double pos[2];
        c->GetHandlePos(pos, h);
      }
      c->HitTest(QPoint(20, 20));
      CPropertySet set;
      // All three modes are set so that the property code for appearance, coordinates and results
      // runs with the clamped count.
      set.mode = CPropertySet::kAppearance | CPropertySet::kCoordinates | CPropertySet::kResults;
      c->BuildProperties(set, false);
      c->Move(QPoint(1, 1), kKeyFinal);
    }
  }
}

TEST_F(CircleRecords, ShortRecordsAreRefused) {
  const std::string whole = RecordWithTail(22, CircleBase(), CircleTail(22, Sample(2)));
  // The declared size says one field is missing: the record ends before options.
  std::string cut = whole.substr(0, whole.size() - 4);
  // The size field is little-endian and is patched to match the shortened record, so the refusal
  // has to come from the missing options and not from a size that disagrees with the data. Two
  // bytes are enough while the record stays below 65536 bytes.
  cut[0] = char(uint8_t(cut.size()));
  cut[1] = char(uint8_t(cut.size() >> 8));
  EXPECT_EQ(Read(cut, 22), nullptr);
}

TEST_F(CircleRecords, AnUnknownSubtypeHasNoGeometry) {
  // 9 is the first value after kAnnulus3. Such a record still loads, so its data is not lost, but
  // it offers no handles and no values.
  const std::unique_ptr<Mobj> o = Read(RecordWithTail(22, CircleBase(), CircleTail(22, Sample(9))), 22);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetMeasureType(), 15);
  EXPECT_EQ(o->GetKind(), 10);
  EXPECT_EQ(o->GetHandleCount(), 0);
  double v = 0;
  EXPECT_FALSE(o->GetArea(&v));
  EXPECT_FALSE(o->GetLength(&v));
  ObjectGeometry g;
  o->GetGeometry(g);
  EXPECT_EQ(g.kind, -1);
}

// ---- Values.

TEST(CircleValues, Table) {
  MeasureFixture f;
  double v = 0, centre[2];
  // Collinear points make no circle: no area, no centre.
  Circle* collinear = MakeCircle(f, Circle::kThreePoint, {{0, 0}, {5, 5}, {10, 10}});
  EXPECT_FALSE(collinear->GetArea(&v));
  EXPECT_FALSE(collinear->GetCenter(centre));
  EXPECT_FALSE(collinear->GetRadius(&v));
  // The right angle lies at (0, 0), so the other two points span a diameter: the centre is their
  // midpoint (5, 5) and the radius is the square root of 50.
  Circle* three = MakeCircle(f, Circle::kThreePoint, {{0, 0}, {10, 0}, {0, 10}});
  ASSERT_TRUE(three->GetCenter(centre));
  EXPECT_DOUBLE_EQ(centre[0], 5);
  EXPECT_DOUBLE_EQ(centre[1], 5);
  ASSERT_TRUE(three->GetRadius(&v));
  EXPECT_DOUBLE_EQ(v, std::sqrt(50.0));
  // A point on its centre: radius 0, and the values exist.
  Circle* dot = MakeCircle(f, Circle::kCentrePoint, {{40, 40}, {40, 40}});
  ASSERT_TRUE(dot->GetArea(&v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(dot->GetLength(&v));
  EXPECT_EQ(v, 0);
  // Hollowness in either order.
  for (bool bigFirst : {true, false}) {
    const std::initializer_list<QPoint> big = {{-10, 0}, {0, 10}, {10, 0}};
    const std::initializer_list<QPoint> small = {{-5, 0}, {0, 5}, {5, 0}};
    Circle* h = MakeCircle(f, Circle::kHollowness, {});
    std::array<QPoint, 6> pts;
    std::copy((bigFirst ? big : small).begin(), (bigFirst ? big : small).end(), pts.begin());
    std::copy((bigFirst ? small : big).begin(), (bigFirst ? small : big).end(), pts.begin() + 3);
    for (int i = 0; i < 6; ++i) h->P(i) = pts[size_t(i)];
    // P(i) gives plain access to the points and does not count them, so the count has to be set by
    // hand.
    h->pointCount = 6;
    QString text;
    f.state.defaults.Decimal = 0;
    ASSERT_TRUE(h->FormatHollowness(text));
    EXPECT_EQ(text, "25");
  }
}

TEST(CircleValues, ArcsRunClockwiseFromTheSmallerAngle) {
  MeasureFixture f;
  struct Case {
    QPoint p1;
    QPoint start, end;
  };
  // Both arcs have the same two ends, and the middle point alone decides which is the start. (0,
  // 10) is at angle pi/2, so the arc runs from 0 at (10, 0) up to pi. (0, -10) is not on that
  // half, so the arc starts at pi, at (-10, 0), and runs on to 2 pi. Each sweeps pi, and with
  // radius 10 the length is 10 pi.
  for (const Case& c : {Case{{0, 10}, {10, 0}, {-10, 0}}, Case{{0, -10}, {-10, 0}, {10, 0}}}) {
    Circle* arc = MakeCircle(f, Circle::kArc, {{10, 0}, c.p1, {-10, 0}});
    double v = 0, p[2];
    ASSERT_TRUE(arc->GetAngle(&v));
    EXPECT_DOUBLE_EQ(v, kPi);
    ASSERT_TRUE(arc->GetLength(&v));
    EXPECT_DOUBLE_EQ(v, 10 * kPi);
    ASSERT_TRUE(arc->GetEndPoint1(p));
    EXPECT_EQ(QPointF(p[0], p[1]), QPointF(c.start));
    ASSERT_TRUE(arc->GetEndPoint2(p));
    EXPECT_EQ(QPointF(p[0], p[1]), QPointF(c.end));
  }
}

TEST(CircleValues, TheCentreLineInclination) {
  MeasureFixture f;
  struct Case {
    QPoint second;
    double angle;
    double distance;
  };
  // Image y points down, so (10, -10) lies up and to the right and gives +pi/4. Coincident centres
  // have no direction; their x agree, so they take the pi/2 of a vertical line, with distance 0.
  for (const Case& c : {Case{{0, 20}, kPi / 2, 20}, Case{{20, 0}, 0, 20}, Case{{10, -10}, kPi / 4, std::sqrt(200.0)},
                        Case{{0, 0}, kPi / 2, 0}}) {
    // The points are given in entry order: centre and rim point of one circle, then of the other.
    // The radii 3 and 4 differ but must not affect the angle or the distance.
    Circle* two = MakeCircle(f, Circle::kTwoCircles, {{0, 0}, {3, 0}, c.second, c.second + QPoint(0, 4)});
    double v = 0;
    ASSERT_TRUE(two->GetAngle(&v));
    EXPECT_DOUBLE_EQ(v, c.angle) << c.second.x() << "," << c.second.y();
    ASSERT_TRUE(two->GetDistance(&v));
    EXPECT_DOUBLE_EQ(v, c.distance);
  }
}

TEST(CircleValues, AnAnnulusFilledHasTheRingUnfilledBothCircles) {
  MeasureFixture f;
  // The radii are 10 and 5. Filled, the area is the ring, pi * (100 - 25), and there is no pair.
  // Unfilled, the single area is that of the first circle and the pair gives both.
  Circle* a = MakeCircle(f, Circle::kAnnulus, {{50, 50}, {60, 50}, {55, 50}});
  double v = 0, pair[2];
  a->bBrush = 1;
  ASSERT_TRUE(a->GetArea(&v));
  EXPECT_DOUBLE_EQ(v, kPi * 75);
  EXPECT_FALSE(a->GetAreaPair(pair));
  a->bBrush = 0;
  ASSERT_TRUE(a->GetArea(&v));
  EXPECT_DOUBLE_EQ(v, kPi * 100);
  ASSERT_TRUE(a->GetAreaPair(pair));
  EXPECT_DOUBLE_EQ(pair[0], kPi * 100);
  EXPECT_DOUBLE_EQ(pair[1], kPi * 25);
  // Three points and not yet the fourth: the fitted circle alone.
  Circle* three = MakeCircle(f, Circle::kAnnulus3, {{0, 0}, {10, 0}, {0, 10}});
  ASSERT_TRUE(three->GetRadius(&v));
  EXPECT_DOUBLE_EQ(v, std::sqrt(50.0));
  ASSERT_TRUE(three->GetLength(&v));
  EXPECT_DOUBLE_EQ(v, 2 * kPi * std::sqrt(50.0));
  EXPECT_FALSE(three->GetRadiusPair(pair));
}

TEST(CircleValues, CalibratedInTheCurrentUnit) {
  MeasureFixture f;
  f.state.units.CurrentUnit = 3;  // millimetre
  // 2000 pixels at 2,000,000 pixels per metre are 0.001 m, which is 1 mm, shown with two decimals.
  f.container->resolution = 2'000'000;
  f.state.defaults.Decimal = 2;
  Circle* c = MakeCircle(f, Circle::kCentrePoint, {{0, 0}, {2000, 0}});
  QString text;
  ASSERT_TRUE(c->FormatRadius(text));
  EXPECT_EQ(text, "1.00");
}

// ---- Creation.

struct Click {
  QPoint at;
  uint32_t keys = 0;
};

// Moves to each click's point, then clicks; answers the number of clicks taken,
// the first included, until the shape was complete.
int Create(Circle& c, const std::vector<Click>& clicks) {
  // Starts at 1 because the constructor has already taken the first click.
  for (size_t i = 1; i < clicks.size(); ++i) {
    c.TrackPoint(clicks[i].at, clicks[i].keys);
    // AddPoint answers false when the click completes the shape. A two-point shape stops at i = 1
    // and so reports 2 clicks.
    if (!c.AddPoint(clicks[i].at, clicks[i].keys)) return int(i + 1);
  }
  return -1;
}

TEST(CircleCreation, EachSubtypeCompletesAfterItsClicks) {
  MeasureFixture f;
  // There is one click more than the largest shape needs, so a six-point shape that fails to
  // finish in time takes the seventh or returns -1 and does not match.
  const std::vector<Click> clicks = {{{10, 10}}, {{40, 12}}, {{25, 40}}, {{100, 100}}, {{130, 104}}, {{115, 140}},
                                     {{1, 1}}};
  const int expected[] = {2, 2, 3, 3, 3, 4, 6, 6, 4};
  for (uint32_t subtype = 0; subtype <= 8; ++subtype) {
    Circle* c = f.Add<Circle>(clicks[0].at, subtype);
    EXPECT_EQ(Create(*c, clicks), expected[subtype]) << subtype;
    // Tracking sets the point under the cursor before each click; it must not be counted in
    // addition to the click.
    EXPECT_EQ(c->EnteredCount(), MaxPointsOf(subtype)) << subtype;
    EXPECT_EQ(c->P(0), QPoint(10, 10));
  }
  // Where the points went: the two-circle form skips P2.
  Circle* two = f.Add<Circle>(clicks[0].at, uint32_t(Circle::kTwoCircles));
  // Each circle keeps to its own triple, so the third click is the second circle's centre and goes
  // to P3.
  Create(*two, clicks);
  EXPECT_EQ(two->P(1), QPoint(40, 12));
  EXPECT_EQ(two->P(3), QPoint(25, 40));
  EXPECT_EQ(two->P(4), QPoint(100, 100));
  Circle* six = f.Add<Circle>(clicks[0].at, uint32_t(Circle::kTwoCircles3));
  Create(*six, clicks);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(six->P(i), clicks[size_t(i)].at) << i;
}

TEST(CircleCreation, ShiftAndControlConstrainThePoints) {
  MeasureFixture f;
  struct Case {
    uint32_t subtype;
    uint32_t keys;
    QPoint expected;  // the second point
  };
  const Case cases[] = {
      {Circle::kCentrePoint, kKeyControl, {40, 10}},            // horizontal
      {Circle::kCentrePoint, kKeyShift, {10, 30}},              // vertical
      {Circle::kCentrePoint, kKeyShift | kKeyControl, {40, 10}},  // Control wins
      {Circle::kThreePoint, kKeyShift | kKeyControl, {10, 30}},   // Shift wins
      {Circle::kThreePoint, kKeyControl, {40, 10}},
      {Circle::kTwoCircles, kKeyShift, {10, 30}},
  };
  for (const Case& c : cases) {
    Circle* o = f.Add<Circle>(QPoint(10, 10), c.subtype);
    o->TrackPoint(QPoint(40, 30), c.keys);
    // The centre-and-point case checks the constraint from tracking alone. The others also click,
    // and the click passes the raw (40, 30), so AddPoint must apply the keys again or it would
    // overwrite the constrained point.
    if (c.subtype != Circle::kCentrePoint) o->AddPoint(QPoint(40, 30), c.keys);
    EXPECT_EQ(o->P(1), c.expected) << c.subtype << " keys " << c.keys;
  }
  // The third point: Shift puts it on the perpendicular through P1, Control (an
  // annulus only) on the line P0-P1.
  Circle* perpendicular = f.Add<Circle>(QPoint(0, 0), uint32_t(Circle::kThreePoint));
  perpendicular->AddPoint(QPoint(20, 0), 0);
  perpendicular->TrackPoint(QPoint(27, 15), kKeyShift);
  EXPECT_EQ(perpendicular->P(2), SnapPerpendicular(QPoint(0, 0), QPoint(20, 0), QPoint(27, 15)));
  // P0-P1 is horizontal, so its perpendicular through P1 is the line x = 20 and the cursor's 27 is
  // pulled back to it. The fixed number checks the result independently of the snapping helper.
  EXPECT_EQ(perpendicular->P(2).x(), 20);
  Circle* annulus = f.Add<Circle>(QPoint(0, 0), uint32_t(Circle::kAnnulus));
  annulus->AddPoint(QPoint(20, 10), 0);
  // The third click completes the annulus, hence false, and the snapped point is the one that must
  // be stored.
  EXPECT_FALSE(annulus->AddPoint(QPoint(33, 5), kKeyControl));
  EXPECT_EQ(annulus->P(2), SnapCollinear(QPoint(0, 0), QPoint(20, 10), QPoint(33, 5)));
  Circle* circle3 = f.Add<Circle>(QPoint(0, 0), uint32_t(Circle::kThreePoint));
  circle3->AddPoint(QPoint(20, 10), 0);
  EXPECT_FALSE(circle3->AddPoint(QPoint(33, 5), kKeyControl));
  EXPECT_EQ(circle3->P(2), QPoint(33, 5)) << "Control snaps only the annulus";
}

}  // namespace
}  // namespace kestrix
