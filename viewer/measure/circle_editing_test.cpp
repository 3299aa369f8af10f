// The circle family drawn, labelled, hit, dragged and edited in the property pane,
// and its disc and ring statistics against the per-pixel reference.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <random>

#include "circle_object.h"
#include "imaging/dib_fixtures.h"
#include "property_set.h"
#include "region_statistics.h"
#include "testing/circle_shapes.h"
#include "testing/measure_fixture.h"
#include "testing/painted_pixels.h"
#include "testing/region_reference.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MakeCircle;
using measure_test::LabelValueText;
using measure_test::MeasureFixture;
using measure_test::Painted;

// A COLORREF holds red in its low byte, a QRgb in bits 16 to 23, so the same red looks different
// in the two notations.
constexpr QRgb kRed = 0xFFFF0000;    // the pen: COLORREF 0x0000FF
constexpr QRgb kGreen = 0xFF00FF00;  // the fill

QImage Drawn(Circle& c, ViewMapping m = {}) { return measure_test::DrawnOnWhite(c, m); }

// ---- Drawing.

TEST(CircleDrawing, ShapesWithoutTheirCircleShowTheirPoints) {
  MeasureFixture f;
  // The three points lie on one diagonal, so no circle fits and Draw falls back to the polyline.
  Circle* collinear = MakeCircle(f, Circle::kThreePoint, {{20, 20}, {50, 50}, {80, 80}});
  // Area and perimeter are switched on, yet neither can be computed without a circle; the label
  // text must then be empty rather than hold captions without values.
  collinear->labelMix = 0x200 | 0x8;
  const QImage image = Drawn(*collinear);
  EXPECT_EQ(image.pixel(35, 35), kRed);
  EXPECT_EQ(image.pixel(65, 65), kRed);
  EXPECT_EQ(Painted(image, image.rect()), 60) << "the two segments, each without its last pixel";
  EXPECT_TRUE(LabelValueText(*collinear).isEmpty());
  // A three-point annulus after its first click and one mouse move.
  Circle* annulus = f.Add<Circle>(QPoint(20, 100), uint32_t(Circle::kAnnulus3));
  annulus->logpen = LOGPEN{0, 1, 0, 0x0000FF};
  // Tracking supplies the second point, so two are entered: too few for a fit but enough for one
  // segment.
  annulus->TrackPoint(QPoint(60, 100), 0);
  const QImage segment = Drawn(*annulus);
  EXPECT_EQ(segment.pixel(40, 100), kRed);
  // Columns 20 to 59; as above, the last pixel at 60 is not painted.
  EXPECT_EQ(Painted(segment, segment.rect()), 40);
}

TEST(CircleDrawing, AFilledAnnulusFillsOnlyTheRing) {
  MeasureFixture f;
  // Centre, then one point for each radius: 10 and 5.
  Circle* a = MakeCircle(f, Circle::kAnnulus, {{100, 80}, {110, 80}, {105, 80}});
  a->bBrush = 1;
  const QImage ring = Drawn(*a);
  EXPECT_EQ(ring.pixel(103, 80), measure_test::kWhite) << "radius 3: the hole";
  EXPECT_EQ(ring.pixel(107, 80), kGreen) << "radius 7: the ring";
  EXPECT_EQ(ring.pixel(100, 73), kGreen);
  EXPECT_EQ(ring.pixel(100, 80), measure_test::kWhite);
  // Both radii are now 10, so under the odd-even rule no pixel belongs to the ring.
  a->P(2) = QPoint(110, 80);  // equal radii: an empty ring
  const QImage empty = Drawn(*a);
  int green = 0;
  for (int y = 0; y < empty.height(); ++y) {
    for (int x = 0; x < empty.width(); ++x) green += empty.pixel(x, y) == kGreen ? 1 : 0;
  }
  EXPECT_EQ(green, 0);
  a->bBrush = 0;
  // Clearing the brush may change nothing here, because the fill of an empty ring painted nothing.
  EXPECT_EQ(Drawn(*a), empty) << "the two outlines coincide";
}

TEST(CircleDrawing, CentreLinesOfTheTwoCircleForms) {
  MeasureFixture f;
  // Halfway between centres at 50 and 100. The radii are at most 10, so only a centre line can
  // colour this pixel.
  const QPoint between(75, 50);
  struct Case {
    uint32_t subtype;
    bool sameCentre;
    bool line;
  };
  for (const Case& c : {Case{Circle::kTwoCircles, false, true}, Case{Circle::kTwoCircles, true, false},
                        Case{Circle::kTwoCircles3, false, true}, Case{Circle::kHollowness, false, false}}) {
    // The two-circle form takes centre and rim point twice, the others take three rim points per
    // circle.
    Circle* o = c.subtype == Circle::kTwoCircles
                    ? MakeCircle(f, c.subtype, {{50, 50}, {55, 50}, {c.sameCentre ? 50 : 100, 50}, {c.sameCentre ? 58 : 105, 50}})
                    : MakeCircle(f, c.subtype, {{40, 50}, {50, 40}, {60, 50}, {90, 50}, {100, 40}, {110, 50}});
    const QImage image = Drawn(*o);
    EXPECT_EQ(image.pixel(between), c.line ? kRed : measure_test::kWhite) << c.subtype << " " << c.sameCentre;
  }
  // A three-point pair with coincident centres still draws its (empty) line.
  Circle* same = MakeCircle(f, Circle::kTwoCircles3, {{40, 50}, {50, 40}, {60, 50}, {45, 50}, {50, 45}, {55, 50}});
  // The circles have radii 10 and 5 about (50, 50), so neither outline touches the centre; the red
  // pixel comes from the zero-length line, which kTwoCircles leaves out.
  EXPECT_EQ(Drawn(*same).pixel(50, 50), kRed);
}

TEST(CircleDrawing, TheCentreCrossGrowsWithThePen) {
  MeasureFixture f;
  Circle* c = MakeCircle(f, Circle::kCentrePoint, {{20, 20}, {29, 32}});  // radius 15, diameter diagonal
  // Both option bits, so that the diameter line and the cross are drawn together.
  c->options = 3;
  c->logpen.lopnWidthX = 2;
  const QImage image = Drawn(*c, ViewMapping{2, 1, {}});
  // Centre (40, 40); arms of 3 + 2 x 2 = 7 view pixels.
  EXPECT_EQ(image.pixel(33, 40), kRed);
  // The scaled pen is wider than 1, so the line is drawn one unit further, to 48. Pixel 47 is then
  // the last one covered, and the arms are equally long on both sides.
  EXPECT_EQ(image.pixel(47, 40), kRed);
  EXPECT_EQ(image.pixel(32, 40), measure_test::kWhite);
  EXPECT_EQ(image.pixel(48, 40), measure_test::kWhite);
  EXPECT_EQ(image.pixel(40, 33), kRed);
  EXPECT_EQ(image.pixel(40, 47), kRed);
  EXPECT_EQ(image.pixel(40, 32), measure_test::kWhite);
  EXPECT_EQ(image.pixel(40, 48), measure_test::kWhite);
  // The diameter line from 2 P0 - P1 to P1: through the far side of the circle.
  EXPECT_EQ(image.pixel(22, 16), kRed);
  // Pixel (33, 40) is 7 from the centre while the outline is 30 away, so with the options off
  // nothing may reach it.
  c->options = 0;
  EXPECT_EQ(Drawn(*c, ViewMapping{2, 1, {}}).pixel(33, 40), measure_test::kWhite);
}

TEST(CircleDrawing, TheArcRunsThroughItsMiddlePoint) {
  MeasureFixture f;
  // Image rows grow downwards, so the middle point at y = 100 lies below the centre.
  Circle* arc = MakeCircle(f, Circle::kArc, {{120, 80}, {100, 100}, {80, 80}});  // the lower half, centre (100, 80)
  const QImage image = Drawn(*arc);
  EXPECT_EQ(image.pixel(100, 100), kRed);
  // The rectangle ends at row 77, three rows above the arc's ends, and an arc swept the wrong way
  // round would cross it.
  EXPECT_EQ(Painted(image, QRect(75, 50, 50, 28)), 0) << "the upper half stays empty";
}

// ---- Labels.

TEST(CircleLabels, AnchorsPerSubtype) {
  MeasureFixture f;
  QPoint at;
  // Two points give the first circle alone, so there is no midpoint between centres to anchor to.
  Circle* two = MakeCircle(f, Circle::kTwoCircles, {{50, 50}, {55, 50}});
  two->labelOffset = QPoint(5, 7);
  EXPECT_EQ(two->GetLabelAnchor(&at), 7u);
  EXPECT_EQ(at, QPoint(5, 7)) << "only the first circle: the origin plus the offset";
  // The second circle lives in P(3) and P(4), and P(2) stays unused by this subtype. The count of
  // 4 is the number of points entered, not the highest index.
  two->P(3) = QPoint(91, 60), two->P(4) = QPoint(95, 60), two->pointCount = 4;
  two->GetLabelAnchor(&at);
  // The centres 50 and 91 average 70.5, truncated to 70 before the offset is added.
  EXPECT_EQ(at, QPoint(70 + 5, 55 + 7));
  Circle* diameter = MakeCircle(f, Circle::kDiameter, {{10, 10}, {21, 30}});
  EXPECT_EQ(diameter->GetLabelAnchor(&at), 4u);
  // (10 + 21) / 2 truncates to 15.
  EXPECT_EQ(at, QPoint(15, 20));
  // Position 1 anchors the label at the first point instead of the middle.
  diameter->labelpos = 1;
  diameter->GetLabelAnchor(&at);
  EXPECT_EQ(at, QPoint(10, 10));
  Circle* annulus = MakeCircle(f, Circle::kAnnulus, {{30, 40}, {40, 40}, {35, 40}});
  EXPECT_EQ(annulus->GetLabelAnchor(&at), 1u);
  EXPECT_EQ(at, QPoint(30, 40));
  Circle* three = MakeCircle(f, Circle::kThreePoint, {{0, 0}, {11, 0}, {0, 11}});
  // Zoom 2 tells the order of the steps apart: truncating 5.5 before scaling would give 10.
  f.container->SetMapping(ViewMapping{2, 1, {}});
  EXPECT_EQ(three->GetLabelAnchor(&at), 4u);
  EXPECT_EQ(at, QPoint(11, 11)) << "the fitted centre (5.5, 5.5) at zoom 2";
}

TEST(CircleLabels, LinesInTheirOrder) {
  MeasureFixture f;
  // One decimal, which is why the expected texts read 20.0 and 10.0.
  f.state.defaults.Decimal = 1;
  f.state.defaults.DrawSize_Unit = 0;
  Circle* c = MakeCircle(f, Circle::kCentrePoint, {{50, 50}, {60, 50}});
  c->labelMix = 0x200 | 0x8 | 0x80 | 0x40;
  // With radius 10 the area is 100 pi and the perimeter 20 pi. The lines come in the order of the
  // code, not of the bit values: 0x200, 0x8, 0x80, 0x40.
  const QString expected = xlate_qstring("ids_sheet4") + ": " + c->FormatNumber(std::numbers::pi * 100) + "\n" +
                           xlate_qstring("ids_perimeter") + ": " + c->FormatNumber(std::numbers::pi * 20) + "\n" +
                           xlate_qstring("ids_sheet3") + ": 20.0\n" + xlate_qstring("ids_radius") + ": 10.0";
  EXPECT_EQ(LabelValueText(*c), expected);
  Circle* arc = MakeCircle(f, Circle::kArc, {{60, 50}, {50, 60}, {40, 50}});
  arc->labelMix = 0x80;
  EXPECT_EQ(LabelValueText(*arc), "20.0") << "the diameter, alone without caption";
  // Adding the arc length puts it first and makes the diameter the second line, which now needs
  // its caption.
  arc->labelMix = 0x80 | 0x4;
  EXPECT_EQ(LabelValueText(*arc).split('\n').value(1), xlate_qstring("ids_sheet3") + ": 20.0");
  Circle* annulus = MakeCircle(f, Circle::kAnnulus, {{50, 50}, {60, 50}, {55, 50}});
  annulus->labelMix = 0x40;
  // The pair keeps the order of the points, 10 from P(1) and 5 from P(2). The other circle serves
  // only as a formatter.
  EXPECT_EQ(LabelValueText(*annulus), c->FormatNumbers(ValueForm::kPair, 10, 5));
  annulus->bBrush = 1;
  annulus->labelMix = 0x200;
  // 100 pi less 25 pi.
  EXPECT_EQ(LabelValueText(*annulus), c->FormatNumber(std::numbers::pi * 75)) << "filled: the ring";
  // Fitted radii of 10 and 5: the expected 25.0 is the ratio of their squares in percent.
  Circle* hollow = MakeCircle(f, Circle::kHollowness, {{-10, 0}, {0, 10}, {10, 0}, {-5, 0}, {0, 5}, {5, 0}});
  hollow->labelMix = 0x20000;
  // This setting adds the percent sign; the number itself stays the same.
  f.state.defaults.DrawSize_Unit = 1;
  EXPECT_EQ(LabelValueText(*hollow), "25.0%");
  f.state.defaults.DrawSize_Unit = 0;
  EXPECT_EQ(LabelValueText(*hollow), "25.0");
}

// ---- Hit tests, handles and moves.

TEST(CircleHits, OutlinesWithinTheToleranceAndFilledDiscs) {
  MeasureFixture f;
  Circle* c = MakeCircle(f, Circle::kCentrePoint, {{100, 100}, {110, 100}});
  // The point is 13 right and 5 down, sqrt(194) = 13.93 from the centre against a radius of 10.
  EXPECT_TRUE(c->HitTest(QPoint(113, 105))) << "3.93 off the outline";
  // Exactly 4 already misses, so the tolerance is an open bound.
  EXPECT_FALSE(c->HitTest(QPoint(114, 100))) << "4 off";
  EXPECT_FALSE(c->HitTest(QPoint(100, 100)));
  // With a fill the whole disc is hit, its rim at distance 10 included. The tolerance outside the
  // outline no longer applies, so 11 misses although it would hit an unfilled circle.
  c->bBrush = 1;
  EXPECT_TRUE(c->HitTest(QPoint(100, 100)));
  EXPECT_TRUE(c->HitTest(QPoint(110, 100)));
  EXPECT_FALSE(c->HitTest(QPoint(111, 100)));
  // An arc that wraps through pi.
  Circle* arc = MakeCircle(f, Circle::kArc, {{85, 120}, {75, 100}, {85, 80}});
  EXPECT_TRUE(arc->HitTest(QPoint(75, 100)));
  // This point is on the same circle but on the side the arc leaves out.
  EXPECT_FALSE(arc->HitTest(QPoint(125, 100)));
  // The segments between the centres.
  Circle* two = MakeCircle(f, Circle::kTwoCircles, {{50, 50}, {55, 50}, {100, 50}, {105, 50}});
  EXPECT_TRUE(two->HitTest(QPoint(75, 50)));
  EXPECT_FALSE(two->HitTest(QPoint(75, 60)));
  Circle* hollow = MakeCircle(f, Circle::kHollowness, {{40, 50}, {50, 40}, {60, 50}, {90, 50}, {100, 40}, {110, 50}});
  // The hollowness form can be grabbed between its centres although Draw paints no line there.
  EXPECT_TRUE(hollow->HitTest(QPoint(75, 50))) << "the undrawn centre line";
  // Parts are counted from 0, one per circle; -1 means the hit lies on neither, as on the centre
  // line.
  EXPECT_EQ(hollow->HitTestPart(QPoint(50, 40)), 0);
  EXPECT_EQ(hollow->HitTestPart(QPoint(100, 60)), 1);
  EXPECT_EQ(hollow->HitTestPart(QPoint(75, 50)), -1);
  EXPECT_FALSE(c->HitTest(QPoint(-1, 100))) << "outside the picture";
}

TEST(CircleHandles, TheCentreHandleMovesTheWholeCircle) {
  MeasureFixture f;
  Circle* c = MakeCircle(f, Circle::kThreePoint, {{0, 0}, {11, 0}, {0, 11}});
  // Three points and the fitted centre, which comes last. Handle numbers start at 1, so handle h
  // is P(h - 1) up to 3.
  ASSERT_EQ(c->GetHandleCount(), 4);
  double pos[2];
  ASSERT_TRUE(c->GetHandlePos(pos, 4));
  EXPECT_EQ(pos[0], 5.5);
  c->MoveHandle(4, QPoint(10, 10), kKeyFinal);  // offset 4.5 rounds to 5
  EXPECT_EQ(c->P(0), QPoint(5, 5));
  EXPECT_EQ(c->P(1), QPoint(16, 5));
  EXPECT_EQ(c->P(2), QPoint(5, 16));
  // A rim handle moves its own point alone, so the circle is refitted with another radius.
  c->MoveHandle(1, QPoint(0, 5), kKeyFinal);
  EXPECT_EQ(c->P(0), QPoint(0, 5));
  double r = 0;
  ASSERT_TRUE(c->GetRadius(&r));
  // The first circle had the radius sqrt(5.5 * 5.5 * 2) = sqrt(60.5).
  EXPECT_NE(r, std::sqrt(60.5));
  EXPECT_EQ(c->GetHandleCursor(4), Circle::kCentreHandleCursor);
  EXPECT_EQ(c->GetHandleCursor(1), Qt::SizeAllCursor);
}

TEST(CircleHandles, TwoThreePointCirclesNumberTheirHandlesByWhatExists) {
  MeasureFixture f;
  // One triple has a circle about (50, 50), the other lies on a line and has none. Using them in
  // both orders shows how the handle numbers shift.
  const QPoint good[3] = {{40, 50}, {50, 40}, {60, 50}};
  const QPoint flat[3] = {{90, 50}, {100, 50}, {110, 50}};
  // First circle whole, second collinear.
  Circle* a = MakeCircle(f, Circle::kTwoCircles3, {good[0], good[1], good[2], flat[0], flat[1], flat[2]});
  // Three points, one centre and three more points; the collinear triple contributes no centre
  // handle.
  ASSERT_EQ(a->GetHandleCount(), 7);
  double pos[2];
  a->GetHandlePos(pos, 4);
  EXPECT_EQ(QPointF(pos[0], pos[1]), QPointF(50, 50));
  // The first circle's centre takes number 4, so the second triple starts at 5 and handle h is
  // flat[h - 5].
  for (int h = 5; h <= 7; ++h) {
    a->GetHandlePos(pos, h);
    EXPECT_EQ(QPointF(pos[0], pos[1]), QPointF(flat[h - 5]));
  }
  EXPECT_EQ(a->GetHandleCursor(4), Circle::kCentreHandleCursor);
  EXPECT_EQ(a->GetHandleCursor(5), Qt::SizeAllCursor);
  // Handle 6 must reach P(4): the centre handle in front of it has to be discounted.
  a->MoveHandle(6, QPoint(100, 45), kKeyFinal);
  EXPECT_EQ(a->P(4), QPoint(100, 45));
  // First collinear, second whole.
  Circle* b = MakeCircle(f, Circle::kTwoCircles3, {flat[0], flat[1], flat[2], good[0], good[1], good[2]});
  // Seven again, but now the centre is the last handle, and 4 to 6 are the second triple.
  ASSERT_EQ(b->GetHandleCount(), 7);
  for (int h = 4; h <= 6; ++h) {
    b->GetHandlePos(pos, h);
    EXPECT_EQ(QPointF(pos[0], pos[1]), QPointF(good[h - 4]));
  }
  b->GetHandlePos(pos, 7);
  EXPECT_EQ(QPointF(pos[0], pos[1]), QPointF(50, 50));
  EXPECT_EQ(b->GetHandleCursor(7), Circle::kCentreHandleCursor);
  EXPECT_EQ(b->GetHandleCursor(4), Qt::SizeAllCursor);
  // The centre goes from (50, 50) to (52, 47), so the second triple moves by (2, -3).
  b->MoveHandle(7, QPoint(52, 47), kKeyFinal);
  EXPECT_EQ(b->P(3), good[0] + QPoint(2, -3));
  EXPECT_EQ(b->P(0), flat[0]) << "only the second circle";
}

TEST(CircleMoves, EachCircleMovesAloneAndStaysInThePicture) {
  MeasureFixture f;
  for (uint32_t subtype : {uint32_t(Circle::kTwoCircles), uint32_t(Circle::kTwoCircles3), uint32_t(Circle::kHollowness)}) {
    Circle* o = subtype == Circle::kTwoCircles
                    ? MakeCircle(f, subtype, {{50, 50}, {55, 50}, {100, 50}, {105, 50}})
                    : MakeCircle(f, subtype, {{40, 50}, {50, 40}, {60, 50}, {90, 50}, {100, 40}, {110, 50}});
    // Kept to show that moving part 0 leaves the second circle alone. Index 3 is its first stored
    // point in all three forms.
    const QPoint second = o->P(3);
    // Far more than the space available: the leftmost entered point must stop at column 0. For
    // kTwoCircles that is the centre, so the limit concerns the entered points and not the
    // outline.
    o->MovePart(QPoint(-1000, 0), 0, kKeyFinal);
    EXPECT_EQ(o->P(0).x(), 0) << subtype;
    EXPECT_EQ(o->P(3), second) << "the other circle stays";
    o->MovePart(QPoint(0, 10000), 1, kKeyFinal);
    int lowest = 0;
    for (int i = 3; i < 6; ++i) {
      // The centre-and-rim form has no sixth point, so P(5) says nothing about its position.
      if (subtype == Circle::kTwoCircles && i == 5) continue;
      lowest = std::max(lowest, o->P(i).y());
    }
    // However far the drag goes, the lowest point of the second circle stops at row 479.
    EXPECT_EQ(lowest, 479) << subtype;
  }
}

// ---- Property rows and edits.

std::vector<QString> ValueCaptions(Circle& c) {
  // Builds the result rows and keeps their captions in order, so that the tests can look at the
  // first and last row and count repeats.
  CPropertySet set;
  set.mode = CPropertySet::kResults;
  c.BuildProperties(set, false);
  std::vector<QString> out;
  for (const ResultRow& r : set.valueRows) out.push_back(r.name);
  return out;
}

int CountOf(const std::vector<QString>& v, const QString& s) { return int(std::count(v.begin(), v.end(), s)); }

TEST(CircleProperties, RowsPerSubtype) {
  MeasureFixture f;
  const QString avg = xlate_qstring("ids_avg"), slope = xlate_qstring("ids_slope");
  Circle* two = MakeCircle(f, Circle::kTwoCircles, {{50, 50}, {55, 50}, {100, 50}, {105, 50}});
  std::vector<QString> rows = ValueCaptions(*two);
  // The counts depend on which circles exist: two whole circles give four average rows and one
  // slope.
  EXPECT_EQ(CountOf(rows, avg), 4);
  EXPECT_EQ(CountOf(rows, slope), 1);
  EXPECT_EQ(rows.front(), xlate_qstring("ids_center") + ".1");
  // With three points the second circle lacks its rim point, and both the average rows and the
  // slope must go.
  two->pointCount = 3;
  rows = ValueCaptions(*two);
  EXPECT_EQ(CountOf(rows, avg), 0);
  EXPECT_EQ(CountOf(rows, slope), 0);
  // The first triple has a circle, the second has none. The average rows vanish, while slope and
  // angle are still listed.
  Circle* six = MakeCircle(f, Circle::kTwoCircles3, {{40, 50}, {50, 40}, {60, 50}, {90, 50}, {100, 50}, {110, 50}});
  rows = ValueCaptions(*six);
  EXPECT_EQ(CountOf(rows, avg), 0) << "the second triple is collinear";
  EXPECT_EQ(CountOf(rows, slope), 1);
  EXPECT_EQ(rows.back(), xlate_qstring("ids_angle"));
  Circle* arc = MakeCircle(f, Circle::kArc, {{60, 50}, {50, 60}, {40, 50}});
  rows = ValueCaptions(*arc);
  EXPECT_EQ(CountOf(rows, xlate_qstring("ids_arclength")), 1);
  Circle* hollow = MakeCircle(f, Circle::kHollowness, {{-10, 0}, {0, 10}, {10, 0}, {-5, 0}, {0, 5}, {5, 0}});
  rows = ValueCaptions(*hollow);
  EXPECT_EQ(rows.back(), xlate_qstring("ids_hollowness"));
  // The exact number catches a row added by mistake, which a check of the last caption would miss.
  EXPECT_EQ(rows.size(), 7u);
}

TEST(CircleProperties, CoordinateRowsAndTheirEdits) {
  MeasureFixture f;
  // The first three points give the circle about (50, 50) with radius 10; the fourth sets the
  // other radius, 20.
  Circle* a = MakeCircle(f, Circle::kAnnulus3, {{40, 50}, {50, 40}, {60, 50}, {70, 50}});
  CPropertySet set;
  set.mode = CPropertySet::kCoordinates;
  a->BuildProperties(set, false);
  ASSERT_EQ(set.coordinateRows.size(), 4u);
  EXPECT_EQ(set.coordinateRows[3].point, QPoint(70, 50));
  // An edit starts from a row that was built, as the pane would hand it back, and the index passed
  // is the row's.
  CoordinateEntry edit = set.coordinateRows[3];
  edit.point = QPoint(75, 52);
  EXPECT_TRUE(a->ApplyPointEdit(3, edit));
  EXPECT_EQ(a->P(3), QPoint(75, 52));
  // The same point again changes nothing, and the false result says so.
  EXPECT_FALSE(a->ApplyPointEdit(3, edit)) << "unchanged";
  // There are four rows, so index 4 is past the end and must be refused.
  EXPECT_FALSE(a->ApplyPointEdit(4, edit));
  Circle* two = MakeCircle(f, Circle::kTwoCircles, {{50, 50}, {55, 50}, {100, 50}, {105, 50}});
  edit.point = QPoint(101, 51);
  // Rows skip the unused P(2), so row 2 has to be translated to index 3.
  EXPECT_TRUE(two->ApplyPointEdit(2, edit));
  EXPECT_EQ(two->P(3), QPoint(101, 51)) << "the third row is the second centre";
}

TEST(CircleProperties, TheFillOfAnAnnulusDecidesItsArea) {
  MeasureFixture f;
  const Dib picture = fixtures::Grey8Filled(200, 160, 100);
  f.container->statsImage = &picture;
  Circle* a = MakeCircle(f, Circle::kAnnulus, {{50, 50}, {60, 50}, {55, 50}});
  // Region statistics are refused for an incomplete shape, so it is marked complete.
  a->bComplete = true;
  double area = 0;
  a->GetArea(&area);
  // Any count other than -1 will do here: it marks the statistics as kept, and the edit must then
  // discard them.
  a->stats.count = 5;  // a kept value
  CPropertyRow fill;
  fill.kind = 4;
  fill.value = 1;
  EXPECT_TRUE(a->ApplyPropertyEdit(fill));
  double ring = 0;
  a->GetArea(&ring);
  // Filling turns the area from that of a disc into that of the ring between the radii 10 and 5.
  EXPECT_LT(ring, area);
  EXPECT_EQ(a->stats.count, -1) << "the kept statistics are gone";
  Circle* c = MakeCircle(f, Circle::kCentrePoint, {{50, 50}, {60, 50}});
  c->bComplete = true;
  c->GetArea(&area);
  c->stats.count = 5;
  EXPECT_TRUE(c->ApplyPropertyEdit(fill));
  c->GetArea(&ring);
  // A plain circle covers the same pixels with or without a fill, so its area and its kept
  // statistics stay valid.
  EXPECT_EQ(ring, area);
  EXPECT_EQ(c->stats.count, 5);
  CPropertyRow centre;
  // Kind 30 is the centre cross, which the edit turns on as an option bit; the annulus refuses the
  // same row.
  centre.kind = 30;
  centre.value = 1;
  EXPECT_TRUE(c->ApplyPropertyEdit(centre));
  EXPECT_EQ(c->options, Circle::kShowCentre);
  EXPECT_FALSE(a->ApplyPropertyEdit(centre)) << "an annulus has no centre cross";
}

// ---- Region statistics.

TEST(CircleStatistics, SmallCirclesCountTooFewPixels) {
  MeasureFixture f;
  const Dib picture = fixtures::Grey8Filled(64, 48, 200);
  f.container->statsImage = &picture;
  // The two ends are one pixel apart, so the centre is (10.5, 10) and the radius 0.5.
  Circle* half = MakeCircle(f, Circle::kDiameter, {{10, 10}, {11, 10}});
  half->bComplete = true;
  double r = 0;
  ASSERT_TRUE(half->GetRadius(&r));
  EXPECT_EQ(r, 0.5);
  RegionStats s;
  // One pixel is too few for statistics: the call returns false but still fills in the count.
  EXPECT_FALSE(half->GetRegionStats(s));
  EXPECT_EQ(s.count, 1);
  // Centre and rim point coincide, so the radius is 0 and the count stays 0.
  Circle* dot = MakeCircle(f, Circle::kCentrePoint, {{20, 20}, {20, 20}});
  dot->bComplete = true;
  EXPECT_FALSE(dot->GetRegionStats(s));
  EXPECT_EQ(s.count, 0);
  Circle* incomplete = MakeCircle(f, Circle::kCentrePoint, {{20, 20}, {30, 20}});
  // The same circle is refused until it is marked complete, whatever its size.
  EXPECT_FALSE(incomplete->GetRegionStats(s));
  incomplete->bComplete = true;
  ASSERT_TRUE(incomplete->GetRegionStats(s));
  // Every pixel is grey 200, so the mean is the luminance of that grey, the sum of its three table
  // entries.
  EXPECT_EQ(s.mean, double(BuildLuminanceTables().red[200] + BuildLuminanceTables().green[200] +
                           BuildLuminanceTables().blue[200]));
}

TEST(CircleStatistics, DiscsAndRingsEqualTheReference) {
  // The fixed seed repeats the same shapes in each run, so a failure can be reproduced from the
  // depth and index in its message.
  std::mt19937 rng(68);
  for (int bits : {8, 24, 48}) {
    const Dib picture = measure_test::Noisy(90, 70, bits, uint32_t(bits));
    // The picture is 90 by 70, so centres from -20 to 110 also give shapes cut by its edges or
    // lying wholly outside.
    std::uniform_real_distribution<double> coordinate(-20, 110), radius(0, 45);
    for (int i = 0; i < 40; ++i) {
      // Half-pixel and fitted centres as the subtypes make them.
      const QPointF c(std::round(coordinate(rng) * 4) / 4, std::round(coordinate(rng) * 3) / 3);
      const double r1 = radius(rng), r2 = radius(rng);
      // The ring function takes the smaller radius first, while the random pair comes in either
      // order.
      const double inner = std::min(r1, r2), outer = std::max(r1, r2);
      // The reference scans this box. Low edges are truncated and high edges get 0.5 first: centre
      // 10.25 and radius 3 give 7 and 13.
      const auto box = [&](double r) {
        return measure_test::RefBox{int64_t(c.x() - r), int64_t(c.y() - r), int64_t(c.x() + r + 0.5),
                                    int64_t(c.y() + r + 0.5)};
      };
      RegionStats got, want;
      const bool disc = DiscRegionStats(picture, c, r1, got);
      const bool ref = measure_test::RefStats(picture, box(r1), [&](int64_t x, int64_t y) {
        // The rim counts as inside, so the comparison must be <= here; the ring includes both of
        // its bounds in the same way.
        return (y - c.y()) * (y - c.y()) + (x - c.x()) * (x - c.x()) <= r1 * r1;
      }, want);
      // Both sides must agree on refusing a shape as well; the values are compared only where the
      // reference has any.
      ASSERT_EQ(disc, ref) << bits << " disc " << i;
      if (ref) measure_test::ExpectSame(got, want, "disc");
      // The results are reused for the ring, so the disc had to be compared before this call.
      const bool ring = RingRegionStats(picture, c, inner, outer, got);
      const bool refRing = measure_test::RefStats(picture, box(outer), [&](int64_t x, int64_t y) {
        const double d2 = (y - c.y()) * (y - c.y()) + (x - c.x()) * (x - c.x());
        return inner * inner <= d2 && d2 <= outer * outer;
      }, want);
      ASSERT_EQ(ring, refRing) << bits << " ring " << i;
      if (refRing) measure_test::ExpectSame(got, want, "ring");
    }
  }
}

}  // namespace
}  // namespace kestrix
