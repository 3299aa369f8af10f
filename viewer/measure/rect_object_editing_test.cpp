// The rectangle family on screen: hit tests, the tools' calling order, handle drags
// and moves, drawing on a picture, property rows and label anchors.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "rect_object.h"
#include "testing/measure_fixture.h"
#include "testing/painted_pixels.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

using measure_test::kWhite;
using measure_test::Painted;

// Sets both points by writing bounds directly, so a test gets the finished shape without going
// through the tool calls. The corners are stored as given and not sorted, which lets a test place
// a shape drawn upwards. The third point is used for dimension lines alone, where pointCount 3
// marks the shape as complete; other subtypes ignore the argument. With labelMix 0, tests that
// count pixels see the shape without label items.
Rect* Placed(MeasureFixture& f, uint32_t subtype, QPoint p1, QPoint p2, QPoint third = {}) {
  Rect* r = f.Add<Rect>(subtype, p1);
  r->bounds = {p1.x(), p1.y(), p2.x(), p2.y()};
  r->labelMix = 0;
  r->logpen = LOGPEN{0, 1, 0, 0x0000FF};  // solid red, one pixel
  if (r->IsLine3()) {
    r->thirdPoint = third;
    r->pointCount = 3;
  }
  return r;
}

// ---- Hit tests.

TEST(RectHits, AnUnfilledRectangleIsHitOnABandAroundItsOutline) {
  MeasureFixture f;  // tolerance 3.2 at zoom 1
  // The band reaches 3.2 pixels to both sides of the outline. For the left edge at x 100, x 97 and
  // x 103 are 3 away and hit, while 96 and 104 are 4 away and miss. The bottom edge at y 150 gives
  // the same result with 153 and 154.
  Rect* r = Placed(f, Rect::kRectangle, {100, 100}, {200, 150});
  const struct {
    QPoint p;
    bool hit;
  } cases[] = {{{100, 125}, true}, {{97, 125}, true}, {{96, 125}, false}, {{103, 125}, true},
               {{104, 125}, false}, {{150, 125}, false}, {{150, 153}, true}, {{150, 154}, false}};
  for (const auto& c : cases) EXPECT_EQ(r->HitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();
  // A filled shape is tested by its area instead of the band. The corner (100, 150) still counts
  // as inside, but x 99 misses although it is just one pixel from the edge, so the tolerance does
  // not widen a filled rectangle.
  r->bBrush = 1;
  EXPECT_TRUE(r->HitTest({150, 125})) << "filled: anywhere inside";
  EXPECT_TRUE(r->HitTest({100, 150}));
  EXPECT_FALSE(r->HitTest({99, 125}));
}

TEST(RectHits, AnUnfilledEllipseIsHitOnItsBand) {
  MeasureFixture f;
  Rect* e = Placed(f, Rect::kEllipse, {100, 100}, {200, 160});  // centre (150, 130), radii 50 and 30
  const struct {
    QPoint p;
    bool hit;
  } cases[] = {{{100, 130}, true}, {{150, 130}, false}, {{150, 100}, true}, {{150, 103}, true},
               {{150, 104}, false}, {{150, 97}, true}, {{150, 96}, false}, {{101, 101}, false}};
  // At x 150 the top of the curve is at y 100, so y 97 and 103 are within 3.2 pixels and y 96 and
  // 104 are not. The point (101, 101) lies in the corner of the bounding box but outside the
  // curve: (49/50)² + (29/30)² is about 1.89, well above 1. It therefore misses with and without a
  // fill.
  for (const auto& c : cases) EXPECT_EQ(e->HitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();
  e->bBrush = 1;
  EXPECT_TRUE(e->HitTest({150, 130}));
  EXPECT_FALSE(e->HitTest({101, 101}));
  // Both points have y 100, so the vertical radius is 0. The hit test has to answer false here
  // even for a point in the middle of the flat shape.
  Rect* flat = Placed(f, Rect::kEllipse, {100, 100}, {200, 100});
  EXPECT_FALSE(flat->HitTest({150, 100})) << "an empty unfilled ellipse is never hit";
}

TEST(RectHits, ADimensionLineWhoseThirdPointLiesOnItsLineIsHitOnlyBetweenItsPoints) {
  MeasureFixture f;
  // The line falls one pixel for every two to the right, and at x 60 it is at y 40, exactly the
  // third point. The offset of the dimension line is therefore zero. The points (130, 75) and (10,
  // 15) lie on the same infinite line, 10 pixels in x past either end, so they show that the hit
  // test stops at the ends.
  Rect* r = Placed(f, Rect::kLine3, {20, 20}, {120, 70}, {60, 40});
  EXPECT_TRUE(r->HitTest({70, 45}));
  EXPECT_FALSE(r->HitTest({130, 75})) << "no extension beyond the second point";
  EXPECT_FALSE(r->HitTest({10, 15}));
  // The drawing is the arrow line between the two points only.
  const QImage image = measure_test::DrawnOnWhite(*r);
  // The second rectangle covers x 18 to 122 and y 18 to 72, the box of the two points with a
  // margin of two pixels. Equal counts mean that no pixel was painted outside it.
  EXPECT_EQ(Painted(image, QRect(0, 0, 200, 160)), Painted(image, QRect(18, 18, 105, 55)));
  // Offset through a third point off the line: the extension lines and the dimension
  // line are hit, the segment of the two points no longer.
  Rect* d = Placed(f, Rect::kLine3, {20, 100}, {120, 100}, {70, 130});
  // The dimension line runs at y 130 from x 20 to 120, and (20, 115) is on the extension line that
  // joins (20, 100) to it. The point (70, 100) is on the measured segment itself, 30 pixels from
  // the dimension line and 50 from either extension line.
  EXPECT_TRUE(d->HitTest({70, 130}));
  EXPECT_TRUE(d->HitTest({20, 115}));
  EXPECT_TRUE(d->HitTest({20, 130 + Rect::Overshoot()})) << "the overshoot";
  EXPECT_FALSE(d->HitTest({70, 100}));
}

// ---- Creation and editing.

TEST(RectEditing, TheThreePointToolSequence) {
  MeasureFixture f;
  Rect* r = f.Add<Rect>(uint32_t(Rect::kLine3), QPoint(10, 10));
  r->TrackPoint({50, 40}, 0);
  EXPECT_EQ(r->Point2(), QPoint(50, 40));
  EXPECT_EQ(r->GetHandleCount(), 2);
  // pointCount decides what TrackPoint moves: with 2 it is the second point, with 3 the third.
  // AddPoint makes that step and returns true while the tool must go on, then false once the shape
  // has all its points.
  EXPECT_TRUE(r->AddPoint({50, 40}, 0));
  EXPECT_EQ(r->pointCount, 3);
  EXPECT_EQ(r->GetHandleCount(), 3);
  r->TrackPoint({30, 80}, 0);
  EXPECT_EQ(r->thirdPoint, QPoint(30, 80));
  EXPECT_EQ(r->Point2(), QPoint(50, 40)) << "the points stay";
  EXPECT_FALSE(r->AddPoint({30, 80}, 0)) << "the third click ends it";
  // Vertical and horizontal forms keep the second point on the first one's line.
  Rect* v = f.Add<Rect>(uint32_t(Rect::kVerticalLine3), QPoint(10, 10));
  // The x of the cursor is dropped and the first point's x is kept, so (50, 40) becomes (10, 40).
  v->TrackPoint({50, 40}, 0);
  EXPECT_EQ(v->Point2(), QPoint(10, 40));
  Rect* line = f.Add<Rect>(uint32_t(Rect::kLine), QPoint(10, 10));
  // On a free line the keys act as a constraint for this one call: Control keeps the first point's
  // y, Shift keeps its x. The second call starts again from the cursor position, so (50, 41) with
  // Shift gives (10, 41) and nothing remains of the earlier x 50.
  line->TrackPoint({50, 40}, kKeyControl);
  EXPECT_EQ(line->Point2(), QPoint(50, 10));
  line->TrackPoint({50, 41}, kKeyShift);
  EXPECT_EQ(line->Point2(), QPoint(10, 41));
  // A two-point shape is finished by its second click, so AddPoint returns false at once.
  EXPECT_FALSE(line->AddPoint({1, 1}, 0));
}

TEST(RectEditing, AVerticalLineDraggedByAHandle) {
  MeasureFixture f;
  Rect* r = Placed(f, Rect::kVerticalLine, {50, 10}, {50, 90});
  // Handles count from 1. Without Control the x of 70 is ignored and just the dragged end changes
  // its y.
  r->MoveHandle(2, {70, 120}, 0);
  EXPECT_EQ(r->Point1(), QPoint(50, 10));
  EXPECT_EQ(r->Point2(), QPoint(50, 120)) << "only the length";
  // With Control the new x goes to both points, which keeps the line vertical, while the new y
  // goes to the dragged end alone. The other end therefore stays at y 120 from the drag before.
  r->MoveHandle(1, {80, 5}, kKeyControl);
  EXPECT_EQ(r->Point1(), QPoint(80, 5));
  EXPECT_EQ(r->Point2(), QPoint(80, 120)) << "sideways, still vertical";
  Rect* h = Placed(f, Rect::kHorizontalLine, {10, 50}, {90, 50});
  // The horizontal line mirrors the vertical one: a plain drag changes x alone, and Control
  // carries the new y over to both ends.
  h->MoveHandle(1, {0, 70}, 0);
  EXPECT_EQ(h->Point1(), QPoint(0, 50));
  h->MoveHandle(2, {95, 60}, kKeyControl);
  EXPECT_EQ(h->Point1(), QPoint(0, 60));
  EXPECT_EQ(h->Point2(), QPoint(95, 60));
  // A free line's second handle is its second point, clamped to the picture.
  Rect* l = Placed(f, Rect::kLine, {10, 10}, {20, 20});
  l->MoveHandle(2, {900, 30}, 0);
  EXPECT_EQ(l->Point2(), QPoint(639, 30));
}

TEST(RectEditing, ADimensionLineMovesWithItsThirdPoint) {
  MeasureFixture f;  // picture 0..639 x 0..479
  Rect* outside = Placed(f, Rect::kLine3, {600, 10}, {630, 10}, {700, 50});
  // The third point already lies outside the picture at x 700, so the offset is applied in full.
  // The second point may then leave the picture too: 630 + 30 = 660, past the last column 639.
  outside->Move({30, 5}, kKeyFinal);
  EXPECT_EQ(outside->Point2(), QPoint(660, 15)) << "a third point outside: no clamping";
  EXPECT_EQ(outside->thirdPoint, QPoint(730, 55));
  Rect* inside = Placed(f, Rect::kLine3, {500, 10}, {530, 10}, {620, 50});
  // The third point has 639 - 620 = 19 pixels of room, so the requested 30 is cut to 19 for the
  // whole shape. All points get the same offset, which keeps the form: the first point goes from
  // 500 to 519.
  inside->Move({30, 0}, kKeyFinal);
  EXPECT_EQ(inside->thirdPoint, QPoint(639, 50)) << "kept inside";
  EXPECT_EQ(inside->Point1(), QPoint(519, 10));
  QPoint none(-600, 0);
  Rect* atEdge = Placed(f, Rect::kLine3, {10, 10}, {30, 10}, {0, 50});
  // The third point sits at x 0, so there is no room to the left, and the offset asks for no
  // movement in y. A false result tells the caller that the clamped offset is empty.
  EXPECT_FALSE(atEdge->ClampOffset(none)) << "nothing left to move";
  atEdge->MoveHandle(3, {44, 66}, 0);
  EXPECT_EQ(atEdge->thirdPoint, QPoint(44, 66));
}

TEST(RectEditing, PointRowsKeepVerticalAndHorizontalLinesStraight) {
  MeasureFixture f;
  Rect* v = Placed(f, Rect::kVerticalLine, {50, 10}, {50, 90});
  // Indexes count from 0 here, unlike the handle numbers, so 1 is the second point. The typed x of
  // 77 is dropped in favour of the line's x 50, yet the edit counts as a change because y went
  // from 90 to 60.
  EXPECT_TRUE(v->ApplyPointEdit(1, CoordinateEntry{0, {}, QPoint(77, 60), {}}));
  EXPECT_EQ(v->Point2(), QPoint(50, 60));
  Rect* h = Placed(f, Rect::kHorizontalLine3, {10, 50}, {90, 50}, {40, 80});
  EXPECT_TRUE(h->ApplyPointEdit(0, CoordinateEntry{0, {}, QPoint(5, 99), {}}));
  EXPECT_EQ(h->Point1(), QPoint(5, 50));
  // The third point is not bound to the line's direction, so both typed coordinates are taken.
  // Entering the same position again returns false, as does an index past the last point.
  EXPECT_TRUE(h->ApplyPointEdit(2, CoordinateEntry{0, {}, QPoint(41, 81), {}}));
  EXPECT_EQ(h->thirdPoint, QPoint(41, 81));
  EXPECT_FALSE(h->ApplyPointEdit(2, CoordinateEntry{0, {}, QPoint(41, 81), {}})) << "unchanged";
  EXPECT_FALSE(h->ApplyPointEdit(3, CoordinateEntry{0, {}, QPoint(1, 1), {}}));
  Rect* l = Placed(f, Rect::kLine, {10, 10}, {20, 20});
  EXPECT_TRUE(l->ApplyPointEdit(1, CoordinateEntry{0, {}, QPoint(33, 44), {}}));
  EXPECT_EQ(l->Point2(), QPoint(33, 44));
  // A free line has two points, so index 2 is refused here although a dimension line accepts it.
  EXPECT_FALSE(l->ApplyPointEdit(2, CoordinateEntry{0, {}, QPoint(33, 44), {}}));
}

// ---- Drawing.

TEST(RectDrawing, TheArrowHeadCodeChoosesAnOpenOrAFilledHead) {
  MeasureFixture f;
  for (int code : {0, 1}) {
    Rect* a = Placed(f, Rect::kArrow, {10, 20}, {60, 20});
    a->arrow2 = code;
    const QImage image = measure_test::DrawnOnWhite(*a);
    // Inside the head's triangle (tip 60, base 44, wings 8 to either side).
    EXPECT_EQ(image.pixel(52, 22) != kWhite, code == 1) << code;
    // The head is 16 long and spreads 8 to either side, so at x 52, halfway to the base, its edge
    // is 4 from the shaft at y 20. Pixel (52, 24) is thus on the wing line for both codes, while
    // (52, 22) lies between shaft and wing and is painted by the filled head alone.
    EXPECT_NE(image.pixel(52, 24), kWhite) << "the wing line " << code;
  }
}

TEST(RectDrawing, ALineWhosePointsCoincideDrawsNothing) {
  MeasureFixture f;
  Rect* l = Placed(f, Rect::kLine, {40, 40}, {40, 40});
  // Coinciding points give no direction for a head, so the arrow codes at both ends must not bring
  // any pixels either.
  l->arrow1 = l->arrow2 = 2;
  EXPECT_EQ(Painted(measure_test::DrawnOnWhite(*l), QRect(0, 0, 200, 160)), 0);
}

TEST(RectDrawing, TheMidpointMarkHasArmsOfThreePixels) {
  MeasureFixture f;  // 96 DPI
  Rect* l = Placed(f, Rect::kLine, {20, 50}, {100, 50});
  // The middle of the line is (60, 50). The four diagonal arms reach 3 pixels in x and y, to 57
  // and 63 and to 47 and 53; one step further out the picture is still white.
  l->options = Rect::kMidpoint;
  const QImage image = measure_test::DrawnOnWhite(*l);
  for (QPoint p : {QPoint(57, 47), QPoint(63, 53), QPoint(63, 47), QPoint(57, 53)}) {
    EXPECT_NE(image.pixel(p), kWhite) << p.x() << "," << p.y();
  }
  for (QPoint p : {QPoint(56, 46), QPoint(64, 54), QPoint(64, 46), QPoint(56, 54)}) {
    EXPECT_EQ(image.pixel(p), kWhite) << p.x() << "," << p.y();
  }
}

TEST(RectDrawing, AuxiliaryPerpendicularsOnlyWhileTheLineIsEdited) {
  MeasureFixture f;
  Rect* l = Placed(f, Rect::kLine, {60, 60}, {120, 90});
  l->options = Rect::kAuxiliary;
  // The count taken while nothing is tracked is the baseline: the option bit is set but the line
  // is not busy. Making the line the tracked object is what lets the guides appear below.
  const int still = Painted(measure_test::DrawnOnWhite(*l), QRect(0, 0, 200, 160));
  f.services.tools.tracked = l;
  ASSERT_TRUE(l->IsBusy());
  const QImage busy = measure_test::DrawnOnWhite(*l);
  EXPECT_GT(Painted(busy, QRect(0, 0, 200, 160)), still + 40);
  // The line itself starts at x 60, so whatever is painted left of x 55 comes from the guides. A
  // perpendicular through (60, 60) goes two down for one left and is near x 10 at the bottom row
  // 159.
  EXPECT_GT(Painted(busy, QRect(0, 0, 55, 160)), 5) << "the guides run out across the picture";
  f.services.tools.tracked = nullptr;
}

TEST(RectDrawing, ADimensionLineWithTwoPointsShowsThePerpendicularsAcrossThePicture) {
  MeasureFixture f;
  f.container->imageRect = {0, 0, 199, 159};
  Rect* r = f.Add<Rect>(uint32_t(Rect::kLine3), QPoint(50, 40));
  r->labelMix = 0;
  // TrackPoint leaves pointCount at 2, the state between the second and third click. The two
  // points make a vertical line at x 50, so the perpendiculars are the rows y 40 and y 100,
  // checked two pixels from the left and right borders.
  r->TrackPoint({50, 100}, 0);
  const QImage image = measure_test::DrawnOnWhite(*r);
  EXPECT_NE(image.pixel(2, 40), kWhite);
  EXPECT_NE(image.pixel(197, 100), kWhite);
}

// ---- Rows and anchors.

TEST(RectRows, StyleRowsPerSubtypeWithTheirRanges) {
  MeasureFixture f;
  const auto kinds = [](const CPropertySet& set) {
    std::vector<std::array<int64_t, 3>> out;
    for (const CPropertyRow& r : set.rows) out.push_back({r.kind, r.second, r.third});
    return out;
  };
  using R = std::vector<std::array<int64_t, 3>>;
  const struct {
    uint32_t subtype;
    R rows;  // kind, low or default, high
  } cases[] = {
      {Rect::kLine, R{{23, 0, 0}, {17, 5, 2}, {38, 0xFF, 0}, {28, 0, 1}, {1, 0, 8}, {2, 0, 0}, {3, 0, 4}, {6, 0, 5},
                      {7, 0, 5}, {33, 0, 0}, {12, 0, 0}}},
      {Rect::kArrow, R{{23, 0, 0}, {1, 0, 8}, {2, 0, 0}, {24, 0, 1}}},
      {Rect::kLine3, R{{23, 0, 0}, {17, 27, 2}, {38, 0xFF, 0}, {1, 0, 8}, {2, 0, 0}, {3, 0, 4}, {25, 0, 2}}},
      {Rect::kRectangle, R{{23, 0, 0}, {17, 6, 3}, {38, 0xFF, 0}, {1, 0, 8}, {2, 0, 0}, {3, 0, 4}, {4, 0, 0},
                           {5, 0, 0}, {36, 0, 0}}},
  };
  for (const auto& c : cases) {
    Rect* r = f.Add<Rect>(c.subtype, QPoint(1, 1));
    CPropertySet set;
    set.mode = CPropertySet::kAppearance;
    ASSERT_TRUE(r->BuildProperties(set, false));
    const R got = kinds(set);
    // The size is asserted first because the loop below indexes both lists with the same i.
    ASSERT_EQ(got.size(), c.rows.size()) << c.subtype;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i][0], c.rows[i][0]) << c.subtype << " row " << i;
      // The order of the kinds is checked for each row. The third number is compared for kinds 1,
      // 3, 6, 7 and those from 24 up, apart from 33 and 36; for a row such as {17, 5, 2} it is the
      // kind that counts.
      if (c.rows[i][0] == 1 || c.rows[i][0] == 3 || (c.rows[i][0] >= 6 && c.rows[i][0] <= 7) || c.rows[i][0] >= 24) {
        if (c.rows[i][0] != 33 && c.rows[i][0] != 36) {
          EXPECT_EQ(got[i][2], c.rows[i][2]) << c.subtype << " row " << i;
        }
      }
    }
  }
}

TEST(RectRows, EditsOfTheRowsReachTheFields) {
  MeasureFixture f;
  Rect* l = f.Add<Rect>(uint32_t(Rect::kLine), QPoint(1, 1));
  EXPECT_TRUE(l->ApplyPropertyEdit(CPropertyRow{6, {}, {}, 4, 0, 0, {}, {}}));
  EXPECT_EQ(l->arrow1, 4);
  EXPECT_TRUE(l->ApplyPropertyEdit(CPropertyRow{33, {}, {}, 1, 0, 0, {}, {}}));
  // Kinds 33 and 12 each set their own bit in options, so the second edit must leave the first bit
  // standing.
  EXPECT_TRUE(l->ApplyPropertyEdit(CPropertyRow{12, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(l->options, Rect::kMidpoint | Rect::kAuxiliary);
  Rect* t = f.Add<Rect>(uint32_t(Rect::kLine3), QPoint(1, 1));
  // A dimension line has one arrow row for both ends, so a single edit writes arrow1 and arrow2.
  // The arrow's row 24 below reaches arrow2.
  EXPECT_TRUE(t->ApplyPropertyEdit(CPropertyRow{25, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(t->arrow1, 1);
  EXPECT_EQ(t->arrow2, 1);
  Rect* a = f.Add<Rect>(uint32_t(Rect::kArrow), QPoint(1, 1));
  EXPECT_TRUE(a->ApplyPropertyEdit(CPropertyRow{24, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(a->arrow2, 1);
  Rect* r = f.Add<Rect>(uint32_t(Rect::kRectangle), QPoint(1, 1));
  EXPECT_TRUE(r->ApplyPropertyEdit(CPropertyRow{36, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(r->options, Rect::kCross);
  EXPECT_TRUE(r->ApplyPropertyEdit(CPropertyRow{4, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(r->bBrush, 1);
  EXPECT_FALSE(r->ApplyPropertyEdit(CPropertyRow{33, {}, {}, 1, 0, 0, {}, {}})) << "not a rectangle's row";
}

TEST(RectRows, ValueAndPointRowsPerSubtype) {
  MeasureFixture f;
  const auto names = [](const CPropertySet& set) {
    QStringList out;
    for (const ResultRow& r : set.valueRows) out << r.name;
    return out;
  };
  Rect* line = Placed(f, Rect::kLine, {0, 0}, {10, 0});
  CPropertySet set;
  // The mode bits can be combined: kResults fills valueRows and kCoordinates fills coordinateRows.
  set.mode = CPropertySet::kResults | CPropertySet::kCoordinates;
  line->BuildProperties(set, false);
  const QStringList lineRows = names(set);
  ASSERT_GE(lineRows.size(), 5);
  EXPECT_EQ(set.coordinateRows.size(), 2u);
  EXPECT_EQ(set.valueRows[3].value, line->FormatNumber(0)) << "a horizontal line's slope is 0";
  Rect* v = Placed(f, Rect::kVerticalLine, {0, 0}, {0, 10});
  CPropertySet vs;
  vs.mode = CPropertySet::kResults;
  v->BuildProperties(vs, false);
  // Row 3 is the slope, which would need a division by an x difference of 0 here. The row stays in
  // its place with a text instead of a number, so the index is the same as for the horizontal line
  // above.
  EXPECT_EQ(vs.valueRows[3].value, xlate_qstring("ids_na")) << "a vertical line has no slope";
  Rect* three = Placed(f, Rect::kLine3, {0, 0}, {10, 0}, {5, 5});
  CPropertySet ts;
  ts.mode = CPropertySet::kCoordinates;
  three->BuildProperties(ts, false);
  ASSERT_EQ(ts.coordinateRows.size(), 3u);
  EXPECT_EQ(ts.coordinateRows[2].point, QPoint(5, 5));
  // The list index starts at 0 and the point's number at 1, so index 2 carries the name of point
  // 3.
  EXPECT_EQ(ts.coordinateRows[2].name, PointName(3));
  Rect* ellipse = Placed(f, Rect::kEllipse, {0, 0}, {10, 20});
  CPropertySet es;
  es.mode = CPropertySet::kResults;
  ellipse->BuildProperties(es, false);
  EXPECT_EQ(es.valueRows[1].value, ellipse->FormatNumbers(ValueForm::kPair, 10, 20)) << "the axes are diameters";
}

TEST(RectLabels, AnchorsPerSubtype) {
  MeasureFixture f;
  // At a zoom of 2 a picture point maps to twice its coordinates, which lets the expected anchors
  // tell scaled distances from fixed ones. The 4 beside a line is added after scaling: 30 * 2 + 4
  // = 64.
  f.container->SetMapping(ViewMapping{2, 1, {}});
  const struct {
    uint32_t subtype;
    uint8_t labelpos;
    QPoint anchor;
    uint32_t placement;
  } cases[] = {
      {Rect::kLine, 0, {60 + 4, 40}, 7},  {Rect::kLine, 1, {40, 60}, 4},      {Rect::kArrow, 0, {64, 40}, 7},
      {Rect::kHorizontalLine, 0, {60, 40}, 4}, {Rect::kEllipse, 0, {60, 40}, 4}, {Rect::kRectangle, 0, {40, 20}, 4},
  };
  for (const auto& c : cases) {
    // The points run upwards, from (20, 30) to (40, 10). Their middle (30, 20) maps to (60, 40).
    // Label position 1 takes the first point, (40, 60) on screen, and the rectangle takes its
    // upper left corner (20, 10), which is neither of the two points.
    Rect* r = Placed(f, c.subtype, {20, 30}, {40, 10});
    r->labelpos = c.labelpos;
    r->labelOffset = {0, 0};
    QPoint anchor;
    EXPECT_EQ(r->GetLabelAnchor(&anchor), c.placement) << c.subtype;
    EXPECT_EQ(anchor, c.anchor) << c.subtype << " pos " << int(c.labelpos);
  }
  // The third point puts the dimension line at x 10, from y 0 to 20. Its middle (10, 10) maps to
  // (20, 20), and the y 7 of the third point has no influence.
  Rect* d = Placed(f, Rect::kLine3, {0, 0}, {0, 20}, {10, 7});
  QPoint anchor;
  EXPECT_EQ(d->GetLabelAnchor(&anchor), 7u);
  EXPECT_EQ(anchor, QPoint(20 + 4, 20)) << "the middle of the dimension line";
  // With pointCount 0 the anchor no longer comes from the points: it is labelOffset scaled by the
  // zoom, (3, 4) to (6, 8), with placement 0.
  d->pointCount = 0;
  d->labelOffset = {3, 4};
  EXPECT_EQ(d->GetLabelAnchor(&anchor), 0u);
  EXPECT_EQ(anchor, QPoint(6, 8));
}

}  // namespace
}  // namespace kestrix
