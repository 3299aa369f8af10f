/*
 * Implements a measured angle in two forms that share one class: two arms meeting at pts[1], or
 * two separate segments, pts[0]-pts[1] and pts[2]-pt4. The state that steers nearly everything is
 * `count`: it starts at 2 when the user places an angle, AddPoint raises it to 3 and then 4, and
 * GetAngle and the mark need the form's full number. Points are whole image pixels; drawing scales
 * them through a ViewMapping, and the calibrated getters divide by PixelsPerUnit. Methods that
 * move points for the user finish with Invalidate and then OnGeometryChanged. The size, write and
 * read methods of the record describe the same layout and have to change together.
 */
#include "angle_object.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "arrow_line.h"
#include "handles_hit_tests.h"
#include "measurement_module.h"
#include "object_record.h"
#include "poly_object.h"
#include "rect_object.h"
#include "shape_geometry.h"
#include "units_table.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Ten degrees in radians, the unit of GetAngle; ComputeMarker draws no mark for an angle below it.
constexpr double kAngleTenDegrees = 0.17453292519943295;

// The base part (with size and kind) of the versions before the angle's own layout:
// a three-point angle is this plus its three points.
uint32_t OldAngleBaseBytes(uint8_t version) {
  // ReadRecord compares the record's size with this sum plus 24, the bytes of three points, so
  // each number has to be exact: at version 16 a three-point angle takes 206 + 24 = 230.
  if (version <= 3) return 60;
  if (version <= 10) return 197;
  if (version <= 14) return 198;  // the label position byte
  if (version <= 18) return 206;  // the label items
  return 210;                     // and the options word
}

double AngleDegrees(double radians) { return radians * 180 / std::numbers::pi; }

// Takes the difference of two atan2 directions, which lies within -360 to 360, so one correction
// is enough. The arc then goes the shorter way round: 170 - (-170) = 340 becomes -20.
double AngleIntoHalfTurn(double degrees) {
  if (degrees > 180) return degrees - 360;
  if (degrees < -180) return degrees + 360;
  return degrees;
}

double AngleSquaredDistance(QPointF a, QPointF b) {
  const double dx = a.x() - b.x(), dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

// The point at distance r from V towards P.
QPointF AngleTowards(QPointF v, QPointF p, double r) {
  // The zero test keeps a point lying on V from producing NaN through a division by zero.
  const double d = std::sqrt(AngleSquaredDistance(v, p));
  if (d == 0) return v;
  return v + (p - v) * (r / d);
}

// The arc's start (the direction of C) and sweep to the direction of A, y up.
Angle::Marker AngleArcMarker(QPointF v, QPointF a, QPointF c, double r) {
  Angle::Marker m;
  m.centre = v;
  m.radius = r;
  // View y grows downwards, so y is subtracted the other way round from x. With V at (0, 0), C at
  // (0, 10) and A at (10, 0), the start is atan2(-10, 0) = -90 and the sweep 0 - (-90) = 90.
  m.startDegrees = AngleDegrees(std::atan2(v.y() - c.y(), c.x() - v.x()));
  m.sweepDegrees = AngleIntoHalfTurn(AngleDegrees(std::atan2(v.y() - a.y(), a.x() - v.x())) - m.startDegrees);
  return m;
}

Angle::Marker AngleSquareMarker(QPointF v, QPointF towardsA, QPointF towardsC, double r) {
  Angle::Marker m;
  m.shape = Angle::Marker::kSquare;
  m.centre = v;
  m.radius = r;
  m.a = AngleTowards(v, towardsA, r);
  m.c = AngleTowards(v, towardsC, r);
  // The corner completes the parallelogram over the two arm points. For V (100, 100), arms going
  // right and down and r = 10, a is (110, 100), c is (100, 110) and q is (110, 110). Only q is
  // rounded to a whole pixel, halves upwards.
  const QPointF q = m.a + m.c - v;
  m.q = QPointF(std::floor(q.x() + 0.5), std::floor(q.y() + 0.5));
  return m;
}

}  // namespace

Angle::Angle(const MeasurementState& settings) : Mobj(settings, 1) {
  labelMix = settings.defaults[TypeKey::ANGLE].labelMix;
  // The form is still three-point here, so this makes the object complete; ReadRecord sets the
  // count again once it knows the form.
  count = 3;
}

Angle::Angle(const MeasurementState& settings, QPoint first, bool fourPointForm) : Mobj(settings, 1) {
  fourPoint = fourPointForm;
  // The second point exists from the first click, matching the initial count of 2, and floats
  // under TrackPoint until AddPoint fixes it.
  pts[0] = pts[1] = first;
  const TypeDefaults& d = settings.defaults[fourPoint ? TypeKey::ANGLE4P : TypeKey::ANGLE];
  labelMix = d.labelMix;
  logpen.lopnStyle = d.penStyle;
  logpen.lopnWidthX = int32_t(d.penWidth);
  logpen.lopnColor = d.penColor;
  // The cap comes before the narrowing: 256 becomes 2, where a bare cast would make it 0.
  arrow = fourPoint ? uint8_t(std::min<uint32_t>(d.arrow, 2)) : 0;
  options = d.Marker != 0 ? kMarker : 0;
  InitDefaultLabelKeys();
}

Angle::~Angle() = default;

std::vector<QPoint> Angle::ExistingPoints() const {
  // The clamp keeps the copy within pts whatever the count: a count of 4 copies three points here
  // and gets its last one from pt4.
  std::vector<QPoint> out(pts.begin(), pts.begin() + std::clamp(count, 0, 3));
  if (fourPoint && count >= 4) out.push_back(pt4);
  return out;
}

void Angle::GetGeometry(ObjectGeometry& out) const {
  out.name = GetName();
  out.points.clear();
  out.kind = IsComplete() ? 1 : -1;
  if (IsComplete()) out.points = ExistingPoints();
}

bool Angle::GetHandlePos(double out[2], int handle) const {
  // Handle numbers start at 1, so handle 2 is pts[1]; GetHandleCount gives the highest one in use.
  if (handle < 1) return false;
  const QPoint p = handle <= 3 ? pts[size_t(handle - 1)] : pt4;
  out[0] = p.x();
  out[1] = p.y();
  return true;
}

bool Angle::HitTest(QPoint image) const {
  if (!IsComplete()) return false;
  const auto seg = [&](QPoint a, QPoint b) {
    const int s[4] = {a.x(), a.y(), b.x(), b.y()};
    return HitTestSegment(s, image);
  };
  // The four-point form has no line from pts[1] to pts[2], so a click between its segments misses.
  if (fourPoint) return seg(pts[0], pts[1]) || seg(pts[2], pt4);
  return seg(pts[0], pts[1]) || seg(pts[1], pts[2]);
}

bool Angle::IsInsideRect(const RectI& rect) const {
  if (count < 0 || count > (fourPoint ? 4 : 3)) return false;
  // The corners may come in any order, as from a drag up and to the left, so the edges are sorted
  // first. Points on an edge count as inside.
  const RectI r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};
  const std::vector<QPoint> points = ExistingPoints();
  return std::all_of(points.begin(), points.end(), [&](QPoint p) {
    return p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
  });
}

// Returns the part number that MovePart takes. Where the segments cross, the first one wins; the
// three-point form has no parts and gives -1.
int Angle::HitTestPart(QPoint image) const {
  if (!fourPoint || count < 4) return -1;
  const int first[4] = {pts[0].x(), pts[0].y(), pts[1].x(), pts[1].y()};
  const int second[4] = {pts[2].x(), pts[2].y(), pt4.x(), pt4.y()};
  if (HitTestSegment(first, image)) return 0;
  if (HitTestSegment(second, image)) return 1;
  return -1;
}

// Shortens the offset in place so that the points stay in the image, and returns whether there is
// still something to move. Without a container there is no limit.
bool Angle::ClampOffset(QPoint& offset) const {
  const CLayerContainer* c = Container();
  if (c == nullptr) return !offset.isNull();
  const RectI& r = c->imageRect;
  const std::vector<QPoint> points = ExistingPoints();
  int64_t loX = INT64_MIN, hiX = INT64_MAX, loY = INT64_MIN, hiY = INT64_MAX;
  for (const QPoint& p : points) {
    // A point already outside lifts the limit altogether. Its interval could otherwise end below
    // the start of another point's, and std::clamp needs an ordered pair. The offset is still
    // unchanged here, as it is written only after the loop.
    if (p.x() < r.left || p.x() > r.right || p.y() < r.top || p.y() > r.bottom) return true;
    // Each point narrows the shifts allowed for all. In an image from 0 to 400, points at x = 100
    // and x = 300 leave -100 to 100, so an offset of 150 becomes 100.
    loX = std::max<int64_t>(loX, int64_t(r.left) - p.x());
    hiX = std::min<int64_t>(hiX, int64_t(r.right) - p.x());
    loY = std::max<int64_t>(loY, int64_t(r.top) - p.y());
    hiY = std::min<int64_t>(hiY, int64_t(r.bottom) - p.y());
  }
  if (!points.empty()) {
    offset.setX(int(std::clamp<int64_t>(offset.x(), loX, hiX)));
    offset.setY(int(std::clamp<int64_t>(offset.y(), loY, hiY)));
  }
  return !offset.isNull();
}

void Angle::MoveHandle(int handle, QPoint image, uint32_t keyFlags) {
  const QPoint p = ClampToImage(*this, image);
  QPoint& target = handle >= 1 && handle <= 3 ? pts[size_t(handle - 1)] : pt4;
  // The comparison follows the clamp, so dragging on beyond the image edge changes nothing and
  // causes no further repaint.
  if (target == p) return;
  target = p;
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

// Moves the floating point while the angle is being placed: pts[1] at count 2, pts[2] at count 3,
// pt4 at count 4. It leaves the count alone; that is AddPoint's part.
void Angle::TrackPoint(QPoint p, uint32_t keyFlags) {
  const bool shift = (keyFlags & kKeyShift) != 0, ctrl = (keyFlags & kKeyControl) != 0;
  QPoint* floating = nullptr;
  if (count == 2 || count == 3) {
    floating = &pts[size_t(count - 1)];
    if (count == 2) {
      // For the first arm Shift keeps the x of pts[0], making it vertical, and Ctrl keeps the y,
      // making it horizontal.
      if (shift) {
        p.setX(pts[0].x());
      } else if (ctrl) {
        p.setY(pts[0].y());
      }
    } else if (!fourPoint) {
      if (shift) {
        p = SnapPerpendicular(pts[0], pts[1], p);
      } else if (ctrl) {
        p = SnapCollinear(pts[0], pts[1], p);
      }
    }
  } else if (count == 4 && fourPoint) {
    floating = &pt4;
    if (ctrl) {
      p.setY(pts[2].y());
    } else if (shift) {
      p.setX(pts[2].x());
    }
  }
  if (floating == nullptr || *floating == p) return;
  *floating = p;
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

// Fixes the floating point and starts the next one at p, so the count goes from 2 to 3 and, in the
// four-point form, to 4. Returns false, changing nothing, when the form already has all its
// points.
bool Angle::AddPoint(QPoint p, uint32_t keyFlags) {
  const bool shift = (keyFlags & kKeyShift) != 0, ctrl = (keyFlags & kKeyControl) != 0;
  if (count != 2 && !(fourPoint && count == 3)) return false;
  if (count == 2) {
    // The new point is snapped here as well as in TrackPoint, so it obeys the key even if no mouse
    // move follows the click.
    if (!fourPoint) {
      if (shift) {
        p = SnapPerpendicular(pts[0], pts[1], p);
      } else if (ctrl) {
        p = SnapCollinear(pts[0], pts[1], p);
      }
    }
    pts[2] = p;
    count = 3;
  } else {
    if (shift) {
      p.setX(pts[2].x());
    } else if (ctrl) {
      p.setY(pts[2].y());
    }
    pt4 = p;
    count = 4;
  }
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

void Angle::Move(QPoint offset, uint32_t keyFlags) {
  // ClampOffset shortens this method's own copy of the offset and returns false if nothing is
  // left, as when an angle touching the edge is pushed outwards.
  if (offset.isNull() || !ClampOffset(offset)) return;
  // All three entries move even at count 2, where pts[2] is not yet in use; AddPoint overwrites it
  // before it counts.
  for (QPoint& p : pts) p += offset;
  if (fourPoint && count >= 4) pt4 += offset;
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

void Angle::MovePart(QPoint offset, int part, uint32_t keyFlags) {
  if (!fourPoint || offset.isNull()) return;
  // A part moves only when both its ends exist, so the second segment has to wait for count 4. The
  // offset is applied as given, without the clamp that Move makes.
  if (part == 0 && count >= 2) {
    pts[0] += offset;
    pts[1] += offset;
  } else if (part == 1 && count >= 4) {
    pts[2] += offset;
    pt4 += offset;
  } else {
    return;
  }
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

// Rewrites the coordinates without Invalidate or OnGeometryChanged, so any repaint or
// recalculation is up to the caller.
void Angle::ShiftOrigin(int dx, int dy) {
  const auto shift = [dx, dy](QPoint& p) { p = QPoint(MinusOrigin(p.x(), dx), MinusOrigin(p.y(), dy)); };
  std::for_each(pts.begin(), pts.end(), shift);
  if (fourPoint && count >= 4) shift(pt4);
}

// ---- Record.

uint32_t Angle::GetRecordSize() const { return GetBaseRecordSize() + (fourPoint ? 38 : 29); }

bool Angle::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  // The tail is a form byte, 24 bytes of points and 4 of options, 29 in all; pt4 and the arrow add
  // 8 + 1 to make 38. GetRecordSize holds these two sums.
  out.U8(fourPoint ? 1 : 0);
  WritePoints(out, pts, dx, dy, false);
  if (fourPoint) {
    WritePoints(out, std::span(&pt4, 1), dx, dy, false);
    out.U8(arrow);
  }
  out.U32(options);
  return true;
}

bool Angle::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  const auto point = [&body](QPoint& p) {
    int32_t x = 0, y = 0;
    if (!body.I32(x) || !body.I32(y)) return false;
    p = QPoint(x, y);
    return true;
  };
  // Fields that an older version or the three-point form does not carry keep these values, so they
  // are reset before anything is read.
  pt4 = QPoint();
  arrow = 0;
  options = 0;
  uint8_t form = 0;
  if (version >= 20) {
    if (!body.U8(form)) return false;
  } else {
    // The older layout tells the four-point form by the record's size alone.
    form = recordSize != OldAngleBaseBytes(version) + 24 ? 1 : 0;
  }
  fourPoint = form != 0;
  for (QPoint& p : pts) {
    if (!point(p)) return false;
  }
  if (fourPoint) {
    if (!point(pt4)) return false;
    if (version >= 12 && !body.U8(arrow)) return false;
  }
  if (version >= 19) {
    uint32_t word = 0;
    if (!body.U32(word)) return false;
    // Only the low byte is kept: 0x101 is read as 0x01.
    options = word & 0xFF;
  }
  arrow = std::min<uint8_t>(arrow, 2);
  // The count is not in the record; a record that was read in full is a complete angle of its
  // form.
  count = fourPoint ? 4 : 3;
  return true;
}

// ---- Values.

std::optional<QPointF> Angle::Intersection() const {
  // The segments count as endless lines here, so the crossing may lie on neither of them, or
  // outside the image; callers that care test for that.
  if (!fourPoint || count < 4) return std::nullopt;
  QPointF i;
  if (!IntersectLines(i, pts[0], pts[1], pts[2], pt4)) return std::nullopt;
  return i;
}

bool Angle::GetAngle(double* out) const {
  if (!IsComplete()) return false;
  if (!fourPoint) {
    *out = VertexAngle(pts[0], pts[1], pts[2]);
    return true;
  }
  // Each direction runs from a segment's first point to its second, so the order of placing
  // matters: reversing one segment turns 45 degrees into 135. The conversion to double comes
  // before the subtraction, which keeps it from overflowing int.
  const double ux = double(pts[1].x()) - pts[0].x(), uy = double(pts[1].y()) - pts[0].y();
  const double wx = double(pt4.x()) - pts[2].x(), wy = double(pt4.y()) - pts[2].y();
  // A segment of no length gives an angle of 0 instead of a division by zero. The clamp to -1..1
  // keeps a cosine that rounding pushed just past 1 from making acos return NaN.
  const double lengths = std::hypot(ux, uy) * std::hypot(wx, wy);
  *out = lengths < 1.1920928955078125e-7 ? 0 : std::acos(std::clamp((ux * wx + uy * wy) / lengths, -1.0, 1.0));
  return true;
}

bool Angle::GetEndPoint1(double out[2]) const {
  if (fourPoint || !IsComplete()) return false;
  const double s = PixelsPerUnit();
  out[0] = pts[0].x() / s;
  out[1] = pts[0].y() / s;
  return true;
}

bool Angle::GetEndPoint2(double out[2]) const {
  if (fourPoint || !IsComplete()) return false;
  const double s = PixelsPerUnit();
  out[0] = pts[2].x() / s;
  out[1] = pts[2].y() / s;
  return true;
}

bool Angle::GetCenter(double out[2]) const {
  if (fourPoint || !IsComplete()) return false;
  const double s = PixelsPerUnit();
  // The mean of the three points, with the averaging and the unit in one divisor: x values 0, 30
  // and 0 at 10 pixels per unit give 30 / 30 = 1. Starting the sum in double avoids int overflow.
  out[0] = (double(pts[0].x()) + pts[1].x() + pts[2].x()) / (3 * s);
  out[1] = (double(pts[0].y()) + pts[1].y() + pts[2].y()) / (3 * s);
  return true;
}

int Angle::GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const {
  const double s = PixelsPerUnit();
  out.clear();
  for (const QPoint& p : ExistingPoints()) out.push_back({p.x() / s, p.y() / s});
  return count;
}

QPoint* Angle::GetReferencePoint(QPoint* out) const {
  *out = pts[0];
  return out;
}

// Returns 0 and leaves `out` untouched while points are missing, 1 for the vertex and 4 for the
// four-point form. The label's offset is in image pixels and added before scaling, so it grows
// with the zoom.
uint32_t Angle::GetLabelAnchor(QPoint* out) const {
  const ViewMapping m = CurrentMapping();
  const auto scaled = [&](QPoint p) {
    return QPoint(ToInt(ScaleToView(int64_t(p.x()) + labelOffset.x(), m)),
                  ToInt(ScaleToView(int64_t(p.y()) + labelOffset.y(), m)));
  };
  if (fourPoint && count >= 4) {
    const std::optional<QPointF> i = Intersection();
    if (!i) {
      *out = scaled(pts[0]);
      return 4;
    }
    const CLayerContainer* c = Container();
    const bool inside = c != nullptr && i->x() >= c->imageRect.left && i->x() <= c->imageRect.right &&
                        i->y() >= c->imageRect.top && i->y() <= c->imageRect.bottom;
    if (inside) {
      // The crossing is fractional and cannot go through `scaled`, which takes whole pixels. At
      // zoom 2, x = 100.5 with an offset of 3 gives 207.
      const double z = m.denominator != 0 ? double(m.numerator) / m.denominator : 1.0;
      *out = QPoint(RoundHalfUp((i->x() + labelOffset.x()) * z), RoundHalfUp((i->y() + labelOffset.y()) * z));
    } else {
      *out = scaled(AngleSquaredDistance(*i, pts[1]) < AngleSquaredDistance(*i, pts[0]) ? pts[1] : pts[0]);
    }
    return 4;
  }
  if (!fourPoint && count > 2) {
    *out = scaled(pts[1]);
    return 1;
  }
  return 0;
}

bool Angle::DisplaysAsRightAngle(double radians) const {
  const double f = AngleFactor(Settings().units.AngleUnit);
  const int decimals = std::clamp(int(Settings().defaults.Decimal), 0, 6);
  char a[64], b[64];
  // Comparing the printed texts makes the square mark agree with the number the user reads: at two
  // decimals 89.996 degrees prints as 90.00 and passes, 89.99 does not.
  std::snprintf(a, sizeof a, "%.*f", decimals, radians * f);
  std::snprintf(b, sizeof b, "%.*f", decimals, std::numbers::pi / 2 * f);
  return std::strcmp(a, b) == 0;
}

bool Angle::GetLabelValueText(QString& text) const {
  if ((labelMix & 0x100) != 0) {
    QString value;
    if (FormatAngle(value)) {
      AppendAngleUnit(value, Settings());
      AppendLabelLine(text, value, "ids_angle");
    }
  }
  return Mobj::GetLabelValueText(text);
}

// ---- Drawing.

std::optional<QPointF> Angle::ViewIntersection(const ViewMapping& mapping) const {
  // The points are scaled without the mapping's origin, and the crossing is returned the same way;
  // ComputeExtensions and ComputeMarker add the origin to their own results.
  const auto view = [&](QPoint p) { return QPointF(ScaleToView(p.x(), mapping), ScaleToView(p.y(), mapping)); };
  QPointF i;
  if (!fourPoint || count < 4 || !IntersectLines(i, view(pts[0]), view(pts[1]), view(pts[2]), view(pt4))) {
    return std::nullopt;
  }
  const CLayerContainer* c = Container();
  if (c == nullptr) return std::nullopt;
  const double left = double(ScaleToView(c->imageRect.left, mapping)), right = double(ScaleToView(c->imageRect.right, mapping));
  const double top = double(ScaleToView(c->imageRect.top, mapping)), bottom = double(ScaleToView(c->imageRect.bottom, mapping));
  if (i.x() < left || i.x() > right || i.y() < top || i.y() > bottom) return std::nullopt;
  return i;
}

std::vector<std::array<QPointF, 2>> Angle::ComputeExtensions(const ViewMapping& mapping) const {
  std::vector<std::array<QPointF, 2>> out;
  const std::optional<QPointF> i = ViewIntersection(mapping);
  if (!i) return out;
  const QPointF origin(mapping.origin);
  const auto view = [&](QPoint p) { return QPointF(ScaleToView(p.x(), mapping), ScaleToView(p.y(), mapping)); };
  for (const auto& [p, q] : {std::pair{view(pts[0]), view(pts[1])}, std::pair{view(pts[2]), view(pt4)}}) {
    // A segment that already reaches the crossing needs no extension, so the result holds none,
    // one or two lines.
    if (IsBetween(*i, p, q)) continue;
    const QPointF nearer = AngleSquaredDistance(*i, q) < AngleSquaredDistance(*i, p) ? q : p;
    out.push_back({nearer + origin, *i + origin});
  }
  return out;
}

std::optional<Angle::Marker> Angle::ComputeMarker(const ViewMapping& mapping) const {
  double angle = 0;
  // The order of the tests matters: GetAngle fills `angle` before it is compared with ten degrees.
  if ((options & kMarker) == 0 || !IsComplete() || !GetAngle(&angle) || angle < kAngleTenDegrees) return std::nullopt;
  const double r = double(mapping.Scale(logpen.lopnWidthX)) + Settings().angle_marker_distance;
  const QPointF origin(mapping.origin);
  const auto view = [&](QPoint p) { return QPointF(ScaleToView(p.x(), mapping), ScaleToView(p.y(), mapping)); };
  const bool right = DisplaysAsRightAngle(angle);
  std::optional<Marker> m;
  if (!fourPoint) {
    const QPointF a = view(pts[0]), v = view(pts[1]), c = view(pts[2]);
    // Both arms must be at least 2r long, compared as squares: with r = 10, an arm of 19 pixels
    // gets no mark and one of 20 does.
    if (AngleSquaredDistance(a, v) < 4 * r * r || AngleSquaredDistance(c, v) < 4 * r * r) return std::nullopt;
    m = right ? AngleSquareMarker(v, a, c, r) : AngleArcMarker(v, a, c, r);
  } else {
    const std::optional<QPointF> i = ViewIntersection(mapping);
    if (!i) return std::nullopt;
    const QPointF p0 = view(pts[0]), p1 = view(pts[1]), p2 = view(pts[2]), p3 = view(pt4);
    // 0 when the crossing lies on the segment, 1 when it lies beyond the second point, -1 when it
    // lies before the first.
    const auto side = [&](QPointF first, QPointF second) {
      if (IsBetween(*i, first, second)) return 0;
      return AngleSquaredDistance(*i, second) < AngleSquaredDistance(*i, first) ? 1 : -1;
    };
    const int t = side(p0, p1), u = side(p2, p3);
    if (right) {
      // The four corners at a right-angled crossing are equal, so the mark takes the longer side
      // of each segment.
      const QPointF armA = AngleSquaredDistance(*i, p0) >= AngleSquaredDistance(*i, p1) ? p0 : p1;
      const QPointF armC = AngleSquaredDistance(*i, p2) >= AngleSquaredDistance(*i, p3) ? p2 : p3;
      if (AngleSquaredDistance(*i, armA) < 4 * r * r || AngleSquaredDistance(*i, armC) < 4 * r * r) return std::nullopt;
      m = AngleSquareMarker(*i, armA, armC, r);
    } else {
      // Here one segment lies towards its first point and the other towards its second, so the
      // angle between them is 180 degrees minus the measured value, and an arc would show the
      // wrong one.
      if ((t == 1 && u == -1) || (t == -1 && u == 1)) return std::nullopt;
      bool towardsFirst = t == 1 || u == 1;
      // With the crossing on both segments, either pair of ends encloses the measured angle. The
      // pair whose shorter arm is longer wins, and a tie goes to the first points.
      if (t == 0 && u == 0) {
        towardsFirst = !(std::min(AngleSquaredDistance(*i, p1), AngleSquaredDistance(*i, p3)) >
                         std::min(AngleSquaredDistance(*i, p0), AngleSquaredDistance(*i, p2)));
      }
      const QPointF armA = towardsFirst ? p0 : p1, armC = towardsFirst ? p2 : p3;
      if (std::min(AngleSquaredDistance(*i, armA), AngleSquaredDistance(*i, armC)) < 4 * r * r) return std::nullopt;
      m = AngleArcMarker(*i, armA, armC, r);
    }
    m->dotted = t != 0 || u != 0;
  }
  // Up to here the positions lack the origin; adding it once makes them ready for the painter. An
  // arc uses only the centre.
  m->centre += origin;
  m->a += origin;
  m->c += origin;
  m->q += origin;
  return m;
}

void Angle::Draw(QPainter& painter, const ViewMapping& mapping, int flags) {
  if (count >= 2) {
    if (const std::optional<QPen> pen = CreatePen(mapping)) {
      painter.save();
      painter.setPen(*pen);
      const QPointF origin(mapping.origin);
      const auto view = [&](QPoint p) { return mapping.ToView(p); };
      if (!fourPoint) {
        painter.drawLine(view(pts[0]), view(pts[1]));
        if (count >= 3) painter.drawLine(view(pts[1]), view(pts[2]));
      } else {
        QPoint a = view(pts[0]), b = view(pts[1]);
        DrawArrowLine(painter, a, b, *pen, logpen.lopnColor, 0, arrow);
        if (count >= 4) {
          QPoint c = view(pts[2]), d = view(pt4);
          DrawArrowLine(painter, c, d, *pen, logpen.lopnColor, 0, arrow);
        }
      }
      QPen dotted = *pen;
      dotted.setStyle(Qt::DotLine);
      painter.setPen(dotted);
      for (const auto& e : ComputeExtensions(mapping)) painter.drawLine(e[0], e[1]);
      if (const std::optional<Marker> m = ComputeMarker(mapping)) {
        painter.setPen(m->dotted ? dotted : *pen);
        if (m->shape == Marker::kSquare) {
          painter.drawLine(m->q, m->a);
          painter.drawLine(m->q, m->c);
        } else {
          const QRectF box(m->centre.x() - m->radius, m->centre.y() - m->radius, 2 * m->radius, 2 * m->radius);
          // QPainter counts in sixteenths of a degree, counter-clockwise from three o'clock, which
          // is the marker's own sense, so only the scale changes: 90 becomes 1440.
          painter.drawArc(box, int(std::lround(m->startDegrees * 16)), int(std::lround(m->sweepDegrees * 16)));
        }
      }
      painter.restore();
    }
  }
  // The label comes after the restore and outside the pen test, so it is drawn even when there is
  // no pen for the lines.
  DrawLabel(painter, mapping, flags);
}

// ---- Property rows.

bool Angle::BuildProperties(CPropertySet& set, bool useCachedValues) {
  const TypeDefaults& d = Settings().defaults[fourPoint ? TypeKey::ANGLE4P : TypeKey::ANGLE];
  if (set.mode & CPropertySet::kAppearance) {
    AddNameRow(set);
    AddLabelItemsRow(set);
    // The row numbers 38, 25 and 35 are the ones ApplyPropertyEdit tests in row.kind, so both
    // places must agree.
    set.AddIntPairRow(38, int32_t(labelColor), int32_t(Settings().defaults.Label_Color));
    AddStyleRows(set, d.penColor);
    if (fourPoint) set.AddIntRangeRow(25, arrow, 0, 2);
    set.AddIntPairRow(35, (options & kMarker) != 0 ? 1 : 0, 0);
  }
  if (set.mode & CPropertySet::kResults) {
    AddAngleRows(set);
    if (fourPoint && IsComplete()) {
      // The text for "not available" stands unless the lines cross inside the image.
      QString value = xlate_qstring("ids_na");
      const std::optional<QPointF> i = Intersection();
      const CLayerContainer* c = Container();
      if (i && c != nullptr && i->x() >= c->imageRect.left && i->x() <= c->imageRect.right &&
          i->y() >= c->imageRect.top && i->y() <= c->imageRect.bottom) {
        const double s = IsCalibrated() ? PixelsPerUnit() : 1.0;
        value = FormatNumbers(ValueForm::kPoint, i->x() / s, i->y() / s);
      }
      set.AddNameValueRow(xlate_qstring("ids_intersection"), value, 13);
    }
    Mobj::BuildProperties(set, useCachedValues);
  }
  if (set.mode & CPropertySet::kCoordinates) {
    const std::vector<QPoint> points = ExistingPoints();
    for (size_t n = 0; n < points.size(); ++n) set.AddCoordinateRow(PointName(int(n) + 1), points[n]);
  }
  return true;
}

// `which` counts from 0, unlike the handle numbers, so 3 is pt4. Returns false when the point
// stays where it was.
bool Angle::ApplyPointEdit(int which, const CoordinateEntry& row) {
  if (which < 0 || which > 3) return false;
  QPoint& p = which < 3 ? pts[size_t(which)] : pt4;
  if (p == row.point) return false;
  p = row.point;
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

bool Angle::ApplyPropertyEdit(const CPropertyRow& row) {
  if (row.kind == 17) return ApplyLabelItemsEdit(row);
  if (row.kind == 38) return ApplyLabelColourEdit(row);
  if (ApplyStyleEdit(row)) return true;
  if (row.kind == 25 && fourPoint) {
    // Clamped while still an int, so -1 becomes 0 and 300 becomes 2 instead of wrapping in the
    // byte.
    const uint8_t value = uint8_t(std::clamp(row.value, 0, 2));
    if (value == arrow) return false;
    arrow = value;
    return EndPropertyEdit(true);
  }
  if (row.kind == 35) {
    // Touches only the marker bit and keeps the other option bits as they were read.
    const uint32_t value = row.value != 0 ? (options | kMarker) : (options & ~kMarker);
    if (value == options) return false;
    options = value;
    return EndPropertyEdit(true);
  }
  return false;
}

}  // namespace kestrix
