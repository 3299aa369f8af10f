/*
 * Makes the two-point shapes and the three-point dimension lines from per-type defaults or a
 * record, writes them back and computes their measured values. The two points stay in the base
 * bounds in the order they were placed, so left may exceed right and the value methods work with
 * absolute differences. `subtype` picks the branch in each method, and GetArea and its siblings
 * return false for a shape without that value. Dimension lines also depend on pointCount: the
 * tools make them with 2, a record sets 3, and their feet count only from then on. Values come
 * from image pixels divided by PixelsPerUnit.
 */
#include "rect_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/dib.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "region_statistics.h"
#include "screen_dpi.h"
#include "shape_geometry.h"

namespace kestrix {

namespace {

// One row per subtype, in the order of the Subtype enum. The row for kUnused holds the same 5 and
// -1 that GetMeasureType and GetKind return beyond the table.
struct SubtypeRow {
  int measureType;
  int objectKind;
};
// By subtype 0..9.
constexpr std::array<SubtypeRow, 10> kSubtypes = {{
    {6, 3}, {5, -1}, {7, 5}, {5, 2}, {19, 2}, {20, 2}, {26, 18}, {27, 2}, {28, 2}, {29, 2},
}};

// Widens before subtracting, because the difference of two int32 coordinates can overflow.
double Diff(int32_t a, int32_t b) { return double(a) - double(b); }

}  // namespace

Rect::Rect(const MeasurementState& settings) : Mobj(settings, 3) {}

Rect::Rect(const MeasurementState& settings, uint32_t st, QPoint first)
    : Mobj(settings, 3, RectI{first.x(), first.y(), first.x(), first.y()}) {
  subtype = st;
  const MeasureTypeDefaults& d = settings.defaults;
  const auto pen = [this](const TypeDefaults& t, uint32_t style) {
    logpen.lopnStyle = style;
    logpen.lopnWidthX = int32_t(t.penWidth);
    logpen.lopnColor = t.penColor;
  };
  if (subtype == kRectangle || subtype == kEllipse) {
    const TypeDefaults& t = d[subtype == kRectangle ? TypeKey::RECTANGLE : TypeKey::ELLIPSE];
    labelMix = t.labelMix;
    pen(t, t.penStyle);
    bBrush = int32_t(t.bBrush);
    logbrush.lbColor = t.brushColor;
    if (t.bCross != 0) options = kCross;
  } else if (IsLine()) {
    const TypeDefaults& t = d[TypeKey::LINE];
    labelMix = t.labelMix;
    labelpos = uint8_t(t.labelpos);
    pen(t, t.penStyle);
    arrow1 = int32_t(t.arrow1);
    arrow2 = int32_t(t.arrow2);
    options = (t.midpoint != 0 ? kMidpoint : 0) | (t.auxiliary != 0 ? kAuxiliary : 0);
  } else if (subtype == kArrow) {
    const TypeDefaults& t = d[TypeKey::ARROW];
    labelMix = 11;
    arrow2 = int32_t(t.arrow);
    pen(t, 0);
  } else if (IsLine3()) {
    const TypeDefaults& t = d[TypeKey::LINE3P];
    labelMix = t.labelMix;
    pen(t, t.penStyle);
    arrow1 = arrow2 = int32_t(t.arrow);
    // The count is 2 although both points still lie at `first`; AddPoint takes the third point
    // only in this state.
    pointCount = 2;
  }
  InitDefaultLabelKeys();
}

Rect::~Rect() {
  if (LayerServices* services = Services()) services->tools.ForgetToolObject(this);
}

// ReadRecord accepts any subtype value, so the table is indexed only after a range check.
int Rect::GetKind() const { return subtype < kSubtypes.size() ? kSubtypes[subtype].objectKind : -1; }
int Rect::GetMeasureType() const { return subtype < kSubtypes.size() ? kSubtypes[subtype].measureType : 5; }

void Rect::GetGeometry(ObjectGeometry& out) const {
  Mobj::GetGeometry(out);
  if (subtype == kUnused) return;
  out.kind = subtype == kRectangle ? 3 : subtype == kEllipse ? 5 : subtype == kArrow ? 18 : 2;
  out.points = {Point1(), Point2()};
}

// 7 pixels at 96 DPI become 14 at 192. HitTest takes the number as image pixels and Draw scales it
// with the zoom.
int Rect::Overshoot() { return MulDiv(7, ScreenDpiX, 96); }

std::array<QPointF, 2> Rect::Feet() const { return ProjectSegmentOntoParallel(Point1(), Point2(), thirdPoint); }

// The base shifts the points in the bounds; the third point needs the same shift, or the dimension
// line would change its shape.
void Rect::ShiftOrigin(int dx, int dy) {
  Mobj::ShiftOrigin(dx, dy);
  if (IsLine3()) thirdPoint = QPoint(MinusOrigin(thirdPoint.x(), dx), MinusOrigin(thirdPoint.y(), dy));
}

QPoint* Rect::GetReferencePoint(QPoint* out) const {
  *out = Point1();
  return out;
}

// ---- Record.

uint32_t Rect::GetRecordSize() const { return GetBaseRecordSize() + (IsLine3() ? 24 : 16); }

// The fields follow the base part in the order ReadRecord expects of the newest versions.
// GetRecordSize counts them: subtype, two arrows and options make 16 bytes, the third point 8
// more, so a new field has to be added in all three.
bool Rect::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  out.U32(subtype);
  out.I32(arrow1);
  out.I32(arrow2);
  // The third point is stored as it is: readers of every version take it so.
  if (IsLine3()) {
    out.I32(thirdPoint.x());
    out.I32(thirdPoint.y());
  }
  out.U32(options);
  return true;
}

bool Rect::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  if (!body.U32(subtype)) return false;
  if (version < 4 && !body.Skip(8)) return false;
  int32_t first = 0, second = 0;
  if (!body.I32(first) || !body.I32(second)) return false;
  if (IsLine()) arrow1 = std::clamp(first, 0, 5);
  // A dimension line has one head style for both ends: the first stored value sets both, and the
  // second is read but not used.
  if (IsLine3()) arrow1 = arrow2 = std::clamp(first, 0, 2);
  if (IsLine()) arrow2 = std::clamp(second, 0, 5);
  if (subtype == kArrow) arrow2 = std::clamp(second, 0, 2);
  // Version 15 falls between this test and the one for the options: it has neither the 16 bytes
  // nor the option bits, which then stay 0.
  if (version >= 4 && version <= 14 && !body.Skip(16)) return false;
  if (IsLine3()) {
    int32_t x = 0, y = 0;
    if (!body.I32(x) || !body.I32(y)) return false;
    thirdPoint = QPoint(x, y);
    pointCount = 3;
  }
  if (version > 15 && !body.U32(options)) return false;
  // Unknown bits mean nothing, and kept they could end the written record in the
  // bytes that mark a three-point rectangle.
  options &= kKnownOptions;
  return true;
}

// ---- Values.

int Rect::GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const {
  // Cleared first, so a dimension line still waiting for its third point returns 0 with an empty
  // list.
  out.clear();
  const double s = PixelsPerUnit();
  if (IsLine3()) {
    if (pointCount < 3) return 0;
    const std::array<QPointF, 2> feet = Feet();
    out = {{feet[0].x() / s, feet[0].y() / s}, {feet[1].x() / s, feet[1].y() / s}};
    return 2;
  }
  out = {{bounds.left / s, bounds.top / s}, {bounds.right / s, bounds.bottom / s}};
  return 2;
}

// For points (10, 20) and (50, 10) at 2 pixels per unit the box is 40 * 10 = 400, which gives 100
// for the rectangle and about 78.5 for the ellipse.
bool Rect::GetArea(double* out) const {
  const double s = PixelsPerUnit();
  const double box = std::fabs(Diff(bounds.right, bounds.left)) * std::fabs(Diff(bounds.bottom, bounds.top));
  if (subtype == kRectangle) {
    *out = box / (s * s);
    return true;
  }
  if (subtype == kEllipse) {
    *out = box * std::numbers::pi / 4 / (s * s);
    return true;
  }
  return false;
}

// Closed shapes give their perimeter. A dimension line needs no third point here: its feet lie on
// a parallel to the segment, so they are as far apart as the placed points.
bool Rect::GetLength(double* out) const {
  const double s = PixelsPerUnit();
  const double w = std::fabs(Diff(bounds.right, bounds.left)) / s, h = std::fabs(Diff(bounds.bottom, bounds.top)) / s;
  if (subtype == kRectangle) {
    *out = 2 * (w + h);
  } else if (subtype == kEllipse) {
    if (bounds.left == bounds.right) *out = 2 * h;
    else if (bounds.top == bounds.bottom) *out = 2 * w;
    else *out = EllipsePerimeter(w / 2, h / 2);
  } else if (IsLine() || IsLine3()) {
    *out = std::sqrt(w * w + h * h);
  } else {
    return false;
  }
  return true;
}

bool Rect::GetAngle(double* out) const {
  if (!IsLine() && !IsLine3()) return false;
  *out = LineAngle(Point1(), Point2());
  return true;
}

namespace {

bool Give(double out[2], QPointF p, double s) {
  out[0] = p.x() / s;
  out[1] = p.y() / s;
  return true;
}

}  // namespace

// For the two-point shapes end point 1 is the point placed second and GetEndPoint2 gives the
// first; a dimension line gives its feet in placing order.
bool Rect::GetEndPoint1(double out[2]) const {
  if (subtype == kRectangle || IsLine() || subtype == kArrow) return Give(out, Point2(), PixelsPerUnit());
  if (IsPlacedLine3()) return Give(out, Feet()[0], PixelsPerUnit());
  return false;
}

bool Rect::GetEndPoint2(double out[2]) const {
  if (subtype == kRectangle || IsLine() || subtype == kArrow) return Give(out, Point1(), PixelsPerUnit());
  if (IsPlacedLine3()) return Give(out, Feet()[1], PixelsPerUnit());
  return false;
}

bool Rect::GetCenter(double out[2]) const {
  if (IsLine3()) {
    if (pointCount < 3) return false;
    const std::array<QPointF, 2> feet = Feet();
    return Give(out, (feet[0] + feet[1]) / 2, PixelsPerUnit());
  }
  const double s = PixelsPerUnit();
  out[0] = (double(bounds.left) + bounds.right) / (2 * s);
  out[1] = (double(bounds.top) + bounds.bottom) / (2 * s);
  return true;
}

bool Rect::GetRadiusPair(double out[2]) const {
  if (subtype != kEllipse) return false;
  const double s = PixelsPerUnit();
  out[0] = std::fabs(Diff(bounds.left, bounds.right)) / (2 * s);
  out[1] = std::fabs(Diff(bounds.top, bounds.bottom)) / (2 * s);
  return true;
}

bool Rect::GetWidth(double* out) const {
  if (subtype != kRectangle) return false;
  *out = std::fabs(Diff(bounds.right, bounds.left)) / PixelsPerUnit();
  return true;
}

bool Rect::GetHeight(double* out) const {
  if (subtype != kRectangle) return false;
  *out = std::fabs(Diff(bounds.bottom, bounds.top)) / PixelsPerUnit();
  return true;
}

bool Rect::GetEccentricity(double* out) const {
  if (subtype != kEllipse || bounds.left == bounds.right || bounds.top == bounds.bottom) return false;
  const double r = std::fabs(Diff(bounds.left, bounds.right)) / std::fabs(Diff(bounds.top, bounds.bottom));
  // The ratio is turned to at most 1, so it doesn't matter which axis is longer: 4 by 2 gives q =
  // 4, then 0.25, and an eccentricity of about 0.866. A circle gives 0.
  double q = r * r;
  if (q > 1) q = 1 / q;
  *out = std::sqrt(1 - q);
  return true;
}

bool Rect::GetRegionStats(RegionStats& out) {
  const CLayerContainer* c = Container();
  if (!bComplete || c == nullptr || c->statsImage == nullptr || c->statsImage->empty()) return false;
  if (subtype == kRectangle) return RectangleRegionStats(*c->statsImage, Point1(), Point2(), out);
  if (subtype == kEllipse) return EllipseRegionStats(*c->statsImage, Point1(), Point2(), out);
  return false;
}

}  // namespace kestrix
