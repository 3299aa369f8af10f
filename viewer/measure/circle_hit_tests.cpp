// The circle family under the mouse: hit tests of the outlines, discs, rings and
// arcs, the handles with their cursors and drags, and moves of the whole object or
// of one of its two circles, kept inside the picture.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "circle_object.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "screen_dpi.h"

namespace kestrix {

namespace {

// A handle: one of the points, or the centre of the object's circle (whole), of
// the first or of the second circle.
enum class Role : uint8_t { kPoint, kCentre, kFirstCentre, kSecondCentre };
// The role decides what a drag does: a kPoint handle moves one point, kCentre moves the whole
// object, and the other two move one circle of a pair.
struct HandleRef {
  Role role = Role::kPoint;
  int point = 0;  // the point a kPoint handle moves, or the point a centre handle sits on (-1: derived)
};

// Points on the edges count as inside. Swapped sides are put in order first, so a rectangle with
// left > right still works.
bool Contains(const RectI& r, QPoint p) {
  const int l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
  const int rr = std::max(r.left, r.right), b = std::max(r.top, r.bottom);
  return p.x() >= l && p.x() <= rr && p.y() >= t && p.y() <= b;
}

double DistanceTo(QPoint p, QPointF c) { return std::hypot(p.x() - c.x(), p.y() - c.y()); }

QPoint Plus(QPoint p, QPoint offset) { return {PlusOffset(p.x(), offset.x()), PlusOffset(p.y(), offset.y())}; }

// p - c, each coordinate rounded half up. (Truncating v + 0.5 toward zero would
// move a circle dragged up or left one pixel less than the pointer.)
QPoint RoundedOffset(QPoint p, QPointF c) {
  // The floor makes the step even across zero: 3.5 gives 4 and -3.5 gives -3. The clamp has to
  // come before the cast, because casting a double outside the int range is undefined and a fitted
  // centre may lie very far away.
  const auto round = [](double v) {
    const double t = std::floor(v + 0.5);
    return int(std::clamp(t, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
  };
  return {round(p.x() - c.x()), round(p.y() - c.y())};
}

}  // namespace

// ---- Handles.

namespace {

// Fills the handles in order; the handle number used elsewhere is the index here plus one.
// GetHandlePos, GetHandleCursor and MoveHandle all depend on this order, so change them together.
// Six points and two centres are the most a subtype can give, which just fills the eight slots.
// The list is built anew on each call, so numbers can shift while points are entered or dragged.
int HandleList(const Circle& o, std::array<HandleRef, 8>& out) {
  const int n = o.EnteredCount();
  int k = 0;
  const auto point = [&](int i) { out[size_t(k++)] = {Role::kPoint, i}; };
  switch (o.subtype) {
    case Circle::kCentrePoint:
      out[size_t(k++)] = {Role::kCentre, 0};
      point(1);
      break;
    case Circle::kDiameter:
      point(0), point(1);
      out[size_t(k++)] = {Role::kCentre, -1};
      break;
    case Circle::kThreePoint:
      for (int i = 0; i < n; ++i) point(i);
      // Three collinear points have no circle, and then there is no centre handle either.
      if (o.GetCircle()) out[size_t(k++)] = {Role::kCentre, -1};
      break;
    case Circle::kArc:
      for (int i = 0; i < n; ++i) point(i);
      break;
    case Circle::kAnnulus:
      if (n > 0) out[size_t(k++)] = {Role::kCentre, 0};
      for (int i = 1; i < n; ++i) point(i);
      break;
    case Circle::kTwoCircles:
      for (int i = 0; i < std::min(n, 4); ++i) {
        // Entries 0..3 map to points 0, 1, 3 and 4, so handles 1 and 3 are the centres and handles
        // 2 and 4 the points on the circles.
        const int p = o.PointOfEntry(i);
        out[size_t(k++)] = {p == 0 ? Role::kFirstCentre : p == 3 ? Role::kSecondCentre : Role::kPoint, p};
      }
      break;
    case Circle::kTwoCircles3:
    case Circle::kHollowness:
      // With six points and both circles fitted, handles 1-3 are points, 4 the first centre, 5-7
      // points and 8 the second centre. When the first circle has no fit, its centre drops out and
      // the later handles move down by one.
      for (int i = 0; i < std::min(n, 3); ++i) point(i);
      if (o.GetFirstCircle()) out[size_t(k++)] = {Role::kFirstCentre, -1};
      for (int i = 3; i < n; ++i) point(i);
      if (o.GetSecondCircle()) out[size_t(k++)] = {Role::kSecondCentre, -1};
      break;
    case Circle::kAnnulus3:
      // The entered points, then the fitted centre.
      for (int i = 0; i < n; ++i) point(i);
      if (n > 2 && o.GetAnnulusCenter()) out[size_t(k++)] = {Role::kCentre, -1};
      break;
    default: break;
  }
  return k;
}

// Where a centre handle sits.
std::optional<QPointF> CentreOf(const Circle& o, const HandleRef& h) {
  // A centre that is itself an entered point needs no fit. Only derived centres (-1) go on to the
  // branches below, and those may have no value.
  if (h.point >= 0) return QPointF(o.P(h.point));
  if (h.role == Role::kFirstCentre) {
    if (const std::optional<Disc> c = o.GetFirstCircle()) return c->centre;
  } else if (h.role == Role::kSecondCentre) {
    if (const std::optional<Disc> c = o.GetSecondCircle()) return c->centre;
  } else if (o.subtype == Circle::kAnnulus3) {
    return o.GetAnnulusCenter();
  } else if (const std::optional<Disc> c = o.GetCircle()) {
    return c->centre;
  }
  return std::nullopt;
}

}  // namespace

int Circle::GetHandleCount() const {
  std::array<HandleRef, 8> list;
  return HandleList(*this, list);
}

bool Circle::GetHandlePos(double out[2], int handle) const {
  // The output is set to (-1, -1) first, so a caller that ignores a false result still reads
  // defined values.
  out[0] = out[1] = -1;
  std::array<HandleRef, 8> list;
  const int n = HandleList(*this, list);
  if (handle < 1 || handle > n) return false;
  const HandleRef& h = list[size_t(handle - 1)];
  const std::optional<QPointF> at = h.role == Role::kPoint ? QPointF(P(h.point)) : CentreOf(*this, h);
  if (!at) return false;
  out[0] = at->x();
  out[1] = at->y();
  return true;
}

// Uses fixed handle numbers for most subtypes instead of the list's roles, so these numbers must
// be kept in step with HandleList.
Qt::CursorShape Circle::GetHandleCursor(int handle) const {
  if (!IsKnownSubtype()) return Qt::ArrowCursor;
  bool centre = false;
  switch (subtype) {
    case kCentrePoint:
    case kAnnulus: centre = handle == 1; break;
    case kDiameter: centre = handle >= 3; break;
    case kThreePoint:
    case kArc: centre = handle >= 4; break;
    case kTwoCircles: centre = handle == 1 || handle == 3; break;
    case kTwoCircles3:
    case kHollowness: {
      const bool first = GetFirstCircle().has_value();
      // The second centre is handle 8 when both circles are fitted, but handle 7 when the first
      // has no fit: six points come before it then.
      centre = handle == 8 || (handle == 4 && first) || (handle == 7 && !first && GetSecondCircle());
      break;
    }
    default: {
      std::array<HandleRef, 8> list;
      const int n = HandleList(*this, list);
      centre = handle >= 1 && handle <= n && list[size_t(handle - 1)].role != Role::kPoint;
      break;
    }
  }
  return centre ? kCentreHandleCursor : Qt::SizeAllCursor;
}

// A point handle goes straight to the pointer, limited to the picture. A centre handle becomes an
// offset from the present centre, so the points keep their distances and the radius does not
// change.
void Circle::MoveHandle(int handle, QPoint p, uint32_t keyFlags) {
  std::array<HandleRef, 8> list;
  const int n = HandleList(*this, list);
  if (handle < 1 || handle > n) return;
  const HandleRef& h = list[size_t(handle - 1)];
  if (h.role != Role::kPoint) {
    const std::optional<QPointF> centre = CentreOf(*this, h);
    if (!centre) return;
    // The centre may lie on fractions while points are whole pixels, so the offset is rounded: a
    // centre at 10.5 dragged to 14 gives 4 and ends at 14.5.
    const QPoint offset = RoundedOffset(p, *centre);
    if (h.role == Role::kCentre) Move(offset, keyFlags);
    else MoveCircleOf(h.role == Role::kFirstCentre ? 0 : 1, offset, keyFlags);
    return;
  }
  const QPoint clamped = ClampToImage(*this, p);
  // Returns before Changed, so a drag that is held at the picture's edge does not report changes
  // over and over.
  if (P(h.point) == clamped) return;
  P(h.point) = clamped;
  Changed(keyFlags);
}

// ---- Hit tests.

namespace {

bool OnCircle(const Disc& c, QPoint p, bool filled, double tol) {
  const double d = DistanceTo(p, c.centre);
  // A filled disc is hit exactly up to its radius; the tolerance applies to outlines only.
  if (filled) return d * d <= c.radius * c.radius;
  return std::fabs(d - c.radius) < tol;
}

}  // namespace

namespace {

// 4 device-independent pixels in image pixels, or half the pen when wider.
double CircleTolerance(const Circle& o) {
  // Without a container, or with a zero in the mapping, the zoom counts as 1. At 96 dpi and a zoom
  // of 2 the tolerance is 4 / 2 = 2 image pixels, so the reach on screen stays the same at every
  // zoom. The pen width is halved as an integer: a pen of 5 gives 2.
  const CLayerContainer* c = o.Container();
  const ViewMapping m = c != nullptr ? c->Mapping() : ViewMapping{};
  const double zoom = m.denominator != 0 && m.numerator != 0 ? double(m.numerator) / m.denominator : 1.0;
  return std::max(MulDiv(4, ScreenDpiX, 96) / zoom, double(o.logpen.lopnWidthX / 2));
}

// The segments between `count` (at most 3) consecutive points from P(from).
bool HitPolyline(const Circle& o, int from, int count, QPoint p) {
  // Callers may pass n - 3, which is negative while the first triple is still being entered; the
  // clamp turns that into no segments. Three points give two segments.
  count = std::clamp(count, 0, 3);
  for (int i = from; i + 1 < from + count; ++i) {
    const int seg[4] = {o.P(i).x(), o.P(i).y(), o.P(i + 1).x(), o.P(i + 1).y()};
    if (o.HitTestSegment(seg, p)) return true;
  }
  return false;
}

}  // namespace

bool Circle::HitTest(QPoint p) const {
  const CLayerContainer* c = Container();
  // Nothing outside the picture is hit, even where a circle reaches beyond it.
  if (c == nullptr || !Contains(c->imageRect, p)) return false;
  const double tol = CircleTolerance(*this);
  const bool filled = bBrush != 0;
  const int n = EnteredCount();
  const auto polyline = [&](int from, int count) { return HitPolyline(*this, from, count, p); };
  // With both radii a filled ring is hit between them, whichever is larger, and an unfilled one on
  // either outline. With only the first radius there is no ring to fill, so just that outline
  // counts, whatever the brush.
  const auto ring = [&](QPointF centre, const std::optional<double>& r1, const std::optional<double>& r2) {
    const double d = DistanceTo(p, centre);
    if (r2) {
      const double a = r1.value_or(0);
      if (filled) return std::min(a, *r2) <= d && d <= std::max(a, *r2);
      return std::fabs(d - *r2) < tol || std::fabs(d - a) < tol;
    }
    return std::fabs(d - r1.value_or(0)) < tol;
  };
  switch (subtype) {
    case kCentrePoint:
    case kDiameter:
    case kThreePoint: {
      // The fallback below serves three points that are incomplete or collinear: the lines between
      // the entered points are hit instead of a circle.
      if (const std::optional<Disc> circle = GetCircle()) return OnCircle(*circle, p, filled, tol);
      std::array<QPoint, 6> pts{};
      const int k = EnteredPoints(pts);
      for (int i = 0; i + 1 < k; ++i) {
        const int seg[4] = {pts[size_t(i)].x(), pts[size_t(i)].y(), pts[size_t(i + 1)].x(), pts[size_t(i + 1)].y()};
        if (HitTestSegment(seg, p)) return true;
      }
      return false;
    }
    case kArc: {
      const std::optional<Disc> circle = GetCircle();
      if (!circle) return polyline(0, n);
      // The distance test comes first; the angle then only has to tell the arc from the rest of
      // its circle.
      if (std::fabs(DistanceTo(p, circle->centre) - circle->radius) >= tol) return false;
      const ArcSpan arc = ArcThrough(P(0), P(1), P(2), *circle);
      const double w = std::atan2(p.y() - circle->centre.y(), p.x() - circle->centre.x());
      // Angles from atan2 lie in -pi..pi. An arc whose start is the larger angle runs across the
      // jump at pi: from pi/2 to -pi/2 it takes in angles from pi/2 up and from -pi/2 down.
      if (arc.startAngle < arc.endAngle) return arc.startAngle <= w && w <= arc.endAngle;
      return w >= arc.startAngle || w <= arc.endAngle;
    }
    case kAnnulus: return ring(QPointF(P(0)), GetAnnulusRadius1(), GetAnnulusRadius2());
    case kAnnulus3: {
      if (const std::optional<AnnulusShape> a = GetAnnulus()) return ring(a->centre, a->r1, a->r2);
      if (const std::optional<AnnulusShape> a = AnnulusForDrawing()) return ring(a->centre, a->r1, std::nullopt);
      return false;
    }
    case kTwoCircles: {
      const std::optional<Disc> first = GetFirstCircle(), second = GetSecondCircle();
      if (first && OnCircle(*first, p, filled, tol)) return true;
      if (second && OnCircle(*second, p, filled, tol)) return true;
      if (first && second) {
        // The line between the two centres also belongs to the object, but only once both circles
        // exist.
        const int seg[4] = {P(0).x(), P(0).y(), P(3).x(), P(3).y()};
        return HitTestSegment(seg, p);
      }
      return false;
    }
    case kTwoCircles3:
    case kHollowness: {
      const std::optional<Disc> first = GetFirstCircle(), second = GetSecondCircle();
      // Each half is tested on its own: its circle if there is a fit, otherwise the lines between
      // its points.
      if (first ? OnCircle(*first, p, filled, tol) : polyline(0, std::min(n, 3))) return true;
      if (second ? OnCircle(*second, p, filled, tol) : polyline(3, n - 3)) return true;
      if (first && second) {
        // Also the hollowness's centre line, which is not drawn.
        const double seg[4] = {first->centre.x(), first->centre.y(), second->centre.x(), second->centre.y()};
        return HitTestSegmentD(seg, p);
      }
      return false;
    }
    default: return false;
  }
}

// Returns 0 for the first circle, 1 for the second and -1 for neither, the numbers MovePart takes.
// The first wins where both are hit. The line between the centres belongs to neither part, so a
// point that HitTest accepts may still give -1 here.
int Circle::HitTestPart(QPoint p) const {
  if (subtype != kTwoCircles && subtype != kTwoCircles3 && subtype != kHollowness) return -1;
  const double tol = CircleTolerance(*this);
  const bool filled = bBrush != 0;
  const int n = EnteredCount();
  const auto polyline = [&](int from, int count) { return HitPolyline(*this, from, count, p); };
  if (const std::optional<Disc> first = GetFirstCircle()) {
    if (OnCircle(*first, p, filled, tol)) return 0;
  } else if (subtype != kTwoCircles && polyline(0, std::min(n, 3))) {
    return 0;
  }
  const std::optional<Disc> second = GetSecondCircle();
  if (!second) return subtype != kTwoCircles && polyline(3, n - 3) ? 1 : -1;
  return OnCircle(*second, p, filled, tol) ? 1 : -1;
}

// Tests the defining points, not the outline, so a circle can bulge out of r and still count as
// inside. Unlike Contains, this expects left <= right and top <= bottom.
bool Circle::IsInsideRect(const RectI& r) const {
  const auto in = [&](int i) {
    const QPoint& p = P(i);
    return p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
  };
  const auto all = [&](std::initializer_list<int> points) {
    return std::all_of(points.begin(), points.end(), in);
  };
  const int n = EnteredCount();
  switch (subtype) {
    case kCentrePoint:
    case kDiameter: return all({0, 1});
    case kThreePoint:
    case kArc:
    case kAnnulus:
      for (int i = 0; i < n; ++i) {
        if (!in(i)) return false;
      }
      return true;
    case kTwoCircles:
      if (n < 2) return true;
      // The second circle's points count only when that circle is complete.
      return all({0, 1}) && (n < 4 || all({3, 4}));
    case kTwoCircles3:
    case kHollowness:
      if (n < 3) return true;
      return all({0, 1, 2}) && (n < 6 || all({3, 4, 5}));
    case kAnnulus3:
      for (int i = 0; i < std::min(n, 3); ++i) {
        if (!in(i)) return false;
      }
      return n < 4 || in(3);
    default: return false;
  }
}

// ---- Moves.

namespace {

// Limits the offset so that every point stays in `image`; unchanged when a point
// already lies outside. True when something is left to move.
bool LimitToImage(QPoint& offset, std::span<const QPoint> points, const RectI& image) {
  // An object already partly outside is not limited, since the bounds below could then force a
  // move the user did not ask for.
  for (const QPoint& p : points) {
    if (!Contains(image, p)) return true;
  }
  // 64-bit bounds keep the differences of two ints from overflowing.
  const int64_t l = std::min(image.left, image.right), t = std::min(image.top, image.bottom);
  const int64_t r = std::max(image.left, image.right), b = std::max(image.top, image.bottom);
  int64_t loX = std::numeric_limits<int64_t>::min(), hiX = std::numeric_limits<int64_t>::max();
  int64_t loY = loX, hiY = hiX;
  for (const QPoint& p : points) {
    // The bounds are the room left for the tightest point. In a picture from 0 to 99, points at x
    // = 10 and 90 allow -10..9, so an offset of 20 becomes 9. As all points are inside, zero is
    // within the bounds and the limit cannot reverse a move.
    loX = std::max(loX, l - p.x()), hiX = std::min(hiX, r - p.x());
    loY = std::max(loY, t - p.y()), hiY = std::min(hiY, b - p.y());
  }
  const auto limit = [](int v, int64_t lo, int64_t hi) {
    if (v < lo) return int(lo);
    if (v > hi) return int(hi);
    return v;
  };
  offset = QPoint(limit(offset.x(), loX, hiX), limit(offset.y(), loY, hiY));
  return !offset.isNull();
}

}  // namespace

bool Circle::ClampOffset(QPoint& offset) const {
  if (!IsKnownSubtype()) return false;
  const CLayerContainer* c = Container();
  if (c == nullptr) return !offset.isNull();
  std::array<QPoint, 6> pts{};
  const int n = EnteredPoints(pts);
  return LimitToImage(offset, std::span<const QPoint>(pts.data(), size_t(n)), c->imageRect);
}

// Only the moving points limit the offset, but a point of either circle outside the picture lifts
// the limit altogether.
bool Circle::ClampPartOffset(QPoint& offset, std::span<const QPoint> points) const {
  const CLayerContainer* c = Container();
  if (c == nullptr) return !offset.isNull();
  std::array<QPoint, 6> all{};
  const int n = EnteredPoints(all);
  for (int i = 0; i < n; ++i) {
    if (!Contains(c->imageRect, all[size_t(i)])) return !offset.isNull();
  }
  return LimitToImage(offset, points, c->imageRect);
}

void Circle::Move(QPoint offset, uint32_t keyFlags) {
  // ClampOffset may shorten offset, and the shifts below use the shortened value.
  if (offset.isNull() || !ClampOffset(offset)) return;
  const int n = EnteredCount();
  const auto shift = [&](int i) { P(i) = Plus(P(i), offset); };
  switch (subtype) {
    case kCentrePoint:
    case kDiameter: shift(0), shift(1); break;
    // P(2) is left out, as this subtype has no entry there.
    case kTwoCircles: shift(0), shift(1), shift(3), shift(4); break;
    case kTwoCircles3:
    case kHollowness:
      for (int i = 0; i < 6; ++i) shift(i);
      break;
    case kAnnulus3:
      for (int i = 0; i < std::min(n, 3); ++i) shift(i);
      if (n > 3) shift(3);
      break;
    default:
      for (int i = 0; i < n; ++i) shift(i);
      break;
  }
  Changed(keyFlags);
}

void Circle::MoveCircleOf(int which, QPoint offset, uint32_t keyFlags) {
  // The limit comes from the points of both circles, although only one moves; MovePart limits by
  // the moving circle alone.
  if (offset.isNull() || !ClampOffset(offset)) return;
  const int from = which == 0 ? 0 : 3;
  const int count = subtype == kTwoCircles ? 2 : 3;
  for (int i = from; i < from + count; ++i) P(i) = Plus(P(i), offset);
  Changed(keyFlags);
}

void Circle::MovePart(QPoint offset, int part, uint32_t keyFlags) {
  if (subtype != kTwoCircles && subtype != kTwoCircles3 && subtype != kHollowness) return;
  const int n = EnteredCount();
  const int perCircle = subtype == kTwoCircles ? 2 : 3;
  int from = 0, count = 0;
  // While points are still being entered a part may hold fewer than its full number, and only
  // those are moved. Six-point subtypes with n = 4 have one point in part 1.
  if (part == 0) from = 0, count = std::min(n, perCircle);
  else if (part == 1) from = 3, count = std::clamp(n - perCircle, 0, perCircle);
  else return;
  if (offset.isNull() || count <= 0) return;
  std::array<QPoint, 3> pts{};
  for (int i = 0; i < count; ++i) pts[size_t(i)] = P(from + i);
  if (!ClampPartOffset(offset, std::span<const QPoint>(pts.data(), size_t(count)))) return;
  for (int i = from; i < from + count; ++i) P(i) = Plus(P(i), offset);
  Changed(keyFlags);
}

}  // namespace kestrix
