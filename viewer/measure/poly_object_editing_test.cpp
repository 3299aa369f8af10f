// The polygon family on screen, driven in the polygon tool's calling order: first
// click AddPoint twice (the placed point and the rubber band), moves TrackPoint,
// further clicks TrackPoint then AddPoint, right clicks DropLastPoint.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "poly_object.h"
#include "testing/measure_fixture.h"
#include "testing/painted_pixels.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

using measure_test::kWhite;
using measure_test::Painted;

// A polygon-tool session over one object.
struct Tool {
  // Registers the object as the one under construction before any point goes in. Click-placed
  // kinds then get the first point twice, the second copy being the rubber band; freehand kinds
  // get it once, so their list holds only real points.
  Tool(MeasureFixture& f, int kind, QPoint first, uint32_t options = 0) : f(f) {
    object = f.Add<Poly>(kind, first, options);
    f.services.tools.building[0] = object;
    object->AddPoint(first, 0);
    if (!object->IsFreehand()) object->AddPoint(first, 0);
  }
  // Clears the slot without deleting the object. Two Tools alive at once would share building[0],
  // and the first one to go would unregister the other, so the tests give each Tool its own scope.
  ~Tool() { f.services.tools.building[0] = nullptr; }
  // TrackPoint moves the rubber band to p, then AddPoint fixes it there and appends a new one. The
  // list is thus one longer than the placed points: 2 entries after construction, 3 after one
  // click.
  void Click(QPoint p, uint32_t keys = 0) {
    object->TrackPoint(p, keys);
    object->AddPoint(p, keys);
  }
  MeasureFixture& f;
  Poly* object;
};

// Builds a finished shape without a tool session. The list must hold at least one point, because
// points[0] is read before the vector is moved away. Labels and fill start switched off, so a test
// that needs them turns them on itself.
Poly* StyledShape(MeasureFixture& f, int kind, std::vector<QPoint> points, std::vector<QPoint> second = {}) {
  Poly* p = f.Add<Poly>(kind, points[0], 0u);
  p->points = std::move(points);
  p->points2 = std::move(second);
  // The vectors were written directly, bypassing AddPoint, so the fit and the bounds have to be
  // brought up to date by hand before hit tests, moves or drawing use them.
  p->Fit();
  p->UpdateBounds();
  p->labelMix = 0;
  p->logpen = LOGPEN{0, 1, 0, 0x0000FF};
  p->bBrush = 0;
  return p;
}

RectI BoundsOf(const Poly& p) { return p.bounds; }
// The two-point QRect constructor takes inclusive corners, so right() and bottom() give back the
// values of RectI unchanged.
QRect AsQRect(const RectI& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)); }

// ---- Creation.

TEST(PolyCreation, CtrlPutsTheThirdPointOnTheLineOfTheFirstTwo) {
  MeasureFixture f;
  for (int direction : {1, -1}) {
    Tool tool(f, 6, {100, 100});
    tool.Click({100 + direction * 40, 120});
    tool.object->TrackPoint({100 + direction * 60, 170}, kKeyControl);
    // The line climbs 20 for 40 across, so 60 across gives y = 100 + 30 = 130. The x of the mouse
    // is kept and its y of 170 is ignored, in both directions.
    EXPECT_EQ(tool.object->points[2], QPoint(100 + direction * 60, 130)) << direction;
    // The raw mouse position is passed again, so AddPoint has to apply the Ctrl rule itself and
    // not only TrackPoint.
    tool.object->AddPoint({100 + direction * 60, 170}, kKeyControl);
    EXPECT_EQ(tool.object->points.size(), 4u);
    EXPECT_EQ(tool.object->points[3], QPoint(100 + direction * 60, 130)) << "the new rubber band starts there";
  }
}

TEST(PolyCreation, FreehandPositionsCloserThanTheSpacingAreIgnored) {
  for (const auto& [setting, spacing] : {std::pair{0u, 4}, {3u, 3}, {10u, 10}}) {
    MeasureFixture f;
    // A setting of 0 stands for a spacing of 4; other values are used as they are. It is set
    // before the Tool creates the object and adds the first point.
    f.state.defaults[TypeKey::POLY].Random_Connection = setting;
    Tool tool(f, 26, {50, 50});
    // The limit is inclusive: with a spacing of 10, x = 59 is refused and x = 60 is taken.
    EXPECT_FALSE(tool.object->AddPoint({50 + spacing - 1, 50}, 0)) << spacing;
    EXPECT_TRUE(tool.object->AddPoint({50 + spacing, 50}, 0)) << spacing;
    EXPECT_TRUE(tool.object->AddPoint({50 + spacing, 51}, kKeyFinal)) << "a click is always taken";
    EXPECT_EQ(tool.object->points.size(), 3u);
  }
}

TEST(PolyCreation, ClicksOnTheSecondFreehandOutlineGoIntoIt) {
  MeasureFixture f;
  Tool tool(f, 30, {10, 10});
  // Freehand kinds have no rubber band, so AddPoint is called without TrackPoint. The steps are 30
  // to 50 pixels long, so a small spacing does not swallow them.
  for (QPoint p : {QPoint(60, 10), QPoint(60, 60), QPoint(10, 60), QPoint(10, 40)}) tool.object->AddPoint(p, 0);
  ASSERT_TRUE(tool.object->DropLastPoint());
  ASSERT_TRUE(tool.object->secondOutline);
  // Copied after the outline is closed, so that the later comparison shows only what the second
  // outline's clicks change.
  const std::vector<QPoint> first = tool.object->points;
  tool.object->AddPoint({20, 20}, kKeyFinal);
  // One pixel from the previous point, so it gets in only because kKeyFinal bypasses the spacing.
  tool.object->AddPoint({21, 20}, kKeyFinal);
  EXPECT_EQ(tool.object->points, first) << "the first outline is closed";
  EXPECT_EQ(tool.object->points2, (std::vector<QPoint>{{20, 20}, {21, 20}}));
}

TEST(PolyCreation, RightClicksEndOrDiscardOutlines) {
  MeasureFixture f;
  {
    Tool tool(f, 6, {10, 10});
    tool.Click({50, 10});
    // The false answer leaves the points in place; discarding is up to the caller. That is why the
    // next click can go on to four entries, from which the drop removes the rubber band and leaves
    // three.
    EXPECT_FALSE(tool.object->DropLastPoint()) << "two placed points: discarded";
    tool.Click({50, 50});
    EXPECT_TRUE(tool.object->DropLastPoint());
    EXPECT_EQ(tool.object->points.size(), 3u);
    EXPECT_TRUE(tool.object->HasValueLabel());
  }
  {
    Tool tool(f, 29, {10, 10});
    tool.Click({50, 10});
    tool.Click({50, 50});
    ASSERT_TRUE(tool.object->DropLastPoint()) << "the first outline closes";
    EXPECT_TRUE(tool.object->secondOutline);
    // The second outline's first click: its point and its rubber band.
    tool.object->AddPoint({20, 20}, 0);
    // The second outline starts empty, so it needs the same double AddPoint as the Tool
    // constructor makes for the first.
    tool.object->AddPoint({20, 20}, 0);
    tool.Click({30, 20});
    EXPECT_EQ(tool.object->points2.size(), 3u);
    // Unlike the single-outline case above, false here also empties the list, while secondOutline
    // stays set so that the next click starts the second outline afresh.
    EXPECT_FALSE(tool.object->DropLastPoint()) << "fewer than three placed: the outline goes, creation goes on";
    EXPECT_TRUE(tool.object->points2.empty());
    EXPECT_TRUE(tool.object->secondOutline);
    EXPECT_FALSE(tool.object->HasValueLabel());
  }
}

TEST(PolyCreation, TheMultiSegmentLineKeepsItsPointsOnOneLine) {
  MeasureFixture f;
  Tool tool(f, 19, {10, 10});
  tool.Click({50, 30});
  tool.object->TrackPoint({90, 90}, 0);
  // The slope is 20 / 40, so x = 90 gives y = 10 + 80 / 2 = 50. This kind needs no Ctrl for it.
  EXPECT_EQ(tool.object->points[2], QPoint(90, 50)) << "on the line through the first two";
  // False does not mean refused here: the point is still appended, as the count of four shows.
  EXPECT_FALSE(tool.object->AddPoint({90, 90}, 0)) << "later points answer false";
  EXPECT_EQ(tool.object->points.size(), 4u);
}

TEST(PolyCreation, TheThreePointRectangleKeepsItsRightAngle) {
  MeasureFixture f;
  Tool tool(f, 3, {10, 10});
  tool.Click({60, 10});
  tool.object->TrackPoint({80, 40}, 0);
  // The first side is horizontal, so its perpendicular at (60, 10) is x = 60, and only the y of
  // the mouse survives.
  EXPECT_EQ(tool.object->points[2], QPoint(60, 40)) << "on the perpendicular through the second corner";
  // The fourth corner is derived from the other three and has no handle.
  EXPECT_EQ(tool.object->GetHandleCount(), 3);
  Poly* tilted = StyledShape(f, 3, {{0, 0}, {40, 20}, {30, 40}});
  tilted->MoveHandle(3, {20, 70}, 0);
  const QPoint a = tilted->points[0] - tilted->points[1], b = tilted->points[2] - tilted->points[1];
  // With the first side unchanged, rounding the third corner by half a pixel per axis shifts the
  // dot product by at most 0.5 * (40 + 20) = 30, which the limit of 50 covers.
  EXPECT_LE(std::abs(a.x() * b.x() + a.y() * b.y()), 50) << "a right angle at the second corner, up to rounding";
}

// ---- Editing.

TEST(PolyEditing, APolygonPartlyOutsideThePictureMovesWithoutClamping) {
  MeasureFixture f;  // picture 0..639 x 0..479
  Poly* p = StyledShape(f, 6, {{-30, 10}, {50, 10}, {20, 60}});
  p->Move({-100, 5}, kKeyFinal);
  EXPECT_EQ(p->points[0], QPoint(-130, 15));
  Poly* inside = StyledShape(f, 6, {{10, 10}, {50, 10}, {20, 60}});
  // The left edge is at 10, so only 10 of the 100 pixels can be used. The whole shape shifts by
  // that much and keeps its form.
  inside->Move({-100, 0}, kKeyFinal);
  EXPECT_EQ(inside->points[0], QPoint(0, 10)) << "clamped to the picture";
}

TEST(PolyEditing, RemovingTheVertexThatDefinedTheBoundsShrinksThem) {
  MeasureFixture f;
  Poly* p = StyledShape(f, 6, {{10, 10}, {90, 10}, {90, 50}, {10, 50}, {50, 120}});
  EXPECT_EQ(AsQRect(BoundsOf(*p)).bottom(), 120);
  // Vertex 4 alone reaches y = 120, so the bounds must be computed anew from the remaining points;
  // merely extending the old box would keep the 120.
  p->RemovePointAt(4, 0);
  EXPECT_EQ(AsQRect(BoundsOf(*p)), QRect(QPoint(10, 10), QPoint(90, 50)));
  p->RemovePointAt(0, 0);
  EXPECT_EQ(p->points.size(), 3u);
  p->RemovePointAt(0, 0);
  EXPECT_EQ(p->points.size(), 3u) << "a polygon keeps three vertices";
}

TEST(PolyEditing, HitTestsOfTheFilledThreePointRectangleAndTheFittedEllipse) {
  MeasureFixture f;
  // A square turned by 45 degrees around (50, 50).
  Poly* r = StyledShape(f, 3, {{50, 20}, {80, 50}, {50, 80}});
  r->bBrush = 1;
  EXPECT_TRUE(r->HitTest({50, 50}));
  EXPECT_TRUE(r->HitTest({70, 50}));
  EXPECT_FALSE(r->HitTest({25, 25})) << "inside the box but outside the turned square";
  r->bBrush = 0;
  EXPECT_FALSE(r->HitTest({50, 50}));
  // The fourth corner is (50, 20) + (50, 80) - (80, 50) = (20, 50), and (35, 65) is the middle of
  // the side from there to (50, 80).
  EXPECT_TRUE(r->HitTest({35, 65})) << "the side from the fourth corner";
  // Centre (100, 100), semi-axes 60 and 30: the foci lie 51.96 from the centre.
  Poly* e = StyledShape(f, 5, {{40, 100}, {160, 100}, {100, 70}, {100, 130}, {136, 124}});
  ASSERT_TRUE(e->fitValid);
  EXPECT_TRUE(e->HitTest({40, 100}));
  EXPECT_TRUE(e->HitTest({100, 71}));
  EXPECT_FALSE(e->HitTest({100, 100})) << "unfilled: the band only";
  // Ten pixels inside the top of the outline is beyond the band, whereas one pixel inside, at
  // (100, 71), still hits.
  EXPECT_FALSE(e->HitTest({100, 80}));
  e->bBrush = 1;
  EXPECT_TRUE(e->HitTest({100, 100}));
  // The distances to the two foci add up to about 131, more than the 120 of points on the ellipse,
  // so it is outside even when filled.
  EXPECT_FALSE(e->HitTest({100, 60}));
}

TEST(PolyEditing, PartsOfTheTwoOutlineShapes) {
  MeasureFixture f;
  Poly* h = StyledShape(f, 22, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{30, 30}, {60, 30}, {60, 60}});
  // The answer is 0 for the first outline, 1 for the second and -1 for neither. Lying inside an
  // outline is not enough.
  EXPECT_EQ(h->HitTestPart({45, 30}), 1);
  EXPECT_EQ(h->HitTestPart({100, 50}), 0);
  EXPECT_EQ(h->HitTestPart({0, 50}), 0) << "the closing segment";
  EXPECT_EQ(h->HitTestPart({50, 80}), -1);
  h->MovePart({5, 5}, 1, kKeyFinal);
  EXPECT_EQ(h->points2[0], QPoint(35, 35));
  EXPECT_EQ(h->points[0], QPoint(0, 0));
  EXPECT_EQ(h->GetHandleCount(), 7);
  double pos[2];
  // Handles count from 1 and run through the first outline before the second: after its four
  // points, handle 5 is points2[0], already moved to x = 35.
  ASSERT_TRUE(h->GetHandlePos(pos, 5));
  EXPECT_EQ(pos[0], 35);
}

// ---- Drawing.

TEST(PolyDrawing, HollownessAndNcrDrawBothOutlinesUnfilled) {
  MeasureFixture f;
  for (int kind : {22, 29, 30}) {
    Poly* h = StyledShape(f, kind, {{10, 10}, {150, 10}, {150, 140}, {10, 140}}, {{50, 50}, {100, 50}, {100, 100}, {50, 100}});
    h->bBrush = 1;  // not theirs: never filled
    // A colour other than white, so that a wrongly filled area would show up at the two white
    // probes below.
    h->logbrush.lbColor = 0x00FF00;
    const QImage image = measure_test::DrawnOnWhite(*h);
    EXPECT_NE(image.pixel(50, 75), kWhite) << kind;
    EXPECT_NE(image.pixel(150, 75), kWhite) << kind;
    // The probes at x = 30 and x = 75 lie between the outlines and within the inner one, so
    // neither the ring nor the hole may be painted.
    EXPECT_EQ(image.pixel(30, 75), kWhite) << kind;
    EXPECT_EQ(image.pixel(75, 75), kWhite) << kind;
  }
}

TEST(PolyDrawing, AMultiSegmentLineShowsItsSegmentLengthsAtItsPoints) {
  MeasureFixture f;
  Poly* m = StyledShape(f, 19, {{20, 20}, {20, 70}, {20, 120}});
  m->labelMix = 0x2000;
  m->labelpos = 1;
  m->labelColor = 0x000000;
  const QImage image = measure_test::DrawnOnWhite(*m);
  // Right of the cross marks (3 pixels at 96 DPI) at each point.
  EXPECT_GT(Painted(image, QRect(25, 8, 60, 24)), 10) << "at the first point";
  // Each rectangle is centred on the y of its point and starts at x = 25, clear of the line at x =
  // 20 and its cross marks, so only label pixels count.
  EXPECT_GT(Painted(image, QRect(25, 58, 60, 24)), 10) << "at the second point";
  EXPECT_EQ(Painted(image, QRect(25, 108, 60, 24)), 0) << "two segments, two labels";
}

TEST(PolyDrawing, NothingWithoutPoints) {
  MeasureFixture f;
  // Added directly, as StyledShape needs a point. The position given at creation does not enter
  // the point list; only AddPoint puts it there.
  Poly* p = f.Add<Poly>(6, QPoint(5, 5), 0u);
  p->labelMix = 0;
  EXPECT_EQ(Painted(measure_test::DrawnOnWhite(*p), QRect(0, 0, 200, 160)), 0);
}

// ---- Rows.

QStringList ValueNames(Poly& p) {
  CPropertySet set;
  set.mode = CPropertySet::kResults;
  p.BuildProperties(set, false);
  QStringList out;
  // Joining name and row kind lets one string comparison check both, in row order.
  for (const ResultRow& r : set.valueRows) out << r.name + "/" + QString::number(r.kind);
  return out;
}

TEST(PolyRows, ValueRowsPerKindAndWhileCreating) {
  MeasureFixture f;
  Poly* polygon = StyledShape(f, 6, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const QStringList done = ValueNames(*polygon);
  ASSERT_GE(done.size(), 8);
  EXPECT_EQ(done[0], xlate_qstring("ids_edges") + "/24");
  EXPECT_TRUE(done.contains(xlate_qstring("ids_edgelen") + "/15")) << done.join(", ").toStdString();
  EXPECT_TRUE(done.contains(xlate_qstring("ids_angle") + "/16")) << done.join(", ").toStdString();
  // Putting a finished polygon into the slot is enough to make it count as being created: the edge
  // length row changes from kind 15 to 14 and GetAngle starts to answer.
  f.services.tools.building[0] = polygon;
  const QStringList creating = ValueNames(*polygon);
  EXPECT_TRUE(creating.contains(xlate_qstring("ids_edgelen") + "/14")) << creating.join(", ").toStdString();
  EXPECT_FALSE(creating.contains(xlate_qstring("ids_edgelen") + "/15"));
  double angle = 0;
  EXPECT_TRUE(polygon->GetAngle(&angle)) << "the corner being placed";
  f.services.tools.building[0] = nullptr;
  EXPECT_FALSE(polygon->GetAngle(&angle));

  Poly* curve = StyledShape(f, 17, {{0, 0}, {10, 0}, {10, 10}});
  const QStringList curveRows = ValueNames(*curve);
  EXPECT_EQ(curveRows[0], xlate_qstring("ids_segts") + "/24");
  EXPECT_TRUE(curveRows.contains(xlate_qstring("ids_seglength") + "/15"));
  Poly* hollow = StyledShape(f, 22, {{0, 0}, {10, 0}, {10, 10}}, {{1, 1}, {5, 1}, {5, 5}});
  const QStringList hollowRows = ValueNames(*hollow);
  ASSERT_EQ(hollowRows.size(), 2);
  EXPECT_EQ(hollowRows[1], xlate_qstring("ids_hollowness") + "/26");
  Poly* ncr = StyledShape(f, 29, {{0, 0}, {10, 0}, {10, 10}}, {{1, 1}, {5, 1}, {5, 5}});
  EXPECT_EQ(ValueNames(*ncr)[1], xlate_qstring("ids_ncr") + "/28");

  CPropertySet points;
  points.mode = CPropertySet::kCoordinates;
  polygon->BuildProperties(points, false);
  ASSERT_EQ(points.coordinateRows.size(), 1u);
  EXPECT_EQ(points.coordinateRows[0].points.size(), 4u);
  // An edit that changes nothing answers false, so callers can tell whether the shape was altered.
  EXPECT_FALSE(polygon->ApplyPointEdit(0, points.coordinateRows[0])) << "unchanged";
  points.coordinateRows[0].points[2] = {20, 20};
  EXPECT_TRUE(polygon->ApplyPointEdit(0, points.coordinateRows[0]));
  // Vertex 2 moved from (10, 10) to (20, 20), so the right edge proves that the edit also
  // refreshed the bounds.
  EXPECT_EQ(AsQRect(BoundsOf(*polygon)).right(), 20);
}

TEST(PolyRows, StyleEditsOfTheKinds) {
  MeasureFixture f;
  Poly* curve = StyledShape(f, 16, {{0, 0}, {10, 0}});
  // The first field of the row selects the property and the fourth carries the new value: 31 sets
  // the connection point option, 36 the cross and 4 the fill.
  EXPECT_TRUE(curve->ApplyPropertyEdit(CPropertyRow{31, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(curve->options & Poly::kConnectionPoint, Poly::kConnectionPoint);
  Poly* hollow = StyledShape(f, 22, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_FALSE(hollow->ApplyPropertyEdit(CPropertyRow{4, {}, {}, 1, 0, 0, {}, {}})) << "no fill for two outlines";
  // A refused edit must leave the object as it was, not just answer false.
  EXPECT_EQ(hollow->bBrush, 0);
  Poly* rect = StyledShape(f, 3, {{0, 0}, {10, 0}, {10, 10}});
  EXPECT_TRUE(rect->ApplyPropertyEdit(CPropertyRow{36, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(rect->options & Poly::kCross, Poly::kCross);
  EXPECT_TRUE(rect->ApplyPropertyEdit(CPropertyRow{4, {}, {}, 1, 0, 0, {}, {}}));
  EXPECT_EQ(rect->bBrush, 1);
}

}  // namespace
}  // namespace kestrix
