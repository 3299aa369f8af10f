/*
 * Hit-tests, moves and draws handles for measurement objects, with the angle, pen and rounding
 * helpers this needs. Object bounds, handle positions and most hit tests use image coordinates, so
 * sizes set in screen pixels are divided by the zoom first; label rectangles and drawing use view
 * coordinates. An edit limits its input to the image, changes the geometry, then calls Invalidate
 * and finally OnGeometryChanged, except that a label move stops after Invalidate. Bounds may be
 * left reversed by a handle drag, which is why several helpers order the edges themselves.
 */
#include "handles_hit_tests.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "colorref.h"
#include "layer.h"
#include "measurement_module.h"
#include "mobj.h"
#include "object_record.h"
#include "screen_dpi.h"

namespace kestrix {

namespace {

struct Interval {
  double lo, hi;
};

// [a, b] ordered, widened to `tol` when narrower.
Interval Widened(double a, double b, double tol) {
  Interval i{std::min(a, b), std::max(a, b)};
  const double w = i.hi - i.lo;
  // Both sides grow equally around the middle: [10, 12] with tol 6 becomes [8, 14].
  if (w < tol) {
    i.lo -= (tol - w) / 2;
    i.hi += (tol - w) / 2;
  }
  return i;
}

// The tolerance is a minimum width, not an extra margin. With tol 6 a bare line is hit up to 3
// either side, while a half pen of 4 already makes it 8 wide and tol adds nothing. All borders
// count as inside.
bool InBox(double l, double t, double r, double b, double halfPen, double tol, QPoint p) {
  const Interval x = Widened(std::min(l, r) - halfPen, std::max(l, r) + halfPen, tol);
  const Interval y = Widened(std::min(t, b) - halfPen, std::max(t, b) + halfPen, tol);
  return p.x() >= x.lo && p.x() <= x.hi && p.y() >= y.lo && p.y() <= y.hi;
}

RectI Normalised(const RectI& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Limits v to [max(lo - a, lo - b), min(hi - a, hi - b)], lower bound first.
int ClampAxis(int v, int64_t lo, int64_t hi, int64_t a, int64_t b) {
  int64_t x = v;
  // a and b are the two edges of the object in either order. For edges 20 and 50 within 0 to 100
  // the offset may run from -20 to 50, so 70 becomes 50.
  x = std::max(x, std::max(lo - a, lo - b));
  x = std::min(x, std::min(hi - a, hi - b));
  return int(std::clamp<int64_t>(x, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Handle edits: which edges handles 1..8 set.
struct HandleEdges {
  bool left, top, right, bottom;
  Qt::CursorShape cursor;
};
// Row 0 serves any invalid number. Rows 1 to 8 run clockwise from the top left corner and must
// match the positions in Mobj::GetHandlePos, or a drag would move an edge other than the one
// grabbed.
constexpr std::array<HandleEdges, 9> kHandleEdges = {{
    {true, true, false, false, Qt::ArrowCursor},  // other numbers: left and top
    {true, true, false, false, Qt::SizeFDiagCursor},
    {false, true, false, false, Qt::SizeVerCursor},
    {false, true, true, false, Qt::SizeBDiagCursor},
    {false, false, true, false, Qt::SizeHorCursor},
    {false, false, true, true, Qt::SizeFDiagCursor},
    {false, false, false, true, Qt::SizeVerCursor},
    {true, false, false, true, Qt::SizeBDiagCursor},
    {true, false, false, false, Qt::SizeHorCursor},
}};

// A view coordinate truncated as the integer drawing does, kept where a painter can
// take it (stored coordinates may lie anywhere).
int ViewPixel(double scaled, int origin) {
  constexpr double kLimit = double(1 << 30);
  // Truncation goes toward zero: -3.7 with origin 10 gives 7. Clamping comes before the cast
  // because converting an out-of-range double to int is undefined, and the limit leaves room to
  // add a handle size.
  return int(std::clamp(std::trunc(scaled) + origin, -kLimit, kLimit));
}

// A zero denominator counts as unscaled.
double Zoom(const ViewMapping& m) { return m.denominator != 0 ? double(m.numerator) / m.denominator : 1.0; }

}  // namespace

// Shrinks the offset in place and returns false when nothing of it remains, which callers take as
// no move.
bool ClampOffsetToRect(QPoint& offset, const RectI& r, const RectI& allowed) {
  // The union as UnionRect makes it: empty rectangles do not count.
  const RectI nr = Normalised(r);
  // Limiting to the union lets an object that already sticks out stay there but go no further. For
  // an object from 90 to 120 and an allowed range of 0 to 100 the union ends at 120, so offsets
  // from -90 to 0 remain.
  RectI u{0, 0, 0, 0};
  if (!IsEmpty(nr) && !IsEmpty(allowed)) {
    u = {std::min(nr.left, allowed.left), std::min(nr.top, allowed.top), std::max(nr.right, allowed.right),
         std::max(nr.bottom, allowed.bottom)};
  } else if (!IsEmpty(nr)) {
    u = nr;
  } else if (!IsEmpty(allowed)) {
    u = allowed;
  }
  offset.setX(ClampAxis(offset.x(), u.left, u.right, r.left, r.right));
  offset.setY(ClampAxis(offset.y(), u.top, u.bottom, r.top, r.bottom));
  return !offset.isNull();
}

double PointDistance(QPoint a, QPoint b) {
  // Converted before subtracting, since an int difference could overflow.
  const double dx = double(a.x()) - b.x();
  const double dy = double(a.y()) - b.y();
  return std::sqrt(dx * dx + dy * dy);
}

// The result lies from 0 up to but not including pi and is the same for both point orders, with y
// growing downward: (0,0) to (1,-1) gives pi / 4 and (0,0) to (1,1) gives 3 * pi / 4. The vertical
// test comes first, so two equal points give pi / 2.
double LineAngle(QPoint p1, QPoint p2) {
  if (p1.x() == p2.x()) return std::numbers::pi / 2;
  if (p1.y() == p2.y()) return 0;
  const double a = std::atan2(double(p1.y()) - p2.y(), double(p1.x()) - p2.x());
  return a > 0 ? std::numbers::pi - a : -a;
}

// p holds x and y of both ends of the first line, then of the second. The result is the smaller
// angle between the lines, from 0 to pi / 2, regardless of their directions.
double LinesAngle(const double p[8]) {
  constexpr double kVertical = 1.1920928955078125e-7;
  const double dx1 = p[2] - p[0], dy1 = p[3] - p[1];
  const double dx2 = p[6] - p[4], dy2 = p[7] - p[5];
  const bool v1 = std::fabs(dx1) < kVertical;
  const bool v2 = std::fabs(dx2) < kVertical;
  if (v1 && v2) return 0;
  if (v1 || v2) {
    // One line is vertical and has no finite slope, so the angle is measured from the vertical
    // using the other line: dx 3 and dy 4 give atan(0.75), about 36.9 degrees.
    const double dx = v1 ? dx2 : dx1;
    const double dy = v1 ? dy2 : dy1;
    if (dy == 0) return std::numbers::pi / 2;
    return std::atan(std::fabs(dx) / std::fabs(dy));
  }
  const double m1 = dy1 / dx1;
  const double m2 = dy2 / dx2;
  const double d = 1 + m1 * m2;
  // Perpendicular slopes multiply to -1, as 2 and -0.5 do, which would make the divisor below
  // zero.
  if (std::fabs(d) < kVertical) return std::numbers::pi / 2;
  return std::atan(std::fabs((m2 - m1) / d));
}

std::optional<QPen> CreatePenFromLogpen(const LOGPEN& lp) {
  // The style indexes StrokeStyles directly, so larger values are turned away before the lookup.
  if (lp.lopnStyle > 4) return std::nullopt;
  QPen pen = StrokeStyles()[lp.lopnStyle];
  pen.setColor(ToQColor(lp.lopnColor));
  if (lp.lopnWidthX <= 1) {
    // Width 0 selects the cosmetic pen, which stays one pixel wide under any painter transform.
    pen.setWidth(0);
  } else {
    pen.setWidth(lp.lopnWidthX);
    pen.setCapStyle(Qt::FlatCap);
  }
  return pen;
}

// The width is scaled before the pen is built, so one that shrinks to 1 or less ends as the
// cosmetic pen.
std::optional<QPen> CreateScaledPen(const LOGPEN& lp, const ViewMapping& mapping) {
  LOGPEN scaled = lp;
  scaled.lopnWidthX = mapping.Scale(lp.lopnWidthX);
  return CreatePenFromLogpen(scaled);
}

std::optional<QPen> CreateScaledDotPen(const LOGPEN& lp, const ViewMapping& mapping) {
  LOGPEN dotted = lp;
  dotted.lopnStyle = 2;
  return CreateScaledPen(dotted, mapping);
}

// ---- Mobj: shared hit tests.

ViewMapping Mobj::CurrentMapping() const {
  const CLayerContainer* c = Container();
  return c != nullptr ? c->Mapping() : ViewMapping{};
}

// The setting is in screen pixels: a tolerance of 6 at double zoom is 3 image pixels, so the
// target feels equally large at any zoom.
double Mobj::HitToleranceInImage() const { return Settings().hit_tolerance / Zoom(CurrentMapping()); }

bool Mobj::HitTestBox(const RectI& r, QPoint p) const {
  // The pen width is halved as an integer, so a width of 3 adds 1 on each side.
  return InBox(r.left, r.top, r.right, r.bottom, logpen.lopnWidthX / 2, HitToleranceInImage(), p);
}

bool Mobj::HitTestBoxNoPen(const RectI& r, QPoint p) const {
  return InBox(r.left, r.top, r.right, r.bottom, 0, HitToleranceInImage(), p);
}

bool Mobj::HitTestSegmentD(const double seg[4], QPoint p) const {
  const double halfPen = logpen.lopnWidthX / 2;
  const double tol = HitToleranceInImage();
  // The distance below is measured to the endless line, so this box test is what rejects points
  // beyond the ends.
  if (!InBox(seg[0], seg[1], seg[2], seg[3], halfPen, tol, p)) return false;
  const double dx = seg[2] - seg[0], dy = seg[3] - seg[1];
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return false;
  // c is the cross product of the segment with the vector to p, and c * c / len2 is the squared
  // distance: for (0,0) to (10,0) and p = (5,3), 900 / 100 = 9. Comparing squares avoids a root.
  const double c = (p.x() - seg[0]) * (seg[1] - seg[3]) + (p.y() - seg[1]) * dx;
  return c * c / len2 <= std::max(tol * tol, halfPen * halfPen);
}

bool Mobj::HitTestSegment(const int seg[4], QPoint p) const {
  const double d[4] = {double(seg[0]), double(seg[1]), double(seg[2]), double(seg[3])};
  return HitTestSegmentD(d, p);
}

// ---- Mobj: base handles, hit tests and moves.

int Mobj::GetHandleCount() const { return 8; }

bool Mobj::GetHandlePos(double out[2], int handle) const {
  const double l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
  // Halves are kept, so an edge from 0 to 5 has its middle handle at 2.5.
  const double mx = l + (r - l) / 2, my = t + (b - t) / 2;
  switch (handle) {
    case 1: out[0] = l, out[1] = t; return true;
    case 2: out[0] = mx, out[1] = t; return true;
    case 3: out[0] = r, out[1] = t; return true;
    case 4: out[0] = r, out[1] = my; return true;
    case 5: out[0] = r, out[1] = b; return true;
    case 6: out[0] = mx, out[1] = b; return true;
    case 7: out[0] = l, out[1] = b; return true;
    case 8: out[0] = l, out[1] = my; return true;
    default: return false;
  }
}

bool Mobj::HandleBoxOfHalfSize(double out[4], int handle, double half) const {
  double pos[2];
  if (!GetHandlePos(pos, handle)) return false;
  out[0] = pos[0] - half;
  out[1] = pos[1] - half;
  out[2] = pos[0] + half;
  out[3] = pos[1] + half;
  return true;
}

bool Mobj::GetHandleBox(double out[4], int handle) const {
  return HandleBoxOfHalfSize(out, handle, Settings().handle_half_size / Zoom(CurrentMapping()));
}

// Where handles overlap, the lowest number wins; 0 means that none was hit.
int Mobj::HitTestHandle(QPoint p) const {
  for (int i = 1; i <= GetHandleCount(); ++i) {
    double box[4];
    if (GetHandleBox(box, i) && p.x() >= box[0] && p.x() <= box[2] && p.y() >= box[1] && p.y() <= box[3]) return i;
  }
  return 0;
}

Qt::CursorShape Mobj::GetHandleCursor(int handle) const {
  const auto& table = Settings().handle_cursors;
  // Numbers outside the table and slots without a cursor fall back to the arrow.
  if (handle <= 0 || size_t(handle) >= table.size() || !table[size_t(handle)]) return Qt::ArrowCursor;
  return table[size_t(handle)]->shape();
}

void Mobj::DrawHandles(QPainter& painter, const ViewMapping& mapping) {
  // Not divided by the zoom, as the squares are drawn in view pixels; GetHandleBox does the
  // matching conversion for hit tests.
  const int h = Settings().handle_half_size;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(ToQColor(logpen.lopnColor));
  pen.setWidth(0);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  std::vector<QPoint> drawn;
  for (int i = 1; i <= GetHandleCount(); ++i) {
    double pos[2];
    if (!GetHandlePos(pos, i)) continue;
    const double zoom = Zoom(mapping);
    const QPoint v(ViewPixel(pos[0] * zoom, mapping.origin.x()), ViewPixel(pos[1] * zoom, mapping.origin.y()));
    // On a flat or tiny object several handles fall on one pixel position, and each position is
    // drawn once.
    if (std::find(drawn.begin(), drawn.end(), v) != drawn.end()) continue;
    drawn.push_back(v);
    painter.drawRect(QRect(v.x() - h, v.y() - h, 2 * h, 2 * h));
  }
  painter.restore();
}

bool Mobj::HitTest(QPoint p) const { return HitTestBox(bounds, p); }

bool Mobj::IsInsideRect(const RectI& rect) const {
  // Both rectangles may be reversed and are ordered first. Touching the border still counts as
  // inside.
  const RectI r = Normalised(rect);
  const RectI b = Normalised(bounds);
  return b.left >= r.left && b.right <= r.right && b.top >= r.top && b.bottom <= r.bottom;
}

bool Mobj::HitTestLabel(QPoint p, int* part) const {
  if (IsEmpty(labelRect)) return false;
  // Right and bottom are exclusive here, unlike in InBox. p must be in view coordinates, as
  // labelRect is.
  if (p.x() < labelRect.left || p.x() >= labelRect.right || p.y() < labelRect.top || p.y() >= labelRect.bottom) {
    return false;
  }
  if (part != nullptr) *part = 0;
  return true;
}

bool Mobj::ClampOffset(QPoint& offset) const {
  const CLayerContainer* c = Container();
  // Without a container the allowed rectangle is empty, so the union is the object's own box and a
  // non-empty object cannot move.
  return ClampOffsetToRect(offset, bounds, c != nullptr ? c->imageRect : RectI{0, 0, 0, 0});
}

// A reversed rectangle counts as empty too, so callers that accept one must order it first.
bool IsEmpty(const RectI& r) { return r.right <= r.left || r.bottom <= r.top; }

int64_t ScaleToView(int64_t v, const ViewMapping& m) {
  if (m.denominator == 0) return -1;
  // The product of two 64-bit values needs 128 bits.
  const __int128 product = __int128(v) * m.numerator;
  __int128 q = product / m.denominator;
  const __int128 r = product % m.denominator;
  // Halves away from zero, as MulDiv rounds.
  if (2 * (r < 0 ? -r : r) >= (m.denominator < 0 ? -__int128(m.denominator) : __int128(m.denominator))) {
    // The remainder has the product's sign, so the step away from zero follows the sign of the
    // quotient: 5 / 2 becomes 3 and -5 / 2 becomes -3.
    q += ((product < 0) != (m.denominator < 0)) ? -1 : 1;
  }
  constexpr int64_t kLimit = int64_t(1) << 40;
  return int64_t(std::clamp<__int128>(q, -kLimit, kLimit));
}

int ToInt(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QPoint ClampToImage(const Mobj& object, QPoint p) {
  const CLayerContainer* c = object.Container();
  if (c == nullptr) return p;
  const RectI& r = c->imageRect;
  // std::clamp requires its lower limit not to exceed the upper, hence the ordering of the image
  // edges.
  return {std::clamp(p.x(), std::min(r.left, r.right), std::max(r.left, r.right)),
          std::clamp(p.y(), std::min(r.top, r.bottom), std::max(r.top, r.bottom))};
}

void Mobj::MoveHandle(int handle, QPoint image, uint32_t keyFlags) {
  const QPoint p = ClampToImage(*this, image);
  const HandleEdges& e = kHandleEdges[handle >= 1 && handle <= 8 ? size_t(handle) : 0];
  const RectI before = bounds;
  // Edges are set without being reordered, so dragging the left one past the right leaves left
  // greater than right and the handle keeps its number.
  if (e.left) bounds.left = p.x();
  if (e.top) bounds.top = p.y();
  if (e.right) bounds.right = p.x();
  if (e.bottom) bounds.bottom = p.y();
  if (before.left != bounds.left || before.top != bounds.top || before.right != bounds.right ||
      before.bottom != bounds.bottom) {
    Invalidate();
  }
  // Called even when the bounds stayed the same, so the tracking state in keyFlags is passed on in
  // any case; only the repaint depends on a change.
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

void Mobj::Move(QPoint offset, uint32_t keyFlags) {
  // offset is a local copy that ClampOffset shortens, so the edges below move by the permitted
  // amount.
  if (offset.isNull() || !ClampOffset(offset)) return;
  bounds.left = PlusOffset(bounds.left, offset.x());
  bounds.right = PlusOffset(bounds.right, offset.x());
  bounds.top = PlusOffset(bounds.top, offset.y());
  bounds.bottom = PlusOffset(bounds.bottom, offset.y());
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

void Mobj::MoveLabel(QPoint offset, int part) {
  if (part != 0 || IsEmpty(labelRect)) return;
  const CLayerContainer* c = Container();
  if (c == nullptr) return;
  const ViewMapping m = c->Mapping();
  const QPoint tl = m.ToView(QPoint(c->imageRect.left, c->imageRect.top));
  const QPoint br = m.ToView(QPoint(c->imageRect.right, c->imageRect.bottom));
  // The limit is applied in view coordinates because labelRect is stored there.
  QPoint view(m.Scale(offset.x()), m.Scale(offset.y()));
  if (!ClampOffsetToRect(view, labelRect, RectI{tl.x(), tl.y(), br.x(), br.y()})) return;
  // Swapping numerator and denominator converts the view offset back to image units: at double
  // zoom an offset of 10 becomes 20, and if it is limited to 14, labelOffset grows by 7.
  labelOffset += QPoint(MulDiv(view.x(), m.denominator, m.numerator), MulDiv(view.y(), m.denominator, m.numerator));
  Invalidate();
}

}  // namespace kestrix
