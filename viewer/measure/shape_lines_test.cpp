// Line helpers of the rectangle and polygon families: crossings, betweenness, the
// ellipse perimeter and the snaps the Shift and Ctrl constraints use.
#include <gtest/gtest.h>

#include <numbers>

#include "shape_geometry.h"

namespace kestrix {
namespace {

TEST(EllipsePerimeter, ACircleIsTwoPiR) {
  EXPECT_NEAR(EllipsePerimeter(7, 7), 2 * std::numbers::pi * 7, 1e-12);
  // Ramanujan's form is within 1e-4 of the elliptic integral for a 2:1 ellipse
  // (9.688448220547675 for semi-axes 2 and 1).
  EXPECT_NEAR(EllipsePerimeter(2, 1), 9.688448220547675, 1e-4);
  // A flat ellipse runs twice along its axis; the approximation is 4e-4 short there.
  EXPECT_NEAR(EllipsePerimeter(5, 0), 20, 1e-2);
}

TEST(IntersectLines, CrossingsAndParallels) {
  QPointF out;
  ASSERT_TRUE(IntersectLines(out, {0, 0}, {10, 10}, {0, 10}, {10, 0}));
  EXPECT_DOUBLE_EQ(out.x(), 5);
  EXPECT_DOUBLE_EQ(out.y(), 5);
  ASSERT_TRUE(IntersectLines(out, {3, -4}, {3, 9}, {-1, 2}, {8, 2})) << "vertical with horizontal";
  EXPECT_DOUBLE_EQ(out.x(), 3);
  EXPECT_DOUBLE_EQ(out.y(), 2);
  out = QPointF(-7, -7);
  EXPECT_FALSE(IntersectLines(out, {0, 0}, {4, 2}, {1, 5}, {9, 9})) << "parallel";
  EXPECT_FALSE(IntersectLines(out, {0, 0}, {4, 2}, {8, 4}, {12, 6})) << "the same line";
  EXPECT_EQ(out, QPointF(-7, -7)) << "untouched when there is no crossing";
}

TEST(IsBetween, AlongXOrAlongYForVerticals) {
  struct Case {
    QPointF p, a, b;
    bool between;
  };
  const Case cases[] = {
      {{5, 0}, {0, 0}, {10, 3}, true},   {{0, 0}, {0, 0}, {10, 3}, true},  {{10, 3}, {0, 0}, {10, 3}, true},
      {{11, 0}, {0, 0}, {10, 3}, false}, {{-1, 0}, {0, 0}, {10, 3}, false}, {{5, 0}, {10, 3}, {0, 0}, true},
      {{12, 0}, {10, 3}, {0, 0}, false}, {{3, 5}, {3, 0}, {3, 10}, true},   {{3, 11}, {3, 0}, {3, 10}, false},
      {{99, 4}, {3, 10}, {3, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBetween(c.p, c.a, c.b), c.between) << c.p.x() << "," << c.p.y() << " a " << c.a.x() << "," << c.a.y();
  }
}

TEST(Snaps, CollinearOverItsBranches) {
  struct Case {
    QPoint a, b, p, expected;
  };
  const Case cases[] = {
      {{0, 5}, {10, 5}, {7, 40}, {7, 5}},        // horizontal: keeps x
      {{4, 0}, {4, 10}, {30, 7}, {4, 7}},        // vertical: keeps y
      {{0, 0}, {10, 5}, {6, 100}, {6, 3}},       // shallow: y from x (3.0)
      {{0, 0}, {10, 5}, {7, 100}, {7, 4}},       // 3.5 rounds up
      {{0, 0}, {2, 10}, {100, 5}, {1, 5}},       // steep: x from y
      {{10, 0}, {0, 5}, {4, 0}, {4, 3}},         // running left: 3.0
      {{0, 0}, {-10, 5}, {-6, 0}, {-6, 3}},      // running left from the origin
  };
  for (const Case& c : cases) EXPECT_EQ(SnapCollinear(c.a, c.b, c.p), c.expected) << c.p.x() << "," << c.p.y();
}

TEST(Snaps, PerpendicularThroughTheSecondPoint) {
  struct Case {
    QPoint a, b, p, expected;
  };
  const Case cases[] = {
      {{4, 0}, {4, 10}, {30, 7}, {30, 10}},   // vertical segment: the horizontal through b
      {{0, 5}, {10, 5}, {7, 40}, {10, 40}},   // horizontal: the vertical through b
      {{0, 0}, {10, 5}, {0, 9}, {8, 9}},      // |bx| > |by|: x from y; (-5/-10)(5-9)+10 = 8
      {{0, 0}, {5, 10}, {9, 0}, {9, 8}},      // |by| > |bx|: y from x; (-5/-10)(5-9)+10 = 8
  };
  for (const Case& c : cases) {
    const QPoint q = SnapPerpendicular(c.a, c.b, c.p);
    EXPECT_EQ(q, c.expected) << c.p.x() << "," << c.p.y();
    // The result is at a right angle at b (up to rounding).
    const double dot = double(c.a.x() - c.b.x()) * (q.x() - c.b.x()) + double(c.a.y() - c.b.y()) * (q.y() - c.b.y());
    EXPECT_LE(std::fabs(dot), std::hypot(c.a.x() - c.b.x(), c.a.y() - c.b.y()));
  }
}

}  // namespace
}  // namespace kestrix
