// The angles: records of every layout, placing the points with the keys, the values
// of both forms, the marks at the vertex or crossing, and the label's place.
#include "angle_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QImage>
#include <QPainter>

#include "object_record.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"
#include "testing/record_test.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::PointRecordFields;
using measure_test::PutU32;
using measure_test::RecordWithTail;

struct AngleFields {
  bool four = false;
  // The coordinates differ enough for a swapped point, or an x read as a y, to show up in the
  // comparisons.
  std::array<QPoint, 3> pts{{{10, 20}, {110, 20}, {60, 90}}};
  QPoint pt4{160, 95};
  uint8_t arrow = 2;
  uint32_t options = 0x101;  // readers keep the low byte
};

// Puts the bytes together without WriteRecord, so reading and writing are both checked against an
// independent layout. The version limits 12, 19 and 20 have to match those in ReadRecord.
std::string AngleTail(int version, const AngleFields& a) {
  std::string t;
  const auto point = [&t](QPoint p) {
    PutU32(t, uint32_t(p.x()));
    PutU32(t, uint32_t(p.y()));
  };
  if (version >= 20) t.push_back(char(a.four ? 1 : 0));
  for (const QPoint& p : a.pts) point(p);
  if (a.four) {
    point(a.pt4);
    if (version >= 12) t.push_back(char(a.arrow));
  }
  if (version >= 19) PutU32(t, a.options);
  return t;
}

PointRecordFields AngleBase(int version) {
  PointRecordFields f;
  f.kind = 1;
  // The bit that GetLabelValueText tests before it adds the angle's line.
  f.labelMix = 0x100;
  f.legacyItem = version >= 15 ? 0 : 8;
  return f;
}

// Places the angle as mouse moves and clicks would. The first AddPoint fixes the vertex and starts
// the third point; the second finds the angle complete and returns false, with c already set by
// TrackPoint. The options come last, so the mark does not depend on the settings.
Angle* Complete(MeasureFixture& f, QPoint a, QPoint v, QPoint c) {
  Angle* o = f.Add<Angle>(a, false);
  o->TrackPoint(v, 0);
  o->AddPoint(v, 0);
  o->TrackPoint(c, 0);
  EXPECT_FALSE(o->AddPoint(c, 0));
  o->options = Angle::kMarker;
  return o;
}

// As above with one more click: the count goes 2, 3, 4, and only the last AddPoint returns false.
Angle* Complete4(MeasureFixture& f, QPoint a, QPoint b, QPoint c, QPoint d) {
  Angle* o = f.Add<Angle>(a, true);
  o->TrackPoint(b, 0);
  EXPECT_TRUE(o->AddPoint(b, 0));
  o->TrackPoint(c, 0);
  EXPECT_TRUE(o->AddPoint(c, 0));
  o->TrackPoint(d, 0);
  EXPECT_FALSE(o->AddPoint(d, 0));
  o->options = Angle::kMarker;
  return o;
}

double AngleOf(const Mobj& o) {
  // No angle is negative, so a value left unset cannot pass for a result.
  double v = -1;
  EXPECT_TRUE(o.GetAngle(&v));
  return v;
}

using AngleRecords = measure_test::RecordTest;

TEST_F(AngleRecords, EachVersionReadsItsForm) {
  // The versions stand on both sides of each change in the tail: 10 and 12 for the arrow, 18 and
  // 19 for the options, 19 and 20 for the form byte. Together they also use every base size that
  // older records are told apart by.
  for (int version : {3, 10, 12, 16, 18, 19, 20, 22}) {
    for (bool four : {false, true}) {
      AngleFields a;
      a.four = four;
      const std::string bytes = RecordWithTail(version, AngleBase(version), AngleTail(version, a));
      const std::unique_ptr<Mobj> o = Read(bytes, version);
      const std::string where = "version " + std::to_string(version) + (four ? " four" : " three");
      ASSERT_NE(o, nullptr) << where;
      const auto* angle = dynamic_cast<const Angle*>(o.get());
      ASSERT_NE(angle, nullptr) << where;
      EXPECT_EQ(angle->fourPoint, four) << where;
      EXPECT_EQ(angle->count, four ? 4 : 3) << where;
      EXPECT_EQ(angle->pts, a.pts) << where;
      EXPECT_EQ(angle->pt4, four ? a.pt4 : QPoint()) << where;
      EXPECT_EQ(angle->arrow, four && version >= 12 ? 2 : 0) << where;
      EXPECT_EQ(angle->options, version >= 19 ? 0x1u : 0u) << where;
      EXPECT_EQ(angle->GetMeasureType(), four ? 4 : 3);
    }
  }
}

TEST_F(AngleRecords, WritingAndSizes) {
  for (bool four : {false, true}) {
    AngleFields a;
    a.four = four;
    // The default 0x101 would lose its high byte on reading, and the written record could not
    // equal the golden one.
    a.options = 1;
    const std::string golden = RecordWithTail(22, AngleBase(22), AngleTail(22, a));
    const std::unique_ptr<Mobj> o = Read(golden, 22);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(measure_test::WrittenRecord(*o), golden);
    // 211 is the size of the base part with these fields, so the records take 240 and 249 bytes.
    EXPECT_EQ(o->GetRecordSize(), 211u + (four ? 38 : 29));
  }
}

TEST_F(AngleRecords, ShortRecordsAreRefused) {
  AngleFields a;
  a.four = true;
  std::string tail = AngleTail(22, a);
  // Of the 38 bytes 32 remain: the form byte, the three points and seven bytes of pt4, whose y is
  // then one byte short.
  tail.resize(tail.size() - 6);  // inside the options
  EXPECT_EQ(Read(RecordWithTail(22, AngleBase(22), tail), 22), nullptr);
  // An older record a few bytes longer than a three-point angle, too short for the
  // fourth point.
  std::string old = AngleTail(16, AngleFields{}) + "abc";
  // The tail of 27 bytes is not the 24 of a three-point angle, so the record is taken for the
  // four-point form and runs out inside pt4.
  EXPECT_EQ(Read(RecordWithTail(16, AngleBase(16), old), 16), nullptr);
}

TEST(AngleValues, BothForms) {
  MeasureFixture f;
  EXPECT_DOUBLE_EQ(AngleOf(*Complete(f, {100, 100}, {100, 200}, {200, 200})), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(AngleOf(*Complete(f, {100, 100}, {100, 200}, {100, 200})), 0) << "third point on the vertex";
  EXPECT_DOUBLE_EQ(AngleOf(*Complete(f, {100, 200}, {100, 200}, {150, 90})), 0) << "first point on the vertex";
  // The directions are (100, 0) and (-150, 0), so the cosine is -1. The next case has (100, 0) and
  // (100, 100), which gives 45 degrees.
  EXPECT_NEAR(AngleOf(*Complete4(f, {100, 100}, {200, 100}, {300, 200}, {150, 200})), std::numbers::pi, 1e-12)
      << "opposite directions are not folded";
  EXPECT_NEAR(AngleOf(*Complete4(f, {100, 100}, {200, 100}, {300, 200}, {400, 300})), std::numbers::pi / 4, 1e-12);
  Angle* placing = f.Add<Angle>(QPoint(5, 5), false);
  double v = 0;
  EXPECT_FALSE(placing->GetAngle(&v)) << "an angle being placed has no value";
  QPoint anchor;
  EXPECT_EQ(placing->GetLabelAnchor(&anchor), 0u);
}

TEST(AngleCreation, KeysWhilePlacingTheThirdPoint) {
  MeasureFixture f;
  // The mouse positions lie on both sides of the first arm's line, so the perpendicular has to
  // work in either direction.
  for (const QPoint mouse : {QPoint(260, 90), QPoint(140, 300), QPoint(90, 170)}) {
    Angle* o = f.Add<Angle>(QPoint(100, 100), false);
    o->TrackPoint(QPoint(200, 150), 0);
    o->AddPoint(QPoint(200, 150), 0);
    o->TrackPoint(mouse, kKeyShift);
    o->AddPoint(mouse, kKeyShift);
    // The snapped point is a whole pixel, so the angle is only near 90 degrees and needs the
    // tolerance.
    EXPECT_NEAR(AngleOf(*o) * 180 / std::numbers::pi, 90, 0.5) << mouse.x();
  }
  Angle* beyond = f.Add<Angle>(QPoint(100, 100), false);
  beyond->TrackPoint(QPoint(200, 150), 0);
  // No TrackPoint comes before this click, so the snapping has to happen in AddPoint itself.
  beyond->AddPoint(QPoint(300, 230), kKeyControl);
  EXPECT_NEAR(AngleOf(*beyond), std::numbers::pi, 0.01) << "on the first arm's line past the vertex";
  Angle* back = f.Add<Angle>(QPoint(100, 100), false);
  back->TrackPoint(QPoint(200, 150), 0);
  back->AddPoint(QPoint(140, 110), kKeyControl);
  EXPECT_NEAR(AngleOf(*back), 0, 0.01) << "on the first arm's side";
  Angle* vertical = f.Add<Angle>(QPoint(100, 100), false);
  vertical->TrackPoint(QPoint(130, 200), kKeyShift);
  EXPECT_EQ(vertical->pts[1], QPoint(100, 200)) << "Shift: a vertical first arm";
}

TEST(AngleMarkers, ShapeByValueArmsAndDecimals) {
  MeasureFixture f;
  const ViewMapping m = f.container->Mapping();
  struct Case {
    const char* what;
    QPoint a, v, c;
    std::optional<Angle::Marker::Shape> shape;
  };
  // The vertex is (100, 100) and the first arm runs right. A second arm 1 pixel across and 14325
  // down is 0.004 degrees off the right angle, which two decimals hide; 5730 down is 0.01 off,
  // which they show. The arm of 20 pixels is shorter than twice the radius.
  const Case cases[] = {
      {"right angle", {300, 100}, {100, 100}, {100, 300}, Angle::Marker::kSquare},
      {"89.996 degrees shows as 90.00", {300, 100}, {100, 100}, {101, 14425}, Angle::Marker::kSquare},
      {"89.99 degrees", {300, 100}, {100, 100}, {101, 5830}, Angle::Marker::kArc},
      {"sixty degrees", {300, 100}, {100, 100}, {200, 273}, Angle::Marker::kArc},
      {"under ten degrees", {300, 100}, {100, 100}, {300, 130}, std::nullopt},
      {"a short arm", {300, 100}, {100, 100}, {100, 120}, std::nullopt},
      {"third point on the vertex", {300, 100}, {100, 100}, {100, 100}, std::nullopt},
  };
  for (const Case& c : cases) {
    const Angle* o = Complete(f, c.a, c.v, c.c);
    const std::optional<Angle::Marker> marker = o->ComputeMarker(m);
    // Asserted first, because the comparison of shapes below reads both optionals.
    ASSERT_EQ(marker.has_value(), c.shape.has_value()) << c.what;
    if (!marker) continue;
    EXPECT_EQ(marker->shape, *c.shape) << c.what;
    EXPECT_FALSE(marker->dotted);
    EXPECT_EQ(marker->centre, QPointF(100, 100)) << c.what;
  }
  // The square's corner lies diagonally off the vertex at the marker's radius.
  const auto square = Complete(f, {300, 100}, {100, 100}, {100, 300})->ComputeMarker(m);
  // The arms follow the axes, so q lies one radius right and one down. As q is rounded to whole
  // pixels, the equality also relies on a whole radius.
  EXPECT_EQ(square->q, QPointF(100 + square->radius, 100 + square->radius));
  // The arc runs from the second arm's direction to the first's, y up.
  const auto arc = Complete(f, {300, 100}, {100, 100}, {200, 273})->ComputeMarker(m);
  // The second arm goes 100 right and 173 down, and atan2(-173, 100) is -59.97 degrees; the first
  // arm points to 0, so the sweep is the same amount upwards.
  EXPECT_NEAR(arc->startDegrees, -59.97, 0.01);
  EXPECT_NEAR(arc->sweepDegrees, 59.97, 0.01);
  Angle* off = Complete(f, {300, 100}, {100, 100}, {100, 300});
  off->options = 0;
  EXPECT_FALSE(off->ComputeMarker(m)) << "the marker option is off";
}

TEST(AngleMarkers, FourPointCrossing) {
  MeasureFixture f;
  const ViewMapping m = f.container->Mapping();
  // Segments that do not reach their crossing at (300, 100).
  Angle* apart = Complete4(f, {100, 100}, {200, 100}, {300, 250}, {300, 150});
  const auto extensions = apart->ComputeExtensions(m);
  // The lines y = 100 and x = 300 meet beyond the second point of both segments, so each gets an
  // extension from that end.
  ASSERT_EQ(extensions.size(), 2u);
  EXPECT_EQ(extensions[0][0], QPointF(200, 100));
  EXPECT_EQ(extensions[0][1], QPointF(300, 100));
  EXPECT_EQ(extensions[1][0], QPointF(300, 150));
  const auto marker = apart->ComputeMarker(m);
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->dotted);
  EXPECT_EQ(marker->shape, Angle::Marker::kSquare);
  QPoint anchor;
  EXPECT_EQ(apart->GetLabelAnchor(&anchor), 4u);
  EXPECT_EQ(anchor, QPoint(300, 100));

  // Crossing outside the image: neither extensions nor marker, the label at the
  // first segment's end nearer to it.
  Angle* outside = Complete4(f, {100, 100}, {200, 100}, {700, 250}, {700, 150});
  // The lines cross at (700, 100), so Intersection has a result but ViewIntersection rejects it.
  EXPECT_TRUE(outside->ComputeExtensions(m).empty());
  EXPECT_FALSE(outside->ComputeMarker(m));
  outside->GetLabelAnchor(&anchor);
  EXPECT_EQ(anchor, QPoint(200, 100));

  // Parallel segments: no crossing, the label at the first point, "not available".
  Angle* parallel = Complete4(f, {100, 100}, {200, 100}, {100, 150}, {250, 150});
  parallel->labelOffset = QPoint(3, 4);
  EXPECT_FALSE(parallel->Intersection());
  parallel->GetLabelAnchor(&anchor);
  // With no crossing the anchor is pts[0] plus the offset: 100 + 3 and 100 + 4.
  EXPECT_EQ(anchor, QPoint(103, 104));
  CPropertySet set;
  set.mode = CPropertySet::kResults;
  parallel->BuildProperties(set, false);
  bool found = false;
  for (const ResultRow& row : set.valueRows) {
    if (row.name == xlate_qstring("ids_intersection")) {
      EXPECT_EQ(row.value, xlate_qstring("ids_na"));
      found = true;
    }
  }
  // Without this flag the test would pass even if the intersection row were absent.
  EXPECT_TRUE(found);

  // A segment that crosses the other's line: an arc, not dotted when both reach.
  const auto crossing = Complete4(f, {100, 100}, {300, 100}, {150, 50}, {250, 150})->ComputeMarker(m);
  ASSERT_TRUE(crossing);
  EXPECT_FALSE(crossing->dotted);
  EXPECT_EQ(crossing->shape, Angle::Marker::kArc);
}

TEST(AngleMarkers, DrawsOnThePicture) {
  MeasureFixture f;
  Angle* o = Complete(f, {300, 100}, {100, 100}, {100, 300});
  // Any colour other than white would do, as the checks only compare with the background.
  o->logpen.lopnColor = 0x0000FF;
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  o->Draw(painter, f.container->Mapping(), 0);
  painter.end();
  const double r = o->ComputeMarker(f.container->Mapping())->radius;
  EXPECT_NE(image.pixel(200, 100), qRgb(255, 255, 255)) << "the arm";
  // The side from a to q runs down x = 100 + r, and this is its midpoint.
  EXPECT_NE(image.pixel(int(100 + r), int(100 + r / 2)), qRgb(255, 255, 255)) << "the square's side";
  // A point between the arms, clear of both and of the square, has to stay blank.
  EXPECT_EQ(image.pixel(130, 160), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace kestrix
