// The circle family: construction, creation by clicks, the derived circles, the
// values and the record.
#include "circle_object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "shape_geometry.h"

namespace kestrix {

namespace {

constexpr double kFitEpsilon = 2.220446049250313e-16;
constexpr double kPi = std::numbers::pi;

// One row per subtype, indexed directly by its number, so the row order must follow the subtype
// values. maxPoints also caps EnteredCount; no row exceeds 6, the number of points an object
// stores.
struct CircleSubtypeRow {
  int measureType;
  int objectKind;
  int maxPoints;
};
// By subtype 0..8.
constexpr std::array<CircleSubtypeRow, 9> kCircleSubtypes = {{
    {13, 10, 2}, {14, 10, 2}, {15, 10, 3}, {12, 11, 3}, {16, 12, 3}, {22, 13, 4}, {21, 13, 6}, {36, 21, 6}, {17, 12, 4},
}};

// The record's own part: subtype, P0..P2, count, P3..P5, two label offsets, options.
constexpr uint32_t kOwnRecordBytes = 76;

// The conversion to double comes before the subtraction, so far apart int coordinates cannot
// overflow.
double Distance(QPoint a, QPoint b) { return std::hypot(double(b.x()) - a.x(), double(b.y()) - a.y()); }
double DistanceF(QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

// Toward zero, limited to the int range (fitted centres of nearly collinear points
// lie far away).
int32_t TruncToInt(double v) {
  // Only NaN differs from itself. It has to be caught here, because the clamp would let it through
  // and the cast would be undefined.
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// Returns true in every case, so that a getter can store its value and report success in one
// return statement. The divisor s turns pixels into units.
bool GiveCircleValue(double out[2], QPointF p, double s) {
  out[0] = p.x() / s;
  out[1] = p.y() / s;
  return true;
}

bool GiveCircleValue(double* out, double v) {
  *out = v;
  return true;
}

}  // namespace

// An unknown subtype gives 0, which makes EnteredCount 0 as well and keeps loops over the points
// empty.
int MaxPointsOf(uint32_t subtype) { return subtype < kCircleSubtypes.size() ? kCircleSubtypes[subtype].maxPoints : 0; }

// ---- Geometry.

std::optional<Disc> CircleThrough3(QPoint a, QPoint b, QPoint c) {
  // Solves for the point at equal distance from all three. For (0,0), (10,0) and (0,10), d is -100
  // and s1 and s2 are 100, which gives the centre (5,5) and a radius of about 7.07.
  const double x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y(), x2 = c.x(), y2 = c.y();
  const double d = (x2 - x0) * (y1 - y0) - (x1 - x0) * (y2 - y0);
  // d is twice the signed area of the triangle, so it is zero for collinear points and also when
  // two points coincide. Neither has a single circle, and the divisions below would fail.
  if (std::fabs(d) <= kFitEpsilon) return std::nullopt;
  const double s1 = x1 * x1 + y1 * y1 - x0 * x0 - y0 * y0;
  const double s2 = x2 * x2 + y2 * y2 - x0 * x0 - y0 * y0;
  const double xc = (s2 * (y1 - y0) - s1 * (y2 - y0)) / (2 * d);
  const double yc = (s2 * (x1 - x0) - s1 * (x2 - x0)) / (-2 * d);
  const double r = std::sqrt((x0 - xc) * (x0 - xc) + (y0 - yc) * (y0 - yc));
  if (!std::isfinite(xc) || !std::isfinite(yc) || !std::isfinite(r)) return std::nullopt;
  return Disc{{xc, yc}, r};
}

// Picks the direction in which the arc from p0 to p2 passes through p1, and orders the ends so
// that the angle grows from start to end, across the jump at pi if need be. The start may
// therefore be p2, the last point entered.
ArcSpan ArcThrough(QPoint p0, QPoint p1, QPoint p2, const Disc& circle) {
  const auto angle = [&](QPoint p) { return std::atan2(p.y() - circle.centre.y(), p.x() - circle.centre.x()); };
  const double a0 = angle(p0), a1 = angle(p1), a2 = angle(p2);
  const bool between = a1 > std::min(a0, a2) && a1 < std::max(a0, a2);
  ArcSpan arc;
  const bool firstIsSmaller = a0 <= a2;
  // On a circle around (0,0), take (0,10), (-10,0) and (0,-10) with angles pi/2, pi and -pi/2. The
  // middle angle is not between the others and p0 has the larger one, so both flags are false, p0
  // stays the start, and the sweep is 2pi - pi/2 - pi/2 = pi.
  if (between == firstIsSmaller) {
    arc.start = p0, arc.startAngle = a0, arc.end = p2, arc.endAngle = a2;
  } else {
    arc.start = p2, arc.startAngle = a2, arc.end = p0, arc.endAngle = a0;
  }
  arc.sweep = arc.startAngle <= arc.endAngle ? arc.endAngle - arc.startAngle : 2 * kPi - arc.startAngle + arc.endAngle;
  return arc;
}

// The slope of the line, in radians from 0 up to but not including pi, the same for either order
// of the centres. As y grows downwards in the picture, a line rising to the right gives a small
// angle: (0,0) and (10,-10) give 3pi/4 from atan2 and pi/4 as the result. Coinciding centres give
// pi/2 through the first test.
double CentreLineInclination(QPointF c1, QPointF c2) {
  if (c1.x() == c2.x()) return kPi / 2;
  if (c1.y() == c2.y()) return 0;
  const double a = std::atan2(c1.y() - c2.y(), c1.x() - c2.x());
  return a > 0 ? kPi - a : -a;
}

// ---- Construction.

Circle::Circle(const MeasurementState& settings) : Mobj(settings, 10) {}

Circle::Circle(const MeasurementState& settings, QPoint first, uint32_t st) : Mobj(settings, 10) {
  subtype = st;
  // The second point starts on the first, so the object begins with radius zero and TrackPoint
  // then pulls that point along.
  firstTriple[0] = firstTriple[1] = first;
  // The count includes the point that still follows the mouse. The two-point circles need no
  // count, since EnteredCount gives 2 for them.
  if (subtype >= kThreePoint) pointCount = 2;
  const MeasureTypeDefaults& d = settings.defaults;
  const auto look = [this](const TypeDefaults& t, bool fill) {
    labelMix = t.labelMix;
    logpen.lopnStyle = t.penStyle;
    logpen.lopnWidthX = int32_t(t.penWidth);
    logpen.lopnColor = t.penColor;
    // Subtypes without a fill get bBrush 0 whatever the defaults say; the hit tests and the areas
    // depend on that flag.
    bBrush = fill ? int32_t(t.bBrush) : 0;
    if (fill) logbrush.lbColor = t.brushColor;
  };
  switch (subtype) {
    case kCentrePoint:
    case kDiameter:
    case kThreePoint: {
      const TypeDefaults& t = d[TypeKey::CIRCLE];
      look(t, true);
      options = (t.bDiameter != 0 ? kShowDiameter : 0) | (t.bCross != 0 ? kShowCentre : 0);
      labelpos = uint8_t(t.labelpos);
      break;
    }
    case kArc: look(d[TypeKey::ARC], false); break;
    case kAnnulus:
    case kAnnulus3: look(d[TypeKey::ANNULUS], true); break;
    case kTwoCircles:
    case kTwoCircles3: look(d[TypeKey::TWOCIRCLE], true); break;
    case kHollowness: look(d[TypeKey::CIRCLEHOLLOWNESS], false); break;
    default: break;
  }
  InitDefaultLabelKeys();
}

Circle::~Circle() {
  // The tools may still hold this object, so they are told before it goes away. An object without
  // services has nobody to tell.
  if (LayerServices* services = Services()) services->tools.ForgetToolObject(this);
}

int Circle::GetKind() const { return IsKnownSubtype() ? kCircleSubtypes[subtype].objectKind : 10; }
int Circle::GetMeasureType() const { return IsKnownSubtype() ? kCircleSubtypes[subtype].measureType : 15; }

// ---- Points.

int Circle::EnteredCount() const {
  // The two-point circles are whole from their first click on.
  if (subtype == kCentrePoint || subtype == kDiameter) return 2;
  // The stored count can be larger than the subtype allows, for example after reading a record,
  // and is cut to the subtype's maximum here. Code that walks the points should use this and not
  // pointCount.
  return std::clamp(pointCount, 0, MaxPointsOf(subtype));
}

// kTwoCircles keeps its second circle at 3 and 4, as the six-point subtypes keep theirs from 3 on,
// and leaves 2 unused. Entries 2 and 3 thus become points 3 and 4.
int Circle::PointOfEntry(int n) const {
  if (subtype == kTwoCircles && n >= 2) return n + 1;  // P0, P1, P3, P4
  return n;
}

int Circle::EnteredPoints(std::array<QPoint, 6>& out) const {
  const int n = EnteredCount();
  for (int i = 0; i < n; ++i) out[size_t(i)] = P(PointOfEntry(i));
  return n;
}

// ---- Derived circles.

std::optional<Disc> Circle::GetCircle() const {
  switch (subtype) {
    case kCentrePoint: return Disc{QPointF(P(0)), Distance(P(0), P(1))};
    case kDiameter:
      // The centre is the midpoint and keeps its half pixels: x = 0 and x = 5 give 2.5. The sum is
      // formed in double so that it cannot overflow.
      return Disc{QPointF((double(P(0).x()) + P(1).x()) / 2, (double(P(0).y()) + P(1).y()) / 2), Distance(P(0), P(1)) / 2};
    case kThreePoint:
    case kArc:
      // An unfinished triple has no circle; neither has a finished one that is collinear.
      if (EnteredCount() != 3) return std::nullopt;
      return CircleThrough3(P(0), P(1), P(2));
    default: return std::nullopt;
  }
}

std::optional<Disc> Circle::GetFirstCircle() const {
  const int n = EnteredCount();
  if (subtype == kTwoCircles) {
    if (n <= 1) return std::nullopt;
    return Disc{QPointF(P(0)), Distance(P(0), P(1))};
  }
  if (subtype == kTwoCircles3 || subtype == kHollowness) {
    if (n <= 2) return std::nullopt;
    return CircleThrough3(P(0), P(1), P(2));
  }
  return std::nullopt;
}

std::optional<Disc> Circle::GetSecondCircle() const {
  const int n = EnteredCount();
  if (subtype == kTwoCircles) {
    if (n <= 3) return std::nullopt;
    return Disc{QPointF(P(3)), Distance(P(3), P(4))};
  }
  if (subtype == kTwoCircles3 || subtype == kHollowness) {
    if (n <= 5) return std::nullopt;
    return CircleThrough3(P(3), P(4), P(5));
  }
  return std::nullopt;
}

// Writes both outputs or neither, so callers never see one circle of a pair without the other.
bool Circle::GetBothCircles(Disc& first, Disc& second) const {
  const std::optional<Disc> a = GetFirstCircle(), b = GetSecondCircle();
  if (!a || !b) return false;
  first = *a;
  second = *b;
  return true;
}

std::optional<QPointF> Circle::GetAnnulusCenter() const {
  if (subtype == kAnnulus) return QPointF(P(0));
  if (subtype == kAnnulus3 && EnteredCount() > 2) {
    if (const std::optional<Disc> fit = CircleThrough3(P(0), P(1), P(2))) return fit->centre;
  }
  return std::nullopt;
}

std::optional<double> Circle::GetAnnulusRadius1() const {
  if (subtype == kAnnulus) {
    if (EnteredCount() <= 1) return std::nullopt;
    // The first radius is the one entered first, not the smaller; users of both radii must allow
    // for either order.
    return Distance(P(0), P(1));
  }
  if (subtype == kAnnulus3 && EnteredCount() > 2) {
    if (const std::optional<Disc> fit = CircleThrough3(P(0), P(1), P(2))) return fit->radius;
  }
  return std::nullopt;
}

std::optional<double> Circle::GetAnnulusRadius2() const {
  if (subtype == kAnnulus) {
    if (EnteredCount() != 3) return std::nullopt;
    return Distance(P(0), P(2));
  }
  if (subtype == kAnnulus3 && EnteredCount() > 3) {
    // The fourth point only gives a distance from the centre fitted through the first three, so
    // moving any of those changes the second radius too.
    if (const std::optional<Disc> fit = CircleThrough3(P(0), P(1), P(2))) return DistanceF(fit->centre, QPointF(P(3)));
  }
  return std::nullopt;
}

// Gives the shape as far as it is known, with empty radii while points are missing. GetAnnulus is
// the strict form, for callers that need both radii.
std::optional<AnnulusShape> Circle::AnnulusForDrawing() const {
  if (subtype == kAnnulus) return AnnulusShape{QPointF(P(0)), GetAnnulusRadius1(), GetAnnulusRadius2()};
  if (subtype != kAnnulus3 || EnteredCount() < 3) return std::nullopt;
  const std::optional<Disc> fit = CircleThrough3(P(0), P(1), P(2));
  if (!fit) return std::nullopt;
  AnnulusShape shape{fit->centre, fit->radius, std::nullopt};
  if (EnteredCount() > 3) shape.r2 = DistanceF(fit->centre, QPointF(P(3)));
  return shape;
}

std::optional<AnnulusShape> Circle::GetAnnulus() const {
  const std::optional<AnnulusShape> shape = AnnulusForDrawing();
  if (!shape || !shape->r1 || !shape->r2) return std::nullopt;
  return shape;
}

std::optional<ArcSpan> Circle::GetArc() const {
  if (subtype != kArc) return std::nullopt;
  const std::optional<Disc> circle = GetCircle();
  if (!circle) return std::nullopt;
  return ArcThrough(P(0), P(1), P(2), *circle);
}

// ---- Values.

bool Circle::GetArea(double* out) const {
  // Lengths in pixels are divided by s, areas by its square.
  const double s = PixelsPerUnit(), s2 = s * s;
  switch (subtype) {
    case kCentrePoint:
    case kDiameter:
    case kThreePoint:
      if (const std::optional<Disc> c = GetCircle()) return GiveCircleValue(out, kPi * c->radius * c->radius / s2);
      return false;
    case kAnnulus:
    case kAnnulus3: {
      const std::optional<AnnulusShape> a = GetAnnulus();
      // A filled ring gives the area between its circles: radii 5 and 3 at one pixel per unit give
      // 16pi. An unfilled or unfinished one gives the first circle's area, and GetAreaPair adds
      // the second for the unfilled case.
      if (bBrush != 0 && a) return GiveCircleValue(out, std::fabs(*a->r1 * *a->r1 - *a->r2 * *a->r2) * kPi / s2);
      const std::optional<double> r1 = GetAnnulusRadius1();
      if (!r1) return false;
      return GiveCircleValue(out, kPi * *r1 * *r1 / s2);
    }
    case kTwoCircles:
    case kTwoCircles3:
    case kHollowness:
      if (const std::optional<Disc> c = GetFirstCircle()) return GiveCircleValue(out, kPi * c->radius * c->radius / s2);
      return false;
    default: return false;
  }
}

bool Circle::GetAreaPair(double out[2]) const {
  const double s = PixelsPerUnit(), s2 = s * s;
  if (subtype == kTwoCircles || subtype == kTwoCircles3 || subtype == kHollowness) {
    Disc a, b;
    if (!GetBothCircles(a, b)) return false;
    out[0] = kPi * a.radius * a.radius / s2;
    out[1] = kPi * b.radius * b.radius / s2;
    return true;
  }
  // A filled ring has one area, which GetArea returns, so a pair exists only without a fill.
  if ((subtype == kAnnulus || subtype == kAnnulus3) && bBrush == 0) {
    const std::optional<AnnulusShape> a = GetAnnulus();
    if (!a) return false;
    out[0] = kPi * *a->r1 * *a->r1 / s2;
    out[1] = kPi * *a->r2 * *a->r2 / s2;
    return true;
  }
  return false;
}

bool Circle::GetLength(double* out) const {
  const double s = PixelsPerUnit();
  double r = 0;
  if (subtype == kArc) {
    const std::optional<Disc> c = GetCircle();
    if (!c) return false;
    // Radius times sweep gives the arc length, as the sweep is in radians.
    return GiveCircleValue(out, c->radius / s * ArcThrough(P(0), P(1), P(2), *c).sweep);
  }
  if (!GetRadius(&r)) return false;
  // GetRadius has already divided by the scale, so it must not be applied again here. For subtypes
  // with two circles this is the first one's circumference.
  return GiveCircleValue(out, 2 * kPi * r);
}

bool Circle::GetSecondLength(double* out) const {
  double r[2];
  if (subtype == kAnnulus || subtype == kAnnulus3) {
    const std::optional<double> r2 = GetAnnulusRadius2();
    if (!r2) return false;
    return GiveCircleValue(out, 2 * kPi * *r2 / PixelsPerUnit());
  }
  if ((subtype == kTwoCircles || subtype == kTwoCircles3 || subtype == kHollowness)) {
    const std::optional<Disc> c = GetSecondCircle();
    if (!c) return false;
    r[1] = c->radius;
    return GiveCircleValue(out, 2 * kPi * r[1] / PixelsPerUnit());
  }
  return false;
}

bool Circle::GetRadius(double* out) const {
  const double s = PixelsPerUnit();
  std::optional<double> r;
  if (subtype == kAnnulus || subtype == kAnnulus3) {
    r = GetAnnulusRadius1();
  } else if (subtype == kTwoCircles || subtype == kTwoCircles3 || subtype == kHollowness) {
    if (const std::optional<Disc> c = GetFirstCircle()) r = c->radius;
  } else if (const std::optional<Disc> c = GetCircle()) {
    r = c->radius;
  }
  if (!r) return false;
  return GiveCircleValue(out, *r / s);
}

bool Circle::GetRadiusPair(double out[2]) const {
  const double s = PixelsPerUnit();
  if (subtype == kAnnulus || subtype == kAnnulus3) {
    const std::optional<AnnulusShape> a = GetAnnulus();
    if (!a) return false;
    out[0] = *a->r1 / s;
    out[1] = *a->r2 / s;
    return true;
  }
  if (subtype == kTwoCircles || subtype == kTwoCircles3 || subtype == kHollowness) {
    Disc a, b;
    if (!GetBothCircles(a, b)) return false;
    out[0] = a.radius / s;
    out[1] = b.radius / s;
    return true;
  }
  return false;
}

bool Circle::GetCenter(double out[2]) const {
  const double s = PixelsPerUnit();
  if (subtype == kAnnulus || subtype == kAnnulus3) {
    const std::optional<QPointF> c = GetAnnulusCenter();
    return c && GiveCircleValue(out, *c, s);
  }
  // Relies on the subtypes with a single circle having numbers up to kArc; a new one numbered
  // higher would get no centre. The annuli are dealt with above.
  if (subtype > kArc) return false;
  const std::optional<Disc> c = GetCircle();
  return c && GiveCircleValue(out, c->centre, s);
}

bool Circle::GetCenterPair(double out1[2], double out2[2]) const {
  if (subtype != kTwoCircles && subtype != kTwoCircles3 && subtype != kHollowness) return false;
  Disc a, b;
  if (!GetBothCircles(a, b)) return false;
  const double s = PixelsPerUnit();
  GiveCircleValue(out1, a.centre, s);
  return GiveCircleValue(out2, b.centre, s);
}

// kHollowness has two circles as well but gives no distance here and no angle in GetAngle.
bool Circle::GetDistance(double* out) const {
  if (subtype != kTwoCircles && subtype != kTwoCircles3) return false;
  Disc a, b;
  if (!GetBothCircles(a, b)) return false;
  return GiveCircleValue(out, DistanceF(a.centre, b.centre) / PixelsPerUnit());
}

bool Circle::GetAngle(double* out) const {
  // The angle in radians: for an arc its sweep, for two circles the slope of the line between
  // their centres.
  if (subtype == kArc) {
    const std::optional<ArcSpan> arc = GetArc();
    return arc && GiveCircleValue(out, arc->sweep);
  }
  if (subtype == kTwoCircles) {
    if (EnteredCount() < 4) return false;
    return GiveCircleValue(out, CentreLineInclination(QPointF(P(0)), QPointF(P(3))));
  }
  if (subtype == kTwoCircles3) {
    Disc a, b;
    if (!GetBothCircles(a, b)) return false;
    return GiveCircleValue(out, CentreLineInclination(a.centre, b.centre));
  }
  return false;
}

// The ends come in ArcThrough's order, so for an arc this can be the last point entered. For two
// circles the ends are the two centres.
bool Circle::GetEndPoint1(double out[2]) const {
  const double s = PixelsPerUnit();
  if (subtype == kArc) {
    const std::optional<ArcSpan> arc = GetArc();
    return arc && GiveCircleValue(out, QPointF(arc->start), s);
  }
  if (subtype == kTwoCircles || subtype == kTwoCircles3) {
    const std::optional<Disc> c = GetFirstCircle();
    return c && GiveCircleValue(out, c->centre, s);
  }
  return false;
}

bool Circle::GetEndPoint2(double out[2]) const {
  const double s = PixelsPerUnit();
  if (subtype == kArc) {
    const std::optional<ArcSpan> arc = GetArc();
    return arc && GiveCircleValue(out, QPointF(arc->end), s);
  }
  if (subtype == kTwoCircles || subtype == kTwoCircles3) {
    const std::optional<Disc> c = GetSecondCircle();
    return c && GiveCircleValue(out, c->centre, s);
  }
  return false;
}

// Tells whether enough points exist for a value to be shown, counting the one that still follows
// the mouse. An annulus has its first radius from two points on, while kTwoCircles waits for both
// circles.
bool Circle::HasValueLabel() const {
  switch (subtype) {
    case kThreePoint:
    case kTwoCircles3:
    case kHollowness:
    case kAnnulus3: return pointCount >= 3;
    case kAnnulus: return pointCount >= 2;
    case kTwoCircles: return pointCount >= 4;
    default: return true;
  }
}

void Circle::GetGeometry(ObjectGeometry& out) const {
  Mobj::GetGeometry(out);
  // Stays -1 unless the shape is complete, so an unfinished or collinear object is not passed on
  // as a real one. The kinds set below are the same as in the objectKind column of
  // kCircleSubtypes.
  out.kind = -1;
  const auto centres = [&](int32_t kind, const Disc& a, const Disc& b) {
    out.kind = kind;
    out.points = {QPoint(TruncToInt(a.centre.x()), TruncToInt(a.centre.y())),
                  QPoint(TruncToInt(b.centre.x()), TruncToInt(b.centre.y()))};
    // Only the second circle's radius is given; the centres are cut to whole pixels.
    out.values = {b.radius};
  };
  Disc a, b;
  switch (subtype) {
    case kCentrePoint:
    case kDiameter:
    case kThreePoint:
      if (const std::optional<Disc> c = GetCircle()) {
        out.kind = 10;
        out.values = {c->centre.x(), c->centre.y(), c->radius};
      }
      break;
    case kArc:
      if (EnteredCount() == 3) {
        out.kind = 11;
        out.points = {P(0), P(1), P(2)};
      }
      break;
    case kAnnulus:
    case kAnnulus3:
      if (const std::optional<AnnulusShape> s = GetAnnulus()) {
        out.kind = 12;
        out.points = {QPoint(TruncToInt(s->centre.x()), TruncToInt(s->centre.y()))};
        // As with the circle pairs, only the second radius is passed on.
        out.values = {*s->r2};
      }
      break;
    case kTwoCircles:
    case kTwoCircles3:
      if (GetBothCircles(a, b)) centres(13, a, b);
      break;
    case kHollowness:
      if (GetBothCircles(a, b)) centres(21, a, b);
      break;
    default: break;
  }
}

QPoint* Circle::GetReferencePoint(QPoint* out) const {
  *out = IsKnownSubtype() ? P(0) : QPoint(0, 0);
  return out;
}

// ---- Creation.

namespace {

// Shift fixes x to the reference point's, Control y; `controlWins` picks when both.
QPoint Constrained(QPoint q, QPoint ref, uint32_t keyFlags, bool controlWins) {
  // From the reference (10,10), a pointer at (30,14) becomes (30,10) with Control and (10,14) with
  // Shift.
  const bool shift = (keyFlags & kKeyShift) != 0, control = (keyFlags & kKeyControl) != 0;
  if (control && (controlWins || !shift)) return {q.x(), ref.y()};
  if (shift) return {ref.x(), q.y()};
  return q;
}

}  // namespace

// The common end of every edit of the points: it asks for a redraw and then reports the change,
// telling a drag in progress from a finished edit by the key flags.
void Circle::Changed(uint32_t keyFlags) {
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

// Moves the point that follows the mouse, which is the last one counted, so n = 3 normally means
// point 2. It never changes pointCount; AddPoint does that.
void Circle::TrackPoint(QPoint q, uint32_t keyFlags) {
  const bool shift = (keyFlags & kKeyShift) != 0, control = (keyFlags & kKeyControl) != 0;
  int target = -1;
  QPoint value = q;
  const int n = pointCount;
  if (subtype == kCentrePoint || subtype == kDiameter) {
    target = 1;
    value = Constrained(q, P(0), keyFlags, true);
    // An unmoved point normally reports nothing, but the final call still has to reach Changed, so
    // that the end of the edit is reported even if the mouse did not move since the last call.
    if (value == P(1) && (keyFlags & kKeyFinal) == 0) return;
    if (value == P(1)) {
      Changed(keyFlags);
      return;
    }
  } else if (subtype == kTwoCircles) {
    if (n == 2) target = 1, value = Constrained(q, P(0), keyFlags, false);
    else if (n == 3) target = 3;
    else if (n == 4) target = 4, value = Constrained(q, P(3), keyFlags, false);
  } else if (IsKnownSubtype() && n <= MaxPointsOf(subtype)) {
    if (n == 2) {
      target = 1, value = Constrained(q, P(0), keyFlags, false);
    } else if (n == 3) {
      target = 2;
      // Shift sets the third point by SnapPerpendicular from the first two; only kAnnulus also has
      // a Control variant.
      if (shift) value = SnapPerpendicular(P(0), P(1), q);
      else if (subtype == kAnnulus && control) value = SnapCollinear(P(0), P(1), q);
    } else if (n == 4) {
      target = 3;
    } else if (n == 5) {
      target = 4, value = Constrained(q, P(3), keyFlags, false);
    } else if (n == 6) {
      target = 5;
      if (shift) value = SnapPerpendicular(P(3), P(4), q);
    }
  }
  if (target < 0 || P(target) == value) return;
  P(target) = value;
  Changed(keyFlags);
}

// Fixes the point under the mouse and returns true while more are needed, false when the object is
// finished or the subtype takes no points here. Each new point starts at the place of the one just
// fixed, so TrackPoint has a defined position to move on from. The key rules must match those in
// TrackPoint, or the point would jump on the click.
bool Circle::AddPoint(QPoint q, uint32_t keyFlags) {
  const bool shift = (keyFlags & kKeyShift) != 0, control = (keyFlags & kKeyControl) != 0;
  const int n = pointCount;
  switch (subtype) {
    case kThreePoint:
    case kArc:
    case kAnnulus:
    case kAnnulus3:
      if (n < 3) {
        P(1) = P(2) = Constrained(q, P(0), keyFlags, false);
        pointCount = 3;
        return true;
      }
      if (n == 3) {
        const QPoint snapped = shift ? SnapPerpendicular(P(0), P(1), q)
                               : (subtype == kAnnulus && control) ? SnapCollinear(P(0), P(1), q)
                                                                  : q;
        P(2) = snapped;
        // Three points complete the other subtypes of this group; kAnnulus3 needs a fourth for its
        // second circle.
        if (subtype != kAnnulus3) return false;
        P(3) = snapped;
        pointCount = 4;
        return true;
      }
      return false;
    case kTwoCircles:
      if (n == 2) {
        // This click ends the first circle and places the second centre at the same spot, skipping
        // index 2. The next click fixes that centre and starts its radius at zero.
        P(1) = P(3) = Constrained(q, P(0), keyFlags, false);
        pointCount = 3;
        return true;
      }
      if (n == 3) {
        P(3) = P(4) = q;
        pointCount = 4;
        return true;
      }
      if (n == 4) P(4) = Constrained(q, P(3), keyFlags, false);
      return false;
    case kTwoCircles3:
    case kHollowness: {
      if (n == 2) {
        P(1) = P(2) = Constrained(q, P(0), keyFlags, false);
        pointCount = 3;
        return true;
      }
      if (n == 3) {
        P(2) = P(3) = shift ? SnapPerpendicular(P(0), P(1), q) : q;
        pointCount = 4;
        return true;
      }
      if (n < 4 || n > 6) return false;
      QPoint v = q;
      if (n == 5) v = Constrained(q, P(3), keyFlags, false);
      if (n == 6 && shift) v = SnapPerpendicular(P(3), P(4), q);
      // For n = 4, 5 and 6 the point fixed is n - 1. The sixth ends the object before P(n) would
      // go past the last index, 5.
      P(n - 1) = v;
      if (n == 6) return false;
      P(n) = v;
      pointCount = n + 1;
      return true;
    }
    // The two-point circles end up here: their second point is set by TrackPoint alone, and a
    // click adds nothing.
    default: return false;
  }
}

// ---- Record.

void Circle::ShiftOrigin(int dx, int dy) {
  Mobj::ShiftOrigin(dx, dy);
  // All six points are shifted, entered or not. The label offsets are relative and stay as they
  // are.
  for (int i = 0; i < 6; ++i) P(i) = QPoint(MinusOrigin(P(i).x(), dx), MinusOrigin(P(i).y(), dy));
}

uint32_t Circle::GetRecordSize() const { return GetBaseRecordSize() + kOwnRecordBytes; }

// The field order is the file format and must match ReadRecord. Points are written relative to the
// origin (dx, dy), the label offsets unchanged.
bool Circle::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  ByteCursor at = out.Block(kOwnRecordBytes);
  const auto point = [&](QPoint p) {
    at.I32(MinusOrigin(p.x(), dx));
    at.I32(MinusOrigin(p.y(), dy));
  };
  at.U32(subtype);
  for (const QPoint& p : firstTriple) point(p);
  at.I32(pointCount);
  for (const QPoint& p : secondTriple) point(p);
  for (const QPoint& p : valueLabelOffset) {
    at.I32(p.x());
    at.I32(p.y());
  }
  at.U32(options);
  return true;
}

// Later versions only append fields, so the own part takes 32 bytes in version 1, 56 from version
// 2, 72 from version 4 and 76 from version 13. On false the object may be partly filled and should
// not be used.
bool Circle::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  const auto point = [&body](QPoint& p) {
    int32_t x = 0, y = 0;
    if (!body.I32(x) || !body.I32(y)) return false;
    p = QPoint(x, y);
    return true;
  };
  // A record shorter than its version's fields is refused: nothing is read past it.
  if (!body.U32(subtype)) return false;
  for (QPoint& p : firstTriple) {
    if (!point(p)) return false;
  }
  if (!body.I32(pointCount)) return false;
  // A stored count beyond the six points would index past them.
  pointCount = std::clamp(pointCount, 0, 6);
  if (version >= 2) {
    for (QPoint& p : secondTriple) {
      if (!point(p)) return false;
    }
  } else {
    // Older records hold no second triple; clearing it keeps earlier contents of this object from
    // showing up as points.
    secondTriple = {};
  }
  if (version >= 4) {
    for (QPoint& p : valueLabelOffset) {
      if (!point(p)) return false;
    }
  }
  if (version >= 13 && !body.U32(options)) return false;
  return true;
}

}  // namespace kestrix
