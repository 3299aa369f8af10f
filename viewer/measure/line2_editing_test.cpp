// Building the two-line objects click by click as the tool does, dragging their
// handles, moving them and editing their points.
#include <gtest/gtest.h>

#include <cmath>

#include "line2_object.h"
#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// Makes the object at the first click and adds the others; the answers of AddPoint.
std::vector<bool> Clicks(Line2& o, std::initializer_list<QPoint> clicks, uint32_t keys = 0) {
  std::vector<bool> answers;
  for (const QPoint& p : clicks) {
    // The mouse is tracked to each spot before the click there, so the point under the cursor has
    // taken the constraints of `keys` before AddPoint fixes it.
    o.TrackPoint(p, keys);
    answers.push_back(o.AddPoint(p, keys));
  }
  return answers;
}

// The first click goes in through Add, so `clicks` holds one point fewer than the object was
// clicked with. The answers are dropped, so use Clicks where they matter.
Line2* Build(MeasureFixture& f, int32_t subtype, QPoint first, std::initializer_list<QPoint> clicks) {
  Line2* o = f.Add<Line2>(subtype, first);
  Clicks(*o, clicks);
  return o;
}

// The cross product of the two directions over the first one's length: how far the
// second line's far end is from being parallel, in pixels.
double Skew(QPoint a0, QPoint a1, QPoint b0, QPoint b1) {
  // Both vectors must come from distinct ends, as a first line of zero length divides by zero. For
  // (100,100)-(200,140) against (100,120)-(186,154) the cross product is 100*34 - 40*86 = -40 over
  // a length of 107.7, so 0.37 pixel: the error left by rounding an end to whole pixels.
  const double ax = a1.x() - a0.x(), ay = a1.y() - a0.y(), bx = b1.x() - b0.x(), by = b1.y() - b0.y();
  return std::fabs(ax * by - ay * bx) / std::hypot(ax, ay);
}

TEST(Line2Creation, EachFormTakesItsClicks) {
  struct Case {
    int32_t subtype;
    size_t clicks;  // after the first
  };
  // Subtypes 6 and 8 are left out because they are the open-ended forms, which have no click count
  // to check.
  for (const Case& c : {Case{0, 3}, Case{1, 3}, Case{2, 2}, Case{3, 7}, Case{4, 3}, Case{5, 3}, Case{7, 2}}) {
    MeasureFixture f;
    Line2* o = f.Add<Line2>(c.subtype, QPoint(10, 10));
    std::vector<bool> answers;
    // The bound lets one click more than expected through, so a form that fails to finish ends the
    // loop with the wrong count instead of running on. The empty() test keeps back() from being
    // read before the first answer.
    for (size_t i = 0; i < c.clicks + 1 && (answers.empty() || answers.back()); ++i) {
      // The squared term bends the path, so the clicks do not all fall on one line.
      answers.push_back(o->AddPoint(QPoint(20 + 13 * int(i), 40 + 7 * int(i * i)), 0));
    }
    EXPECT_EQ(answers.size(), c.clicks) << "subtype " << c.subtype;
    EXPECT_FALSE(answers.back()) << "subtype " << c.subtype;
    EXPECT_FALSE(o->AddPoint(QPoint(5, 5), 0)) << "a complete object takes no more points";
  }
  MeasureFixture f;
  Line2* any = f.Add<Line2>(Line2::kVerticalAny, QPoint(10, 10));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(any->AddPoint(QPoint(50 + i, 60), 0)) << "the tool ends these";
  // The object starts with two entries and each of the five clicks appends one, hence seven.
  EXPECT_EQ(any->pointList.size(), 7u);
}

TEST(Line2Creation, ConstraintsWhilePlacing) {
  MeasureFixture f;
  Line2* parallels = f.Add<Line2>(Line2::kParallel2, QPoint(100, 100));
  // The base is horizontal, so the fourth click (230, 170) keeps its x and takes y = 150 from the
  // third point.
  EXPECT_EQ(Clicks(*parallels, {{200, 100}, {120, 150}, {230, 170}}), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(parallels->points[2], QPoint(120, 150));
  EXPECT_EQ(parallels->points[3], QPoint(230, 150));

  const Line2* cross = Build(f, Line2::kVertical4P, {100, 100}, {{200, 100}, {150, 150}, {170, 300}});
  EXPECT_EQ(cross->points[3], QPoint(150, 300)) << "the second line is perpendicular to the first";
  EXPECT_EQ(*cross->GetIntersection(), QPointF(150, 100));

  // The base has slope 1/3, which puts the exact foot of (10, 7) at (11.1, 3.7). Rounding would
  // give (11, 4) and a length of sqrt(10), so both the point and the length below tell truncation
  // from rounding.
  const Line2* foot = Build(f, Line2::kVertical3P, {0, 0}, {{9, 3}, {10, 7}});
  EXPECT_EQ(foot->pointCount, 4);
  EXPECT_EQ(foot->points[3], QPoint(11, 3)) << "the foot is truncated";
  double length = 0;
  ASSERT_TRUE(foot->GetLength(&length));
  EXPECT_DOUBLE_EQ(length, std::sqrt(17.0));

  // Shift and Ctrl make the first line vertical or horizontal.
  Line2* vertical = f.Add<Line2>(Line2::kProfileDegree, QPoint(50, 60));
  vertical->AddPoint(QPoint(80, 140), kKeyShift);
  EXPECT_EQ(vertical->points[1], QPoint(50, 140));
  Line2* horizontal = f.Add<Line2>(Line2::kParallel3, QPoint(50, 60));
  // Tracking alone, without a click, must already apply the constraint.
  horizontal->TrackPoint(QPoint(80, 140), kKeyControl);
  EXPECT_EQ(horizontal->points[1], QPoint(80, 60));

  // Two pairs: every line parallel to the first.
  const Line2* pairs = Build(f, Line2::kParallel4, {100, 100},
                             {{200, 150}, {100, 130}, {190, 200}, {100, 300}, {220, 330}, {110, 360}, {230, 350}});
  ASSERT_EQ(pairs->pointCount, 8);
  for (int line = 1; line < 4; ++line) {
    const QPoint a = pairs->points[size_t(2 * line)], b = pairs->points[size_t(2 * line + 1)];
    // Ends are whole pixels, so parallel is checked to within one pixel and not exactly.
    EXPECT_LE(Skew(pairs->points[0], pairs->points[1], a, b), 1.0) << "line " << line;
  }
  double distance = 0;
  EXPECT_TRUE(pairs->GetDistance(&distance));
}

TEST(Line2Creation, AnyPointBaseLine) {
  MeasureFixture f;
  Line2* o = f.Add<Line2>(Line2::kParallelAny, QPoint(100, 100));
  o->AddPoint(QPoint(200, 150), kKeyShift);
  EXPECT_EQ(o->pointList, (std::vector<QPoint>{{100, 100}, {100, 150}, {100, 150}}))
      << "a vertical base through the first point, and the point that follows the mouse";
  o->TrackPoint(QPoint(150, 120), 0);
  o->AddPoint(QPoint(150, 120), kKeyShift);
  EXPECT_EQ(o->pointList.back(), QPoint(150, 120)) << "only the base line is held by the keys";
  // Handles count from 1, so handle 2 is pointList[1]. The held coordinate comes from the other
  // base end: y = 100 here, and x = 250 when handle 1 moves next.
  o->MoveHandle(2, QPoint(250, 180), kKeyControl);
  EXPECT_EQ(o->pointList[1], QPoint(250, 100)) << "Ctrl keeps the base horizontal";
  o->MoveHandle(1, QPoint(40, 30), kKeyShift);
  EXPECT_EQ(o->pointList[0], QPoint(250, 30)) << "Shift keeps it vertical";
  // The list holds four points, so handle 9 does not exist and the call must change nothing.
  o->MoveHandle(9, QPoint(1, 1), 0);
  EXPECT_EQ(o->pointList.size(), 4u);
}

TEST(Line2Handles, TwoPairsTurnOrSlide) {
  MeasureFixture f;
  // Four horizontal lines of the same length at y = 100, 120, 150 and 170.
  const auto pairs = [&f] {
    return Build(f, Line2::kParallel4, {100, 100},
                 {{200, 100}, {100, 120}, {200, 120}, {100, 150}, {200, 150}, {100, 170}, {200, 170}});
  };
  Line2* turned = pairs();
  turned->BeginHandleDrag(2, kKeyControl);
  turned->MoveHandle(2, QPoint(200, 140), kKeyControl);
  EXPECT_EQ(turned->points[1], QPoint(200, 140));
  for (int line = 1; line < 4; ++line) {
    const QPoint first = turned->points[size_t(2 * line)], second = turned->points[size_t(2 * line + 1)];
    EXPECT_EQ(first, QPoint(100, 100 + std::array{0, 20, 50, 70}[size_t(line)])) << "turned about its first point";
    EXPECT_LE(Skew(turned->points[0], turned->points[1], first, second), 1.0) << "line " << line;
    // Without this check, lines left horizontal could pass by their first points alone.
    EXPECT_NE(second.y(), first.y()) << "line " << line;
  }
  // This is the old end (200, 120) dropped square onto the new direction through (100, 120), as
  // ProjectParallel does it: slope 0.4 gives x = 540 / 2.9 = 186.2 and y = 154.5, which the sums
  // place just under the half, so 154. The line therefore gets shorter as it turns.
  EXPECT_EQ(turned->points[3], QPoint(186, 154));

  Line2* slid = pairs();
  slid->BeginHandleDrag(2, 0);
  slid->MoveHandle(2, QPoint(250, 140), 0);
  // Without Ctrl the y of 140 is dropped and x alone follows the mouse, while the second line
  // keeps its ends.
  EXPECT_EQ(slid->points[1], QPoint(250, 100)) << "the first line stays parallel to the second";
  EXPECT_EQ(slid->points[3], QPoint(200, 120));
}

TEST(Line2Handles, CtrlDragsUseOnlyTheirOwnObjectsPoints) {
  MeasureFixture f;
  Line2* a = Build(f, Line2::kParallel2, {100, 100}, {{200, 100}, {100, 150}, {200, 150}});
  Line2* b = Build(f, Line2::kParallel2, {300, 300}, {{400, 300}, {300, 350}, {400, 350}});
  // The two objects sit 200 pixels apart, so a point taken from the wrong one shows up at once.
  const auto aBefore = a->points;

  // A Ctrl drag on one object, then a drag on another that gets Ctrl while moving.
  a->BeginHandleDrag(1, kKeyControl);
  // This drag begins without Ctrl, so the points a turn starts from have to be picked up when Ctrl
  // arrives during the moves.
  b->BeginHandleDrag(1, 0);
  b->MoveHandle(1, QPoint(300, 320), 0);
  b->MoveHandle(1, QPoint(300, 320), kKeyControl | kKeyFinal);
  b->MoveHandle(1, QPoint(301, 320), kKeyControl);
  EXPECT_EQ(a->points, aBefore);
  EXPECT_EQ(b->points[3], QPoint(400, 350)) << "the far end stays";
  // The first line now runs (301,320)-(400,300). Dropping the start point (300, 350) onto its
  // parallel through (400, 350) gives (303.9, 369.4).
  EXPECT_EQ(b->points[2], QPoint(304, 369)) << "turned about the far end onto the parallel";

  // A Ctrl drag right after one on another object.
  a->BeginHandleDrag(2, kKeyControl);
  a->MoveHandle(2, QPoint(200, 80), kKeyControl);
  b->BeginHandleDrag(2, kKeyControl);
  b->MoveHandle(2, QPoint(400, 290), kKeyControl);
  // Object b lies wholly at 300 or beyond and a wholly below that, so these bounds fail if a's
  // points were used.
  EXPECT_GE(b->points[3].x(), 300) << "the counterpart comes from this object";
  EXPECT_GE(b->points[3].y(), 300);

  // A later drag of the same object that gets Ctrl starts from the points it has now,
  // not from the first drag's.
  Line2* c = Build(f, Line2::kParallel2, {100, 300}, {{200, 300}, {100, 350}, {200, 350}});
  c->BeginHandleDrag(1, kKeyControl);
  c->MoveHandle(1, QPoint(100, 280), kKeyControl);
  // The second line moves 60 pixels between the two drags, so turning from the first drag's points
  // would miss by far more than the 1 pixel allowed below.
  c->MovePart(QPoint(0, 60), 1, kKeyFinal);
  const QPoint second = c->points[2];
  c->BeginHandleDrag(1, 0);
  // A one-pixel move hardly turns the line, so its counterpart should stay nearly where it was.
  c->MoveHandle(1, c->points[0] + QPoint(0, 1), kKeyControl);
  EXPECT_NEAR(c->points[2].x(), second.x(), 1);
  EXPECT_NEAR(c->points[2].y(), second.y(), 1);
}

TEST(Line2Handles, FootSlidesAlongASlopedBase) {
  MeasureFixture f;
  Line2* o = Build(f, Line2::kVertical3P, {100, 100}, {{190, 130}, {120, 160}});
  double before = 0, after = 0;
  ASSERT_TRUE(o->GetLength(&before));
  const QPoint point = o->points[2], foot = o->points[3];
  o->MoveHandle(4, QPoint(160, 121), 0);
  ASSERT_TRUE(o->GetLength(&after));
  // Exact equality can be asked for because both ends move by the same whole-pixel offset.
  EXPECT_DOUBLE_EQ(after, before);
  EXPECT_EQ(o->points[2] - point, o->points[3] - foot) << "the point is carried with the foot";
  EXPECT_NE(o->points[3], foot);
  EXPECT_NEAR(PointLineDistance(o->points[3], o->points[0], o->points[1]), 0, 0.5) << "the foot stays on the base";
  o->MoveHandle(1, QPoint(100, 90), 0);
  EXPECT_EQ(o->points[3], FootTruncated(o->points[0], o->points[1], o->points[2])) << "a base end re-places the foot";
}

TEST(Line2Editing, PointEditsByForm) {
  MeasureFixture f;
  Line2* three = Build(f, Line2::kParallel3, {100, 100}, {{200, 100}, {150, 160}});
  const auto before = three->points;
  // Edits take zero-based indexes, unlike handles. This form refuses them, and a refusal must
  // leave the points alone.
  EXPECT_FALSE(three->ApplyPointEdit(2, CoordinateEntry{0, {}, QPoint(150, 170), {}}));
  EXPECT_EQ(three->points, before);

  Line2* parallels = Build(f, Line2::kParallel2, {100, 100}, {{200, 200}, {100, 150}, {200, 250}});
  EXPECT_TRUE(parallels->SetPointCoordinate(3, 220, 'X'));
  // The second line has slope 1 through (100, 150), so x = 220 forces y = 150 + 120.
  EXPECT_EQ(parallels->points[3], QPoint(220, 270)) << "the point stays on its line's parallel";
  Line2* flat = Build(f, Line2::kParallel2, {100, 100}, {{200, 100}, {100, 150}, {200, 150}});
  EXPECT_TRUE(flat->SetPointCoordinate(2, 170, 'Y'));
  EXPECT_EQ(flat->points[2], QPoint(100, 170));
  EXPECT_EQ(flat->points[3], QPoint(200, 170)) << "a horizontal line moves as a whole";
  // Two of the four points are placed, and an edit is refused until the form is complete.
  Line2* incomplete = f.Add<Line2>(Line2::kParallel2, QPoint(5, 5));
  EXPECT_FALSE(incomplete->SetPointCoordinate(0, 9, 'X'));
  // This form puts no constraint between its lines, so the point lands exactly where it was
  // entered.
  Line2* free = Build(f, Line2::kFlatnessRatio, {100, 100}, {{200, 100}, {100, 150}, {200, 150}});
  EXPECT_TRUE(free->ApplyPointEdit(3, CoordinateEntry{0, {}, QPoint(230, 190), {}}));
  EXPECT_EQ(free->points[3], QPoint(230, 190));
}

TEST(Line2Editing, MovesStayInTheImage) {
  MeasureFixture f;
  Line2* o = Build(f, Line2::kParallel2, {100, 100}, {{200, 100}, {100, 150}, {200, 150}});
  // The shift is cut to what the whole object can take: 439 to the right, where x = 200 reaches
  // 639, and 100 up, where y = 100 reaches 0. All points get the same cut shift, so the shape is
  // kept.
  o->Move(QPoint(1000, -1000), kKeyFinal);
  EXPECT_EQ(o->points[1], QPoint(639, 0));
  EXPECT_EQ(o->points[2], QPoint(539, 50));
  o->MovePart(QPoint(0, 500), 1, kKeyFinal);
  EXPECT_EQ(o->points[2], QPoint(539, 479)) << "the second line alone, kept inside";
  EXPECT_EQ(o->points[0], QPoint(539, 0));

  const Line2* inside = Build(f, Line2::kParallel2, {100, 100}, {{200, 100}, {120, 150}, {220, 150}});
  // The fourth point (220, 150) lies right of the rectangle's edge at 210, yet the answer is true:
  // it takes no part in the test.
  EXPECT_TRUE(inside->IsInsideRect({90, 90, 210, 160})) << "the fourth point follows the others";
  EXPECT_FALSE(inside->IsInsideRect({110, 90, 210, 160}));
}

TEST(Line2Editing, LabelSlideKeepsTheComponentInUse) {
  MeasureFixture f;
  Line2* sloped = Build(f, Line2::kParallel2, {100, 100}, {{200, 130}, {100, 150}, {200, 180}});
  sloped->secondOffset = QPoint(7, 9);
  // A zero move still tidies the offset, leaving the component GetDimensionLine reads: x for a
  // line wider than it is tall, y for an upright one.
  sloped->MoveLabel(QPoint(), -1);
  EXPECT_EQ(sloped->secondOffset, QPoint(7, 0));
  Line2* upright = Build(f, Line2::kParallel2, {100, 100}, {{100, 200}, {150, 100}, {150, 200}});
  upright->secondOffset = QPoint(7, 9);
  upright->MoveLabel(QPoint(), -1);
  EXPECT_EQ(upright->secondOffset, QPoint(0, 9));
  upright->labelMix = Line2::kLabelDistance;
  upright->MoveLabel(QPoint(3, 4), 1);
  // With the distance label in use, both components of the move are added to (0, 9) and nothing is
  // cleared.
  EXPECT_EQ(upright->secondOffset, QPoint(3, 13));
}

}  // namespace
}  // namespace kestrix
