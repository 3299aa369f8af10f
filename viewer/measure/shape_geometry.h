// Geometry the measurement shapes share: the ellipse through five points or from
// three corners of its box, the projection of a segment onto a parallel through a
// point, and the guide line perpendicular to a segment across a rectangle.
#pragma once

#include <QPoint>
#include <QPointF>
#include <array>
#include <optional>

#include "draw_helpers.h"

class QPainter;

namespace kestrix {

struct EllipseResult {
  QPointF centre, focus1, focus2;
  double a = 0, b = 0;  // semi-axes, a >= b
  double theta = 0;     // direction of the major axis, radians
};

// Row of the fit's matrix for one point: x², x·y, y², x, y, the products exact.
std::array<double, 5> FivePointMatrixRow(QPoint p);
// The conic through the five points when it is a real ellipse.
std::optional<EllipseResult> FitEllipseFivePoints(const std::array<QPoint, 5>& points);
// A, B, C: three consecutive corners of the ellipse's bounding rectangle.
std::optional<EllipseResult> EllipseFromThreePoints(QPoint a, QPoint b, QPoint c);

// The segment A-B moved onto the parallel through P (unrounded).
std::array<QPointF, 2> ProjectSegmentOntoParallel(QPoint a, QPoint b, QPoint p);

// The guide through end `end` (0 or 1) of P0-P1, perpendicular to it, across `clip`:
// start, the end point, finish. None when the segment is horizontal or vertical.
std::optional<std::array<QPoint, 3>> PerpendicularGuidePoints(const RectI& clip, QPoint p0, QPoint p1, int end);
// Draws that guide with the painter's pen (callers set a dotted one).
void DrawPerpendicularGuideGDI(QPainter& painter, const RectI& clip, QPoint p0, QPoint p1, int end);

// The perimeter of the ellipse of semi-axes a and b (Ramanujan's second form).
double EllipsePerimeter(double a, double b);
// The crossing of the infinite lines A-B and C-D; false for parallel lines or a
// result that is not finite.
bool IntersectLines(QPointF& out, QPointF a, QPointF b, QPointF c, QPointF d);
// Whether P lies between A and B along x, or along y when A-B is vertical.
bool IsBetween(QPointF p, QPointF a, QPointF b);
// v + 0.5 truncated, limited to the int range (derived points of the shapes).
int RoundHalfUp(double v);
// v truncated toward zero, limited to the int range; NaN gives the lowest int.
int TruncateToInt(double v);
// The point of the line through A and B that shares one coordinate with P (the
// other taken along the steeper axis); rounded half up.
QPoint SnapCollinear(QPoint a, QPoint b, QPoint p);
// The point of the perpendicular to A-B through B that shares one coordinate with P.
QPoint SnapPerpendicular(QPoint a, QPoint b, QPoint p);

}  // namespace kestrix
