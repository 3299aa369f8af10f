// The polygon family on screen: creation point by point with the Shift and Ctrl
// constraints, handles, hit tests and moves, drawing, property rows and labels.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "colorref.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "poly_object.h"
#include "rect_object.h"
#include "screen_dpi.h"
#include "shape_geometry.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

bool Shift(uint32_t f) { return (f & kKeyShift) != 0; }
bool Ctrl(uint32_t f) { return (f & kKeyControl) != 0; }

// The least distance in image pixels between neighbouring freehand points. The setting counts only
// from 3 to 10; 0 or 12 gives 4.
int FreehandSpacing(const MeasurementState& s) {
  const uint32_t v = s.defaults[TypeKey::POLY].Random_Connection;
  return v >= 3 && v <= 10 ? int(v) : 4;
}

// Edges count as inside, and the corners may come in either order.
bool Inside(QPoint p, const RectI& r) {
  return p.x() >= std::min(r.left, r.right) && p.x() <= std::max(r.left, r.right) &&
         p.y() >= std::min(r.top, r.bottom) && p.y() <= std::max(r.top, r.bottom);
}

}  // namespace

// ---- Points and bounds.

void Poly::GrowPoints(int outline) {
  // Adds a fixed step only when the outline is full: a kind 16 curve holding 64 points in 64
  // places gets room for 128, other shapes get 16 more. A reallocation moves the points, so
  // pointers and iterators into the outline do not survive it.
  std::vector<QPoint>& v = outline == 0 ? points : points2;
  if (v.size() == v.capacity()) v.reserve(v.capacity() + (kind == 16 ? 64 : 16));
}

// Recomputes the extent from both outlines and returns true only when it differs. In that case it
// has also asked for a redraw if the layer is visible, so AddPoint calls Invalidate itself only
// after false. With an empty first outline the old bounds stay.
bool Poly::UpdateBounds() {
  if (points.empty()) return false;
  RectI r{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
  for (const std::vector<QPoint>* outline : {&points, &points2}) {
    for (const QPoint& p : *outline) {
      r.left = std::min(r.left, p.x());
      r.top = std::min(r.top, p.y());
      r.right = std::max(r.right, p.x());
      r.bottom = std::max(r.bottom, p.y());
    }
  }
  if (r.left == bounds.left && r.top == bounds.top && r.right == bounds.right && r.bottom == bounds.bottom) {
    return false;
  }
  // Stored before the redraw request and the callback, so that whatever they run sees the new
  // extent.
  bounds = r;
  if (CLayerContainer* c = Container(); c != nullptr && layer->bVisible != 0) {
    InvalidateView();
    if (c->changeCallback) c->changeCallback(c->view);
  }
  return true;
}

namespace {

// Extends `bounds` by a point outside them; a point inside asks for a recomputation.
bool ExtendsBounds(RectI& bounds, QPoint p) {
  // Growing the box is enough for a point outside it. A point inside may have been the one that
  // held an edge: in bounds from 0 to 10, moving the point at 10 to 6 can shrink the box, so false
  // sends the caller to UpdateBounds.
  if (Inside(p, bounds)) return false;
  bounds = {std::min(bounds.left, p.x()), std::min(bounds.top, p.y()), std::max(bounds.right, p.x()),
            std::max(bounds.bottom, p.y())};
  return true;
}

}  // namespace

// ---- Creation.

bool Poly::AddPoint(QPoint p, uint32_t keyFlags) {
  // While a shape is built, the last stored point follows the mouse through TrackPoint, and a
  // click appends the next one. The new point passes through the key constraint, the storage rule
  // of its kind, and then bounds, fit and notification, in that order.
  const int outline = HasTwoOutlines() && secondOutline ? 1 : 0;
  GrowPoints(outline);
  std::vector<QPoint>& v = CurrentOutline();
  const size_t n = v.size();
  QPoint q = p;
  // These are the constraints TrackPoint applies, measured from the points before the last one, so
  // a click at the tracked position with the same key puts the new point on top of it. Shift is
  // tested first and wins when both keys are down.
  if (kind == 6 || kind == 17) {
    if (n == 2 && Shift(keyFlags)) q.setX(v[0].x());
    else if (n > 2 && Shift(keyFlags)) q = SnapPerpendicular(v[n - 3], v[n - 2], p);
    else if (n == 2 && Ctrl(keyFlags)) q.setY(v[0].y());
    else if (n > 2 && Ctrl(keyFlags)) q = SnapCollinear(v[n - 3], v[n - 2], p);
  } else if ((kind == 22 || kind == 29) && n == 2 && Shift(keyFlags)) {
    q.setX(v[0].x());
  } else if (kind == 19) {
    if (n == 2) {
      if (Shift(keyFlags)) q.setX(v[0].x());
      else if (Ctrl(keyFlags)) q.setY(v[0].y());
      // The second point fixes the direction of the whole line, so its constrained position is
      // written back before the line is used below.
      v[1] = q;
    } else if (n > 2) {
      q = SnapCollinear(v[0], v[1], p);
      v[n - 1] = q;
    }
  }
  if (kind == 19 && n > 1) {
    // Every further point lies on the line of the first two.
    const QPoint a = v[0], b = v[1];
    // Horizontal and vertical lines copy the shared coordinate exactly; others go through
    // SnapCollinear. If the first two points coincide, the first case applies and the line counts
    // as horizontal.
    const QPoint on = a.y() == b.y() ? QPoint(q.x(), a.y()) : a.x() == b.x() ? QPoint(a.x(), q.y()) : SnapCollinear(a, b, q);
    v.push_back(on);
    // This branch ends before the bounds and notification steps; TrackPoint performs them the next
    // time it accepts a position.
    return false;
  }
  if (IsFreehand()) {
    // A click (final point) is always taken, into the outline being drawn: the
    // second freehand outline's clicks must not grow the first.
    std::vector<QPoint>& target = kind == 30 && secondOutline ? points2 : points;
    // Drops mouse positions too close to the last kept point: with a spacing of 4, a step of 3
    // pixels is skipped and one of 4 is kept. The first point of an outline has nothing to compare
    // with and is taken.
    if ((keyFlags & kKeyFinal) == 0 && !target.empty() &&
        PointDistance(target.back(), q) < FreehandSpacing(Settings())) {
      return false;
    }
    target.push_back(q);
  } else {
    v.push_back(q);
  }
  if (!UpdateBounds()) Invalidate();
  // Has no effect until kind 5 has enough points. It runs before OnGeometryChanged so that the new
  // values are ready when the change is announced.
  Fit();
  if (CLayerContainer* c = Container(); c != nullptr && c->changeCallback) c->changeCallback(c->view);
  OnGeometryChanged(false, true);
  return true;
}

void Poly::TrackPoint(QPoint p, uint32_t keyFlags) {
  std::vector<QPoint>& v = CurrentOutline();
  if (v.empty()) return;
  // A final position is processed even when unchanged, so that the end of the drag is still
  // announced.
  if (v.back() == p && (keyFlags & kKeyFinal) == 0) return;
  const size_t n = v.size();
  QPoint q = p;
  if (kind == 19) {
    // While there are two points, the second is free or locked to the vertical (Shift) or
    // horizontal (Ctrl) through the first. Later points can only slide along the line of the first
    // two.
    if (n == 2) q = Shift(keyFlags) ? QPoint(v[0].x(), p.y()) : Ctrl(keyFlags) ? QPoint(p.x(), v[0].y()) : p;
    else if (n > 2) q = SnapCollinear(v[0], v[1], p);
  } else if (kind == 6 || kind == 17) {
    if (n == 2 && Shift(keyFlags)) q = QPoint(v[0].x(), p.y());
    else if (n >= 3 && Shift(keyFlags)) q = SnapPerpendicular(v[n - 3], v[n - 2], p);
    else if (n == 2 && Ctrl(keyFlags)) q = QPoint(p.x(), v[0].y());
    else if (n > 2 && Ctrl(keyFlags)) q = SnapCollinear(v[n - 3], v[n - 2], p);
  } else if (kind == 3 || (kind == 5 && (options & kThreePoint) != 0)) {
    // Keeps the third point square to the side from point 0 to point 1; GetArea and GetLength
    // treat the rectangle's two stored sides as perpendicular.
    if (n > 2) q = SnapPerpendicular(v[0], v[1], p);
  } else if ((kind == 22 || kind == 29) && n > 2 && Ctrl(keyFlags)) {
    q = SnapCollinear(v[n - 3], v[n - 2], p);
  }
  // The point must be in place before the bounds and the fit are derived from it, and both must be
  // done before the change is announced.
  v.back() = q;
  if (!ExtendsBounds(bounds, q)) UpdateBounds();
  Fit();
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

bool Poly::DropLastPoint() {
  // Three points must remain after the drop. With fewer than four the second outline is emptied,
  // but secondOutline stays set, so the next click starts that outline again and the first one is
  // kept.
  if (HasTwoOutlines() && secondOutline) {
    if (points2.size() < 4) {
      points2.clear();
      UpdateBounds();
      Invalidate();
      OnGeometryChanged(false, true);
      return false;
    }
    points2.pop_back();
  } else if (kind == 5) {
    // The three-point ellipse keeps its points, and the call succeeds without touching it.
    if ((options & kThreePoint) != 0) return true;
    if (points.size() < 3) return false;
    // No fit follows the removal, and Fit itself leaves the flag alone below five points, so the
    // ellipse through the removed point would otherwise stay valid.
    fitValid = false;
    points.pop_back();
  } else if (kind == 3) {
    if (points.size() < 3) return false;
    points.pop_back();
  } else {
    if (points.size() < 4) return false;
    points.pop_back();
    // Ends the first outline: from here CurrentOutline returns points2, and further clicks build
    // the second.
    if (HasTwoOutlines()) secondOutline = true;
  }
  UpdateBounds();
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

void Poly::RemovePointAt(int i, int outline) {
  std::vector<QPoint>& v = outline == 0 ? points : points2;
  // An outline of three points is left as it is, so this method does not take one below three.
  if (i < 0 || size_t(i) >= v.size() || v.size() <= 3) return;
  v.erase(v.begin() + i);
  UpdateBounds();
  Invalidate();
  OnGeometryChanged(false, true);
}

// ---- Handles and moves.

namespace {

// Handles count from 1 through the first outline and on into the second: with four points in `a`,
// handle 4 is a[3] and handle 5 is b[0]. Zero or a number past the end gives null.
QPoint* HandlePoint(std::vector<QPoint>& a, std::vector<QPoint>& b, bool two, int k) {
  if (k >= 1 && size_t(k) <= a.size()) return &a[size_t(k) - 1];
  if (two && k > int(a.size()) && size_t(k - int(a.size())) <= b.size()) return &b[size_t(k) - a.size() - 1];
  return nullptr;
}

}  // namespace

bool Poly::GetHandlePos(double out[2], int handle) const {
  auto& self = const_cast<Poly&>(*this);  // the lookup only reads
  const QPoint* p = HandlePoint(self.points, self.points2, HasTwoOutlines(), handle);
  if (p == nullptr) return false;
  out[0] = p->x();
  out[1] = p->y();
  return true;
}

void Poly::MoveHandle(int handle, QPoint image, uint32_t keyFlags) {
  // Clamped before the comparison, so dragging past the border while already on it changes nothing
  // and sends no notification.
  const QPoint p = ClampToImage(*this, image);
  QPoint* target = HandlePoint(points, points2, HasTwoOutlines(), handle);
  if (target == nullptr || *target == p) return;
  const size_t n = points.size();
  if (kind == 19 && n >= 3) {
    // r and c are two points of the line other than the one being moved: the second and last for
    // handle 1, the last and first for handle 2, the second and first for the rest. They give the
    // line's direction without the moved point.
    const QPoint r = handle == 1 ? points[1] : handle == 2 ? points[n - 1] : points[1];
    const QPoint c = handle == 1 ? points[n - 1] : handle == 2 ? points[0] : points[0];
    // On a sloped line only the mouse's x is followed: with c = (0, 0), r = (10, 5) and x = 4, y
    // becomes 2. The vertical case has to be taken out first, because the slope would divide by
    // zero.
    if (r.y() == c.y()) *target = QPoint(p.x(), c.y());
    else if (r.x() == c.x()) *target = QPoint(c.x(), p.y());
    else {
      *target = QPoint(p.x(), RoundHalfUp((double(r.y()) - c.y()) / (double(r.x()) - c.x()) * (double(p.x()) - c.x()) +
                                          c.y()));
    }
  } else {
    *target = p;
    if ((kind == 3 && n >= 3) || (kind == 5 && (options & kThreePoint) != 0 && n > 2)) {
      // Moving a corner can break the right angle, so the third point is projected again after the
      // move, even when it is the one dragged.
      points[2] = SnapPerpendicular(points[0], points[1], points[2]);
    }
  }
  if (kind == 5) {
    Fit();
  } else if (!ExtendsBounds(bounds, *target)) {
    UpdateBounds();
  }
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

bool Poly::ClampOffset(QPoint& offset) const {
  const CLayerContainer* c = Container();
  // The result tells whether there is still something to move; without a container nothing limits
  // the offset.
  if (c == nullptr) return !offset.isNull();
  const RectI& r = c->imageRect;
  const int64_t left = std::min(r.left, r.right), right = std::max(r.left, r.right);
  const int64_t top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
  // Narrows the allowed shift point by point in 64 bits. In an image from 0 to 639, points at x =
  // 600 and 630 allow -600 to 9, so an offset of 20 becomes 9. Since each point passed the Inside
  // test, the range includes 0 and its lower end cannot exceed the upper, as std::clamp requires.
  int64_t loX = INT64_MIN, hiX = INT64_MAX, loY = INT64_MIN, hiY = INT64_MAX;
  for (const std::vector<QPoint>* outline : {&points, &points2}) {
    for (const QPoint& p : *outline) {
      // A shape partly outside (an older crop, a record) moves as it is.
      if (!Inside(p, r)) return true;
      loX = std::max(loX, left - p.x());
      hiX = std::min(hiX, right - p.x());
      loY = std::max(loY, top - p.y());
      hiY = std::min(hiY, bottom - p.y());
    }
  }
  if (points.empty() && points2.empty()) return !offset.isNull();
  offset = QPoint(int(std::clamp<int64_t>(offset.x(), loX, hiX)), int(std::clamp<int64_t>(offset.y(), loY, hiY)));
  return !offset.isNull();
}

void Poly::Move(QPoint offset, uint32_t keyFlags) {
  if (offset.isNull() || !ClampOffset(offset)) return;
  for (std::vector<QPoint>* outline : {&points, &points2}) {
    for (QPoint& p : *outline) p = QPoint(PlusOffset(p.x(), offset.x()), PlusOffset(p.y(), offset.y()));
  }
  // Shifted along with the points instead of being recomputed, as the extent keeps its size.
  bounds = {PlusOffset(bounds.left, offset.x()), PlusOffset(bounds.top, offset.y()),
            PlusOffset(bounds.right, offset.x()), PlusOffset(bounds.bottom, offset.y())};
  // A fitted ellipse holds absolute positions, so it is fitted again from the moved points.
  Fit();
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

void Poly::MovePart(QPoint offset, int part, uint32_t keyFlags) {
  // `offset` is a copy that ClampOffset may shorten, and both outlines count for its limit. Parts
  // are numbered as HitTestPart returns them; its -1 is refused here.
  if (offset.isNull() || !ClampOffset(offset) || (part != 0 && part != 1)) return;
  for (QPoint& p : part == 0 ? points : points2) p = QPoint(PlusOffset(p.x(), offset.x()), PlusOffset(p.y(), offset.y()));
  // Moving one outline against the other changes the common extent, so the bounds cannot simply be
  // shifted as in Move.
  UpdateBounds();
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

// ---- Hit tests.

namespace {

// Runs the test on the segments in order and stops at the first success; `closed` adds the one
// from the last point back to the first.
template <typename Test>
bool AnySegment(const std::vector<QPoint>& v, bool closed, Test test) {
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    if (test(v[i], v[i + 1])) return true;
  }
  return closed && v.size() >= 2 && test(v.back(), v.front());
}

}  // namespace

int Poly::HitTestPart(QPoint p) const {
  if (!HasTwoOutlines() || points2.empty()) return -1;
  const auto on = [&](QPoint a, QPoint b) {
    const int seg[4] = {a.x(), a.y(), b.x(), b.y()};
    return HitTestSegment(seg, p);
  };
  // The second outline is asked first, so it wins where the two cross.
  if (AnySegment(points2, true, on)) return 1;
  if (AnySegment(points, true, on)) return 0;
  return -1;
}

bool Poly::HitTest(QPoint p) const {
  const double tol = HitToleranceInImage();
  const int hw = logpen.lopnWidthX / 2;
  const auto on = [&](QPoint a, QPoint b) {
    const int seg[4] = {a.x(), a.y(), b.x(), b.y()};
    return HitTestSegment(seg, p);
  };
  if (kind == 5) {
    if (fitValid) {
      // A cheap rejection by a square around the centre, before the focal distances are computed.
      if (std::fabs(p.x() - fitCenter.x()) > semiA + hw || std::fabs(p.y() - fitCenter.y()) > semiA + hw) return false;
      // On the ellipse the distances to the foci add up to 2 * semiA, and inside it the sum is
      // smaller. With semi-axes 5 and 3 and foci 4 from the centre, the end of the short axis
      // gives 5 + 5 = 10, while the centre gives 8, a hit only when filled or within the
      // tolerance.
      const double d = std::hypot(p.x() - focus1.x(), p.y() - focus1.y()) + std::hypot(p.x() - focus2.x(), p.y() - focus2.y());
      return bBrush != 0 ? 2 * semiA >= d : std::fabs(2 * semiA - d) <= tol;
    }
    // Before there is an ellipse only the placed points can be hit, each in a small square around
    // it.
    const int64_t reach = int64_t(tol + hw);
    return std::any_of(points.begin(), points.end(), [&](QPoint q) {
      return std::abs(int64_t(p.x()) - q.x()) <= reach && std::abs(int64_t(p.y()) - q.y()) <= reach;
    });
  }
  const size_t n = points.size();
  if (n > 2 && bBrush != 0) {
    if (kind == 3) {
      double a = 0;
      if (!GetAngle(&a)) return false;
      const double cs = std::cos(a), sn = std::sin(a);
      // Turns the coordinates by the angle of the first side, so the tilted rectangle becomes an
      // upright one that points 0 and 2, its opposite corners, bound on both axes. The comparisons
      // are strict: a position exactly on the edge is not a hit.
      const auto u = [&](QPoint q) { return q.x() * cs - q.y() * sn; };
      const auto v = [&](QPoint q) { return q.y() * cs + q.x() * sn; };
      const double pu = u(p), pv = v(p);
      return std::min(u(points[0]), u(points[2])) < pu && pu < std::max(u(points[0]), u(points[2])) &&
             std::min(v(points[0]), v(points[2])) < pv && pv < std::max(v(points[0]), v(points[2]));
    }
    return QPolygon(QList<QPoint>(points.begin(), points.end())).containsPoint(p, Qt::OddEvenFill);
  }
  if (n > 2) {
    // Kinds 16, 17, 19 and 26 are tested as open lines, and the points of a rectangle cover only
    // two of its four sides.
    const bool closed = kind == 6 || HasTwoOutlines();
    if (AnySegment(points, closed, on)) return true;
    if (kind == 3) {
      // The fourth corner is not stored: (0, 0), (10, 0), (10, 5) give (0, 5). It supplies the two
      // sides that the stored points leave out.
      const QPoint p3 = points[0] + points[2] - points[1];
      if (on(points[2], p3) || on(points[0], p3)) return true;
    }
    return HasTwoOutlines() && AnySegment(points2, true, on);
  }
  return n == 2 && on(points[0], points[1]);
}

bool Poly::IsInsideRect(const RectI& r) const {
  for (const std::vector<QPoint>* outline : {&points, &points2}) {
    for (const QPoint& p : *outline) {
      if (!Inside(p, r)) return false;
    }
  }
  // The derived fourth corner has to lie inside as well.
  if (kind == 3 && points.size() >= 3 && !Inside(points[0] + points[2] - points[1], r)) return false;
  return true;
}

// ---- Property rows.

bool Poly::ApplyPointEdit(int which, const CoordinateEntry& row) {
  // A polygon is edited as a whole list of the same length, a rectangle or ellipse one point at a
  // time through `which`. False means that nothing changed, as for an identical list or point, and
  // no notification follows.
  if (kind == 6) {
    if (row.kind != 1 || row.points.size() != points.size() || row.points == points) return false;
    points = row.points;
    UpdateBounds();
  } else if (kind == 3 || kind == 5) {
    if (which < 0 || size_t(which) >= points.size() || row.point == points[size_t(which)]) return false;
    points[size_t(which)] = row.point;
    if (kind == 3 && points.size() >= 3) points[2] = SnapPerpendicular(points[0], points[1], points[2]);
    Fit();
    UpdateBounds();
  } else {
    return false;
  }
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

bool Poly::ApplyPropertyEdit(const CPropertyRow& row) {
  // Rows common to all kinds come first, then those valid for certain kinds only. A row that does
  // not belong to this shape falls through to the style and fill handlers, whose answer is
  // returned.
  if (row.kind == 17) return ApplyLabelItemsEdit(row);
  if (row.kind == 38) return ApplyLabelColourEdit(row);
  if ((kind == 17 || kind == 19) && row.kind == 28) return ApplyLabelPosEdit(row);
  const auto flag = [&](uint32_t bit) { return ApplyOptionBitEdit(options, bit, row.value); };
  if ((kind == 3 || kind == 5) && row.kind == 36) return flag(kCross);
  if ((kind == 6 || kind == 16 || kind == 17) && row.kind == 31) return flag(kConnectionPoint);
  if (ApplyStyleEdit(row)) return true;
  // Two-outline shapes are drawn without a fill, so a fill row is refused for them.
  if (HasTwoOutlines()) return false;
  return ApplyFillEdit(row);
}

bool Poly::BuildProperties(CPropertySet& set, bool useCachedValues) {
  const MeasureTypeDefaults& d = Settings().defaults;
  // Chooses below between rows for the latest segment and angle, shown while the tool works, and
  // rows for the full lists afterwards.
  const bool creating = IsBeingCreated();
  const size_t n = points.size();
  if (set.mode & CPropertySet::kAppearance) {
    AddNameRow(set);
    AddLabelItemsRow(set);
    set.AddIntPairRow(38, int32_t(labelColor), int32_t(d.Label_Color));
    const auto connection = [&]() { set.AddIntRow(31, (options & kConnectionPoint) != 0 ? 1 : 0); };
    switch (kind) {
      case 6:
        AddStyleRows(set, d[TypeKey::POLY].penColor);
        AddFillRows(set, d[TypeKey::POLY].brushColor);
        connection();
        break;
      case 26: AddStyleRows(set, d[TypeKey::POLY2].penColor); break;
      case 3:
      case 5:
        AddStyleRows(set, d[TypeKey::ELLIPSE].penColor);
        AddFillRows(set, d[TypeKey::ELLIPSE].brushColor);
        set.AddIntRow(36, (options & kCross) != 0 ? 1 : 0);
        break;
      case 16:
        AddStyleRows(set, d[TypeKey::CURVE1].penColor);
        connection();
        break;
      case 17:
        set.AddIntRangeRow(28, labelpos, 0, 1);
        AddStyleRows(set, d[TypeKey::CURVE2].penColor);
        connection();
        break;
      case 22: AddStyleRows(set, d[TypeKey::POLYHOLLOWNESS].penColor); break;
      case 29:
      case 30: AddStyleRows(set, d[TypeKey::NCR].penColor); break;
      case 19:
        set.AddIntRangeRow(28, labelpos, 0, 1);
        AddStyleRows(set, d[TypeKey::LINEMULTI].penColor);
        break;
      default: break;
    }
  }
  if (set.mode & CPropertySet::kResults) {
    // Leaves out the kinds for which GetRegionStats has no branch, and rectangles and ellipses
    // that are not defined yet.
    if (kind == 6 || kind == 26 || (kind == 3 && n >= 3) || (kind == 5 && fitValid)) AddStatsRow(set);
    const QString perimeter = xlate_qstring("ids_perimeter");
    switch (kind) {
      case 6:
        set.AddNameValueRow(xlate_qstring("ids_edges"), QString::number(unsigned(GetSegmentCount())), 24);
        AddLengthRow(set, perimeter);
        AddAreaRow(set);
        AddMeanSegmentLengthRow(set, xlate_qstring("ids_avgedge"));
        AddLengthDeviationRow(set);
        if (creating) {
          AddLastSegmentLengthRow(set, xlate_qstring("ids_edgelen"));
          AddMeanAngleRow(set);
          AddAngleDeviationRow(set);
          AddAngleRows(set);
        } else {
          set.AddObjectRow(this, xlate_qstring("ids_edgelen"), 15);
          AddMeanAngleRow(set);
          AddAngleDeviationRow(set);
          AddAngleListRow(set);
        }
        break;
      case 26:
        AddLengthRow(set, perimeter);
        AddAreaRow(set);
        break;
      case 5:
        AddCenterRow(set, xlate_qstring("ids_sheet2"));
        if (fitValid) {
          // semiA and semiB are half axes in pixels; the row shows the full axes in calibrated
          // units.
          set.AddNameValueRow(xlate_qstring("ids_axes"), FormatNumbers(ValueForm::kPair, 2 * semiA / PixelsPerUnit(),
                                                                       2 * semiB / PixelsPerUnit()),
                              8);
          AddLengthRow(set, perimeter);
          AddAreaRow(set);
          AddEccentricityRow(set);
          AddAngleRows(set);
        }
        break;
      case 3:
        AddCenterRow(set, xlate_qstring("ids_sheet2"));
        if (n > 2) {
          AddLengthRow(set, perimeter);
          AddAreaRow(set);
          AddAngleRows(set);
        }
        break;
      case 22:
        AddAreaRow(set);
        AddHollownessRow(set);
        break;
      case 29:
      case 30: {
        AddAreaRow(set);
        QString ncr;
        // The row appears either way; a ratio that cannot be formed shows the ids_na text.
        set.AddNameValueRow(xlate_qstring("ids_ncr"), FormatNcrRatio(ncr) ? ncr : xlate_qstring("ids_na"), 28);
        break;
      }
      case 16:
      case 17:
      case 19:
        if (kind != 16) set.AddNameValueRow(xlate_qstring("ids_segts"), QString::number(unsigned(GetSegmentCount())), 24);
        if (kind == 19 && n > 1) {
          AddAngleRows(set);
          // Subtracted in 64 bits, because the difference of two stored coordinates can exceed 32
          // bits.
          AddSlopeRow(set, ToInt(int64_t(points[0].x()) - points[1].x()), ToInt(int64_t(points[0].y()) - points[1].y()));
        }
        AddLengthRow(set, xlate_qstring(kind == 16 ? "ids_sheet5" : "ids_ttllength"));
        if (kind != 16 && n > 1) {
          AddMeanSegmentLengthRow(set, xlate_qstring("ids_avglength"));
          AddLengthDeviationRow(set);
          if (creating) AddLastSegmentLengthRow(set, xlate_qstring("ids_seglength"));
          else set.AddObjectRow(this, xlate_qstring("ids_seglength"), 15);
        }
        if (kind == 17) {
          AddMeanAngleRow(set);
          AddAngleDeviationRow(set);
          if (creating) AddAngleRows(set);
          else AddAngleListRow(set);
        }
        break;
      default: break;
    }
    Mobj::BuildProperties(set, useCachedValues);
  }
  if (set.mode & CPropertySet::kCoordinates) {
    // One list row for a polygon and one row per point for kinds 3 and 5 are the two forms
    // ApplyPointEdit accepts; the other kinds offer no coordinates.
    if (kind == 6) {
      set.AddPointListRow(QString(), points);
    } else if (kind == 3 || kind == 5) {
      for (size_t i = 0; i < n; ++i) set.AddCoordinateRow(PointName(int(i) + 1), points[i]);
    }
  }
  return true;
}

bool Poly::GetLabelValueText(QString& text) const {
  const bool calibrated = IsCalibrated();
  // Adds one line when at least one of `bits` is set in labelMix and the formatter has a value.
  // The unit is appended before the line joins the text: 1 for a length, 2 for an area, 0 for
  // none.
  const auto line = [&](uint64_t bits, bool (Mobj::*format)(QString&) const, const char* key, int unit) {
    QString v;
    if ((labelMix & bits) == 0 || !(this->*format)(v)) return;
    if (unit == 1) AppendLengthUnit(v, calibrated, Settings());
    if (unit == 2) AppendAreaUnit(v, calibrated, Settings());
    AppendLabelLine(text, v, key);
  };
  // The three bits share one line, so setting several does not repeat the length.
  constexpr uint64_t kLengthBits = 0x8 | 0x4 | 0x4000;
  if (kind == 3 || kind == 5 || kind == 6 || kind == 26) {
    line(0x200, &Mobj::FormatArea, "ids_sheet4", 2);
    line(kLengthBits, &Mobj::FormatLength, kind == 26 ? "ids_sheet5" : "ids_perimeter", 1);
    if (kind == 3) {
      line(0x400, &Mobj::FormatWidth, "ids_width", 1);
      line(0x400, &Mobj::FormatHeight, "ids_height", 1);
    }
    double radii[2];
    if (kind == 5 && (labelMix & 0x20) != 0 && GetRadiusPair(radii)) {
      // GetRadiusPair returns half axes, hence the factor 2.
      QString v = FormatNumbers(ValueForm::kPair, 2 * radii[0], 2 * radii[1]);
      AppendLengthUnit(v, calibrated, Settings());
      AppendLabelLine(text, v, "ids_labelaxis");
    }
    if (kind == 5) line(0x1000, &Mobj::FormatEccentricity, "ids_ecce", 0);
    QString v;
    // The label keeps the statistics it computes.
    if ((labelMix & 0x80000) != 0 && const_cast<Poly*>(this)->FormatMeanIntensity(v, true)) {
      AppendLabelLine(text, v, "ids_meanintensity");
    }
  } else if (kind == 16 || kind == 17 || kind == 19) {
    line(kLengthBits, &Mobj::FormatLength, "ids_ttllength", 1);
    line(0x8000, &Mobj::FormatMeanSegmentLength, "ids_avglength", 1);
  } else if (kind == 22) {
    QString v;
    if ((labelMix & 0x20000) != 0 && FormatHollowness(v)) {
      // A zero DrawSize_Unit leaves the bare number.
      if (Settings().defaults.DrawSize_Unit != 0) v += QLatin1Char('%');
      AppendLabelLine(text, v, "ids_hollowness");
    }
  } else if (kind == 29 || kind == 30) {
    line(0x800000, &Mobj::FormatNcrRatio, "ids_ncr", 0);
  }
  // Whatever the base class adds comes after these lines.
  return Mobj::GetLabelValueText(text);
}

// ---- Drawing.

namespace {

std::vector<QPoint> ToView(const std::vector<QPoint>& v, const ViewMapping& m) {
  std::vector<QPoint> out;
  out.reserve(v.size());
  for (const QPoint& p : v) {
    out.emplace_back(ToInt(ScaleToView(p.x(), m) + m.origin.x()), ToInt(ScaleToView(p.y(), m) + m.origin.y()));
  }
  return out;
}

QPolygon Polygon(const std::vector<QPoint>& v) { return QPolygon(QList<QPoint>(v.begin(), v.end())); }

}  // namespace

void Poly::Draw(QPainter& painter, const ViewMapping& mapping, int flags) {
  // Without points, or without a pen below, the method ends before the label is drawn as well.
  if (points.empty()) return;
  const std::optional<QPen> pen = CreatePen(mapping);
  if (!pen) return;
  const std::vector<QPoint> v = ToView(points, mapping);
  const uint32_t colour = logpen.lopnColor;
  const QBrush fill = bBrush != 0 ? QBrush(ToQColor(logbrush.lbColor)) : QBrush(Qt::NoBrush);
  painter.save();
  painter.setPen(*pen);
  painter.setBrush(fill);
  const size_t n = v.size();
  switch (kind) {
    case 3:
      if (n >= 3) {
        const QPoint p3 = v[0] + v[2] - v[1];
        painter.drawPolygon(Polygon({v[0], v[1], v[2], p3}));
        if ((options & kCross) != 0) {
          // The cross joins the middles of opposite sides: for corners (0, 0), (10, 0), (10, 6)
          // and (0, 6) one line runs from (0, 3) to (10, 3).
          const auto mid = [](QPoint a, QPoint b) { return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2); };
          painter.drawLine(mid(v[0], p3), mid(v[1], v[2]));
          painter.drawLine(mid(v[2], p3), mid(v[0], v[1]));
        }
      } else if (n == 2) {
        painter.drawLine(v[0], v[1]);
      }
      break;
    case 5:
      DrawCrossMarks(painter, v, colour);
      if (fitValid) {
        const double zoom = double(mapping.numerator) / mapping.denominator;
        const int a = int(semiA * zoom), b = int(semiB * zoom);
        // The ellipse is drawn upright around the origin while the painter is moved to its centre
        // and turned. This inner save and its restore keep the transformation away from the label.
        painter.save();
        painter.translate(fitCenter.x() * zoom + mapping.origin.x(), fitCenter.y() * zoom + mapping.origin.y());
        painter.rotate(fitAngle * 180 / std::numbers::pi);
        painter.setPen(*pen);
        painter.setBrush(fill);
        painter.drawEllipse(QRect(QPoint(-a, -b), QPoint(a, b)));
        if ((options & kCross) != 0) {
          painter.drawLine(QPoint(-a, 0), QPoint(a, 0));
          painter.drawLine(QPoint(0, -b), QPoint(0, b));
        }
        painter.restore();
      }
      break;
    case 6:
      painter.drawPolygon(Polygon(v));
      if ((options & kConnectionPoint) != 0) DrawCrossMarks(painter, v, colour);
      break;
    case 22:
    case 29:
    case 30:
      // Two outlines, never filled.
      painter.setBrush(Qt::NoBrush);
      painter.drawPolygon(Polygon(v));
      if (!points2.empty()) painter.drawPolygon(Polygon(ToView(points2, mapping)));
      break;
    case 26: painter.drawPolygon(Polygon(v)); break;
    default:  // 16, 17, 19: open polylines
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(Polygon(v));
      // Kind 19 marks its points whatever the option says; the curves do so only with the
      // connection bit.
      if (kind == 19 || (options & kConnectionPoint) != 0) DrawCrossMarks(painter, v, colour);
      break;
  }
  // Restored first, so the label starts from the caller's painter state.
  painter.restore();
  DrawLabel(painter, mapping, flags);
}

bool Poly::DrawLabel(QPainter& painter, const ViewMapping& mapping, int noSelectionFrame) {
  if (HasValueLabel() && (kind == 17 || kind == 19) && points.size() > 1 && (labelMix & 0x2000) != 0) {
    // Each segment's calibrated length at its middle (or its first point), moved
    // right by 4 pixels at 96 DPI.
    const std::vector<QPoint> v = ToView(points, mapping);
    // At 192 DPI the 4 pixels become 8.
    const int shift = MulDiv(4, ScreenDpiX, 96);
    // Scaled without the view origin, because it is added to points that already contain it.
    const QPoint offset(ToInt(ScaleToView(labelOffset.x(), mapping)), ToInt(ScaleToView(labelOffset.y(), mapping)));
    painter.save();
    // Set before the metrics are taken, which describe the painter's current font.
    if (const CLayerContainer* c = Container(); c != nullptr && c->labelFont) painter.setFont(*c->labelFont);
    painter.setPen(ToQColor(labelColor));
    const QFontMetrics metrics = painter.fontMetrics();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      double length = 0;
      if (!GetSegmentLength(int(i), length)) continue;
      QString text = FormatNumber(length);
      AppendLengthUnit(text, IsCalibrated(), Settings());
      const QPoint at = labelpos == 1 ? v[i] : QPoint((v[i].x() + v[i + 1].x()) / 2 + shift, (v[i].y() + v[i + 1].y()) / 2);
      const QPoint anchor = at + offset;
      // drawText takes the baseline, so the text is moved down to centre on the anchor: ascent 12
      // and descent 4 put the baseline 4 below it, with the text reaching 8 above and 8 below.
      painter.drawText(QPoint(anchor.x(), anchor.y() + (metrics.ascent() - metrics.descent()) / 2), text);
    }
    painter.restore();
  }
  // The segment lengths come in addition to the normal label, not instead of it.
  return Mobj::DrawLabel(painter, mapping, noSelectionFrame);
}

}  // namespace kestrix
