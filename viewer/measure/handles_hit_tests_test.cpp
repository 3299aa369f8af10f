/*
 * Drives the shared handle, hit-test, move and pen routines, mostly through a TestShape added to a
 * MeasureFixture's container. The tests write bounds, pen or label rectangle straight into the
 * shape, call one routine and compare the fields or answers that come back. Expected limits of 639
 * and 479 are the last column and row of the fixture's image. The angle, clamping and pen tests
 * call free functions and need no fixture.
 */
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <numbers>

#include "handles_hit_tests.h"
#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::TestShape;

TEST(Handles, TheBaseTableGivesPositionsAndCursors) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(6, 3);
  o->bounds = {10, 20, 30, 60};
  // Handles run clockwise from the top left corner: odd numbers are corners, even ones the middles
  // of sides. Handle 2 lies at x = (10 + 30) / 2 = 20.
  const std::vector<std::tuple<int, double, double, Qt::CursorShape>> cases = {
      {1, 10, 20, Qt::SizeFDiagCursor}, {2, 20, 20, Qt::SizeVerCursor}, {3, 30, 20, Qt::SizeBDiagCursor},
      {4, 30, 40, Qt::SizeHorCursor},   {5, 30, 60, Qt::SizeFDiagCursor}, {6, 20, 60, Qt::SizeVerCursor},
      {7, 10, 60, Qt::SizeBDiagCursor}, {8, 10, 40, Qt::SizeHorCursor}};
  EXPECT_EQ(o->GetHandleCount(), 8);
  for (const auto& [handle, x, y, cursor] : cases) {
    // Preset to -1, so that the refused handle 9 below can be seen to leave the array untouched.
    double pos[2] = {-1, -1};
    ASSERT_TRUE(o->GetHandlePos(pos, handle));
    EXPECT_EQ(pos[0], x) << handle;
    EXPECT_EQ(pos[1], y) << handle;
    EXPECT_EQ(o->GetHandleCursor(handle), cursor) << handle;
    // Three pixels off on both axes still hits. Neighbouring handles are at least 10 pixels apart
    // here, so no second handle competes for the point.
    EXPECT_EQ(o->HitTestHandle(QPoint(int(x) + 3, int(y) - 3)), handle) << "within the half-size";
  }
  // The middle of the box is 10 pixels from the nearest handles, 4 and 8; 0 means no handle.
  EXPECT_EQ(o->HitTestHandle(QPoint(20, 40)), 0);
  double pos[2] = {-1, -1};
  EXPECT_FALSE(o->GetHandlePos(pos, 9));
  EXPECT_EQ(pos[0], -1);
}

TEST(Handles, ADraggedHandleStopsAtTheImageEdge) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(6, 3);
  o->bounds = {600, 400, 620, 410};
  // Handle 5 is the bottom right corner. The target (900, 500) is cut to (639, 479) and the
  // opposite corner stays put.
  o->MoveHandle(5, QPoint(900, 500), kKeyFinal);
  EXPECT_EQ(o->bounds.right, 639);
  EXPECT_EQ(o->bounds.bottom, 479);
  EXPECT_EQ(o->bounds.left, 600);
  o->MoveHandle(2, QPoint(0, -50), kKeyFinal);
  EXPECT_EQ(o->bounds.top, 0);
  EXPECT_EQ(o->bounds.left, 600) << "handle 2 sets the top only";
}

TEST(Handles, CoincidingHandlesArePaintedOnce) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(6, 3);
  o->bounds = {20, 20, 20, 20};  // all eight handles on one point
  // The red value sits in the lowest byte, so this is the qRgb(255, 0, 0) expected below.
  o->logpen.lopnColor = 0x0000FF;
  QImage image(60, 60, QImage::Format_RGB32);
  // On black the first XOR leaves the pen colour itself, so an outline pixel can be compared with
  // plain red.
  image.fill(Qt::black);
  QPainter painter(&image);
  // A square painted an even number of times would cancel itself out.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  o->DrawHandles(painter, f.container->Mapping());
  painter.end();
  // The two probes lie on the middle of the square's top and right sides, away from its corners.
  const int h = f.state.handle_half_size;
  EXPECT_EQ(image.pixel(20, 20 - h), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(20 + h, 20), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0)) << "hollow";
}

TEST(HitTests, ToleranceFollowsZoomAndScreen) {
  struct Case {
    double tolerance;  // view pixels
    int numerator;
    int hit, miss;  // image pixels from the object
  };
  // At zoom 4 one image pixel covers 4 view pixels, more than the tolerance of 3.2, so only the
  // exact point hits. The results at zoom 1 fit half the tolerance: 3.2 / 2 = 1.6 accepts 1 and
  // refuses 2, 4.8 / 2 = 2.4 accepts 2 and refuses 3.
  for (const Case& c : {Case{3.2, 1, 1, 2}, Case{3.2, 4, 0, 1}, Case{4.8, 1, 2, 3}}) {
    MeasureFixture f;
    f.state.hit_tolerance = c.tolerance;
    f.container->SetMapping({c.numerator, 1, {}});
    TestShape* o = f.Add<TestShape>(6, 3);
    // A box of one point makes the distance to it exactly the step taken along one axis.
    o->bounds = {50, 50, 50, 50};
    o->logpen.lopnWidthX = 1;
    for (const QPoint d : {QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0), QPoint(0, -1)}) {
      EXPECT_TRUE(o->HitTest(QPoint(50, 50) + d * c.hit)) << c.tolerance << " " << c.numerator;
      EXPECT_FALSE(o->HitTest(QPoint(50, 50) + d * c.miss)) << c.tolerance << " " << c.numerator;
    }
  }
}

TEST(HitTests, SegmentsAndLabels) {
  MeasureFixture f;
  TestShape* o = f.Add<TestShape>(5, 2);
  const int seg[4] = {0, 0, 100, 0};
  EXPECT_TRUE(o->HitTestSegment(seg, QPoint(50, 1)));
  EXPECT_FALSE(o->HitTestSegment(seg, QPoint(50, 2)));
  // On the line's extension but 10 pixels past its end: the distance is taken to the segment, not
  // to the endless line.
  EXPECT_FALSE(o->HitTestSegment(seg, QPoint(110, 0)));
  const int dot[4] = {5, 5, 5, 5};
  EXPECT_FALSE(o->HitTestSegment(dot, QPoint(5, 5))) << "a segment of length 0 is never near";
  o->logpen.lopnWidthX = 8;  // half width 4 beats the tolerance
  EXPECT_TRUE(o->HitTestSegment(seg, QPoint(50, 4)));
  // Left and top edges belong to the label, right and bottom do not: x = 39 hits and x = 40
  // misses.
  o->labelRect = {10, 10, 40, 20};
  int part = -1;
  EXPECT_TRUE(o->HitTestLabel(QPoint(10, 10), &part));
  EXPECT_EQ(part, 0);
  EXPECT_TRUE(o->HitTestLabel(QPoint(39, 19), &part));
  EXPECT_FALSE(o->HitTestLabel(QPoint(40, 15), &part)) << "the right edge is outside";
  EXPECT_FALSE(o->HitTestLabel(QPoint(20, 20), &part));
}

TEST(Moves, AnObjectStaysInTheImage) {
  MeasureFixture f;
  f.RecordNotifications();
  TestShape* o = f.Add<TestShape>(6, 3);
  o->bounds = {0, 10, 20, 30};
  // Drops whatever adding the shape recorded, so that just the moves below are counted.
  f.hooked.clear();
  o->Move(QPoint(-5, 0), kKeyFinal);
  EXPECT_EQ(o->bounds.left, 0);
  EXPECT_TRUE(f.hooked.empty()) << "nothing moved, nothing told";
  // Each axis is limited separately: x is stopped at the edge while y still moves by 3, which is
  // enough for one notification.
  o->Move(QPoint(-5, 3), kKeyFinal);
  EXPECT_EQ(o->bounds.left, 0);
  EXPECT_EQ(o->bounds.top, 13);
  EXPECT_EQ(f.hooked.size(), 1u);
  // Partly outside: back in, but not further out.
  o->bounds = {-10, 10, 10, 30};
  // The limit is the union of the box and the image, which starts at -10 here, so a step of -3 is
  // cut to 0 and a step of 4 to the right is kept whole.
  o->Move(QPoint(-3, 0), kKeyFinal);
  EXPECT_EQ(o->bounds.left, -10);
  o->Move(QPoint(4, 0), kKeyFinal);
  EXPECT_EQ(o->bounds.left, -6);
  o->Move(QPoint(1000, 0), kKeyFinal);
  EXPECT_EQ(o->bounds.right, 639);
}

TEST(Moves, LabelsMoveInViewPixelsAndStayOverTheImage) {
  MeasureFixture f;
  f.container->SetMapping({2, 1, QPoint(10, 0)});
  TestShape* o = f.Add<TestShape>(6, 3);
  o->labelRect = {1200, 100, 1260, 120};  // client pixels; the image ends at 10 + 2 * 639
  // The offset is kept in image pixels: 5 of them are 10 view pixels at zoom 2, and 1260 + 10 is
  // still left of the edge at 1288.
  o->MoveLabel(QPoint(5, 3), 0);
  EXPECT_EQ(o->labelOffset, QPoint(5, 3));
  o->labelOffset = {};
  // 20 image pixels would need 40 view pixels, but 1288 - 1260 = 28 are left, and 28 / 2 = 14 is
  // stored.
  o->MoveLabel(QPoint(20, 0), 0);
  EXPECT_EQ(o->labelOffset, QPoint(14, 0)) << "28 view pixels were left to the edge";
  o->labelOffset = {};
  o->MoveLabel(QPoint(5, 3), 1);
  o->labelRect = {0, 0, 0, 0};
  o->MoveLabel(QPoint(5, 3), 0);
  EXPECT_EQ(o->labelOffset, QPoint(0, 0)) << "other parts and hidden labels do not move";
}

TEST(Moves, EditsRedrawVisibleLayersAndCallTheChangeCallback) {
  MeasureFixture f;
  std::vector<QWidget*> called;
  f.container->changeCallback = [&called](QWidget* view) { called.push_back(view); };
  TestShape* o = f.Add<TestShape>(6, 3);
  o->bounds = {10, 10, 20, 20};
  o->Move(QPoint(1, 1), kKeyFinal);
  EXPECT_TRUE(f.container->modified);
  EXPECT_EQ(called, std::vector<QWidget*>{&f.view});
  f.container->modified = false;
  f.layer->bVisible = 0;
  o->Move(QPoint(1, 1), kKeyFinal);
  EXPECT_FALSE(f.container->modified) << "a hidden layer is not redrawn";
  EXPECT_EQ(called.size(), 2u) << "the callback is told all the same";
  // Called directly, it marks the container as modified even though the layer is still hidden; the
  // check for visibility applies to the edit.
  o->InvalidateView();
  EXPECT_TRUE(f.container->modified);
}

TEST(Moves, ClampingAgainstAnEmptyAllowedRectangleKeepsTheObjectsOwnBox) {
  QPoint offset(5, -5);
  EXPECT_FALSE(ClampOffsetToRect(offset, RectI{10, 10, 20, 20}, RectI{0, 0, 0, 0}));
  EXPECT_EQ(offset, QPoint(0, 0));
  offset = QPoint(5, 5);
  EXPECT_TRUE(ClampOffsetToRect(offset, RectI{10, 10, 20, 20}, RectI{0, 0, 100, 100}));
  EXPECT_EQ(offset, QPoint(5, 5));
  // The smallest coordinate is 10, so -50 is cut to -10; the largest is 20, so 500 is cut to 100 -
  // 20 = 80.
  offset = QPoint(-50, 500);
  EXPECT_TRUE(ClampOffsetToRect(offset, RectI{20, 20, 10, 10}, RectI{0, 0, 100, 100}));
  EXPECT_EQ(offset, QPoint(-10, 80)) << "points need not be ordered";
}

TEST(Geometry, LineAndLinesAngles) {
  using std::numbers::pi;
  EXPECT_DOUBLE_EQ(LineAngle(QPoint(3, 0), QPoint(3, 9)), pi / 2);
  // A horizontal line gives 0 and not pi, as pi is outside the half-open range.
  EXPECT_DOUBLE_EQ(LineAngle(QPoint(0, 4), QPoint(9, 4)), 0);
  // Pixel rows count downwards, so going from y = 10 to y = 0 rises on screen and gives pi / 4.
  EXPECT_DOUBLE_EQ(LineAngle(QPoint(0, 10), QPoint(10, 0)), pi / 4) << "rising to the right";
  EXPECT_DOUBLE_EQ(LineAngle(QPoint(0, 0), QPoint(10, 10)), 3 * pi / 4) << "falling to the right";
  const double parallel[8] = {0, 0, 10, 5, 0, 3, 10, 8};
  const double square[8] = {0, 0, 10, 0, 4, 0, 4, 10};
  const double diagonal[8] = {0, 0, 0, 10, 10, 0, 0, 10};
  const double vertical[8] = {0, 0, 0, 10, 3, 0, 3, 7};
  // The two directions are 3 * pi / 4 and pi / 4, which differ by exactly a right angle.
  const double perpendicular[8] = {0, 0, 10, 10, 0, 10, 10, 0};
  EXPECT_DOUBLE_EQ(LinesAngle(parallel), 0);
  EXPECT_DOUBLE_EQ(LinesAngle(square), pi / 2);
  EXPECT_DOUBLE_EQ(LinesAngle(diagonal), pi / 4);
  EXPECT_DOUBLE_EQ(LinesAngle(vertical), 0);
  EXPECT_DOUBLE_EQ(LinesAngle(perpendicular), pi / 2);
  EXPECT_DOUBLE_EQ(PointDistance(QPoint(0, 0), QPoint(3, 4)), 5);
}

TEST(Pens, WidthsScaleWithTheZoom) {
  const LOGPEN thin{1, 1, 0, 0x0000FF};
  const std::optional<QPen> a = CreateScaledPen(thin, {1, 1, {}});
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->isCosmetic());
  EXPECT_EQ(a->color(), QColor(255, 0, 0));
  // The stored width 1 becomes 1 * 3 = 3, which is past the cosmetic range and so brings the flat
  // caps.
  const std::optional<QPen> b = CreateScaledPen(thin, {3, 1, {}});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width(), 3);
  EXPECT_EQ(b->capStyle(), Qt::FlatCap);
  // The dot pen takes the third stroke style although the stored style is 1.
  EXPECT_EQ(CreateScaledDotPen(thin, {1, 1, {}})->style(), StrokeStyles()[2].style());
  EXPECT_FALSE(CreateScaledPen(LOGPEN{5, 1, 0, 0}, {1, 1, {}}));
}

}  // namespace
}  // namespace kestrix
