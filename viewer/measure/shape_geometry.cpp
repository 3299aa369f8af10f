/*
 * Computes the ellipses, guide lines, crossings and snapped points that measurement shapes are
 * built from. The functions keep no state: each takes its points and returns a result, or nothing
 * where the input has no usable answer. Pixel coordinates are widened before they are multiplied,
 * and derived points that must be pixels again are limited to the int range.
 */
#include "shape_geometry.h"

#include <QPainter>
#include <Eigen/Dense>
#include <cmath>
#include <limits>
#include <numbers>

#include "screen_dpi.h"

namespace kestrix {

namespace {

// Needs a >= b, or the root is taken of a negative number. The foci lie sqrt(a² - b²) from the
// centre: semi-axes 10 and 5 give about 8.66.
EllipseResult WithFoci(QPointF centre, double a, double b, double theta) {
  const double c = std::sqrt(a * a - b * b);
  const QPointF along(c * std::cos(theta), c * std::sin(theta));
  return {centre, centre + along, centre - along, a, b, theta};
}

}  // namespace

std::array<double, 5> FivePointMatrixRow(QPoint p) {
  // Mosaics pass 46,340 pixels, where 32-bit squares overflow: the products are
  // exact in 64 bits.
  const int64_t x = p.x(), y = p.y();
  return {double(x * x), double(x * y), double(y * y), double(x), double(y)};
}

// Solves A·x² + B·x·y + C·y² + D·x + E·y = -1 for the five points and reads centre, axes and
// direction from the coefficients. For the ellipse around (10, 10) with semi-axes 10 and 5, A =
// 0.0025, C = 0.01 and B = 0, so K = 0.0001, S = 0.0075 and W = 0.5. The roots give 5 and 10,
// which are then exchanged.
std::optional<EllipseResult> FitEllipseFivePoints(const std::array<QPoint, 5>& points) {
  Eigen::Matrix<double, 5, 5> m;
  for (int i = 0; i < 5; ++i) {
    const std::array<double, 5> row = FivePointMatrixRow(points[size_t(i)]);
    for (int j = 0; j < 5; ++j) m(i, j) = row[size_t(j)];
  }
  const Eigen::FullPivLU<Eigen::Matrix<double, 5, 5>> lu(m);
  // A repeated point makes two rows equal, and the rank then stays below five.
  if (lu.rank() != 5) return std::nullopt;
  const Eigen::Matrix<double, 5, 1> s = lu.solve(Eigen::Matrix<double, 5, 1>::Constant(-1.0));
  const double A = s(0), B = s(1), C = s(2), D = s(3), E = s(4);
  if (!s.allFinite()) return std::nullopt;
  // K is positive for an ellipse, zero for a parabola and negative for a hyperbola.
  const double K = 4 * A * C - B * B;
  if (!std::isfinite(K) || !(K > 0)) return std::nullopt;
  const double P = A - E * E / 4 - (2 * A * E - D * B) * (2 * A * E - D * B) / (4 * K);
  const double Q = C - D * D / 4 - (2 * C * D - E * B) * (2 * C * D - E * B) / (4 * K);
  if (!std::isfinite(P) || !std::isfinite(Q) || !(P < 0 || Q < 0)) return std::nullopt;
  const double x0 = (E * B - 2 * C * D) / K;
  const double y0 = (D * B - 2 * A * E) / K;
  const double S = std::sqrt((A - C) * (A - C) + B * B);
  const double W = 2 * (A * x0 * x0 + C * y0 * y0 + B * x0 * y0 - 1);
  // With the origin inside the ellipse, both W and A + C are negative and the quotients stay
  // positive. Which root is the longer depends on that sign, hence the exchange below.
  double a = std::sqrt(W / (A + C + S));
  double b = std::sqrt(W / (A + C - S));
  // For a circle this is 0 / 0, and the resulting NaN is turned away by the next check.
  double theta = std::atan(B / (A - C)) / 2;
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(theta)) return std::nullopt;
  if (a < b) std::swap(a, b);
  const double sn = std::sin(theta), cs = std::cos(theta);
  // The quadratic form is smallest in magnitude along the major axis. If it is larger along theta
  // than across it, theta points along the minor axis and needs a quarter turn.
  if (std::fabs(A * cs * cs + B * sn * cs + C * sn * sn) > std::fabs(A * sn * sn - B * sn * cs + C * cs * cs)) {
    theta += std::numbers::pi / 2;
  }
  return WithFoci(QPointF(x0, y0), a, b, theta);
}

// The centre is the middle of the diagonal A-C, and the semi-axes are half the sides A-B and B-C.
// The right angle at B is up to the caller and is not tested. The direction is that of A-B, turned
// by a quarter when B-C is the longer side.
std::optional<EllipseResult> EllipseFromThreePoints(QPoint pa, QPoint pb, QPoint pc) {
  if (pa == pb || pb == pc) return std::nullopt;
  const QPointF centre((double(pa.x()) + pc.x()) * 0.5, (double(pa.y()) + pc.y()) * 0.5);
  const auto distance = [](QPoint u, QPoint v) { return std::hypot(double(u.x()) - v.x(), double(u.y()) - v.y()); };
  double a = distance(pa, pb) / 2;
  double b = distance(pb, pc) / 2;
  double theta = pa.x() == pb.x() ? std::numbers::pi / 2
                                  : std::atan((double(pb.y()) - pa.y()) / (double(pb.x()) - pa.x()));
  if (b > a) {
    theta += std::numbers::pi / 2;
    std::swap(a, b);
  }
  return WithFoci(centre, a, b, theta);
}

// Drops a perpendicular from each end onto the parallel y = e·x + f. Vertical and horizontal
// segments go first, because one of the two slopes would otherwise need a division by zero.
std::array<QPointF, 2> ProjectSegmentOntoParallel(QPoint a, QPoint b, QPoint p) {
  if (a.x() == b.x()) return {QPointF(p.x(), a.y()), QPointF(p.x(), b.y())};
  if (a.y() == b.y()) return {QPointF(a.x(), p.y()), QPointF(b.x(), p.y())};
  const double e = (double(a.y()) - b.y()) / (double(a.x()) - b.x());
  const double f = p.y() - p.x() * e;
  const double g = -1 / e;
  const auto foot = [&](QPoint q) {
    const double x = (f - (q.y() - q.x() * g)) / (g - e);
    return QPointF(x, x * g + q.y() - q.x() * g);
  };
  return {foot(a), foot(b)};
}

// Finds where the perpendicular meets the four lines that bound the rectangle, then keeps the
// nearer crossing on either side. That is the edge reached first only while the chosen end lies
// inside the rectangle.
std::optional<std::array<QPoint, 3>> PerpendicularGuidePoints(const RectI& clip, QPoint p0, QPoint p1, int end) {
  const QPoint p = end == 0 ? p0 : p1;
  const int dx = p0.x() - p1.x();
  const int dy = p0.y() - p1.y();
  // Both differences serve as divisors below.
  if (dx == 0 || dy == 0) return std::nullopt;
  const QPoint left(clip.left, p.y() + MulDiv(dx, p.x() - clip.left, dy));
  const QPoint right(clip.right, p.y() + MulDiv(dx, p.x() - clip.right, dy));
  const QPoint top(p.x() + MulDiv(dy, p.y() - clip.top, dx), clip.top);
  const QPoint bottom(p.x() + MulDiv(dy, p.y() - clip.bottom, dx), clip.bottom);
  const auto d2 = [&p](QPoint q) {
    const double x = double(q.x()) - p.x(), y = double(q.y()) - p.y();
    return x * x + y * y;
  };
  // The perpendicular falls to the right when the segment's differences share a sign.
  const bool sameSign = (dx > 0) == (dy > 0);
  // With equal signs y decreases as x grows, so the left half may leave through the bottom and the
  // right half through the top; with opposite signs it is the reverse.
  const QPoint leftRival = sameSign ? bottom : top;
  const QPoint rightRival = sameSign ? top : bottom;
  const QPoint start = d2(left) <= d2(leftRival) ? left : leftRival;
  const QPoint finish = d2(right) <= d2(rightRival) ? right : rightRival;
  return std::array<QPoint, 3>{start, p, finish};
}

void DrawPerpendicularGuideGDI(QPainter& painter, const RectI& clip, QPoint p0, QPoint p1, int end) {
  const std::optional<std::array<QPoint, 3>> guide = PerpendicularGuidePoints(clip, p0, p1, end);
  if (!guide) return;
  painter.drawLine((*guide)[0], (*guide)[1]);
  painter.drawLine((*guide)[1], (*guide)[2]);
}

// The sum a + b must not be zero. Equal axes make r zero and leave the circle's 2πa.
double EllipsePerimeter(double a, double b) {
  const double r = (a - b) / (a + b);
  const double t = 3 * r * r;
  return std::numbers::pi * (a + b) * (1 + t / (10 + std::sqrt(4 - t)));
}

// f is the cross product of the two directions and vanishes for parallel lines. The crossing may
// lie beyond the given points, and `out` is written only on success.
bool IntersectLines(QPointF& out, QPointF a, QPointF b, QPointF c, QPointF d) {
  constexpr double kEpsilon = 2.220446049250313e-16;
  const double dx1 = b.x() - a.x(), dx2 = d.x() - c.x();
  const double f = (c.y() - d.y()) * dx1 - dx2 * (a.y() - b.y());
  if (std::fabs(f) <= kEpsilon) return false;
  const double g = (b.y() - a.y()) * a.x() - dx1 * a.y();
  const double h = (d.y() - c.y()) * c.x() - dx2 * c.y();
  const double x = (g * dx2 - h * dx1) / f;
  const double y = (h * (a.y() - b.y()) - g * (c.y() - d.y())) / f;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out = QPointF(x, y);
  return true;
}

// Compares a single coordinate, so P is expected to lie on the line A-B already.
bool IsBetween(QPointF p, QPointF a, QPointF b) {
  const bool alongY = std::fabs(a.x() - b.x()) < 2.220446049250313e-16;
  const double pc = alongY ? p.y() : p.x();
  const double ac = alongY ? a.y() : a.x();
  const double bc = alongY ? b.y() : b.x();
  return bc - pc >= 0 ? pc - ac >= 0 : pc - ac < 0;
}

int TruncateToInt(double v) {
  // The comparisons are negated so that NaN fails the first one and takes its result. Converting a
  // double outside the int range is undefined in C++, so both limits are tested before the cast.
  if (!(v > -2147483648.0)) return std::numeric_limits<int>::min();
  if (!(v < 2147483647.0)) return std::numeric_limits<int>::max();
  return int(v);
}

int RoundHalfUp(double v) { return TruncateToInt(v + 0.5); }

// Dividing by the larger difference keeps the factor at 1 or below. For A (0, 0), B (10, 4) and P
// (5, 9) x is kept and y becomes 5 * 4 / 10 = 2.
QPoint SnapCollinear(QPoint a, QPoint b, QPoint p) {
  if (a.y() == b.y()) return {p.x(), a.y()};
  if (a.x() == b.x()) return {a.x(), p.y()};
  const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
  if (std::fabs(dy) > std::fabs(dx)) return {RoundHalfUp((double(p.y()) - a.y()) * dx / dy + a.x()), p.y()};
  return {p.x(), RoundHalfUp((double(p.x()) - a.x()) * dy / dx + a.y())};
}

// A flat segment has a steep perpendicular, so there y is kept and x is computed. For A (0, 0), B
// (10, 5) and P (3, 25) x is 0.5 * (5 - 25) + 10 = 0, giving (0, 25).
QPoint SnapPerpendicular(QPoint a, QPoint b, QPoint p) {
  if (a.x() == b.x()) return {p.x(), b.y()};
  if (a.y() == b.y()) return {b.x(), p.y()};
  const double bx = double(a.x()) - b.x(), by = double(a.y()) - b.y();
  if (std::fabs(bx) > std::fabs(by)) return {RoundHalfUp(by / bx * (double(b.y()) - p.y()) + b.x()), p.y()};
  return {p.x(), RoundHalfUp(bx / by * (double(b.x()) - p.x()) + b.y())};
}

}  // namespace kestrix
