/*
 * Builds, stores and measures shapes made of point lists, with the record kind choosing the rules
 * in most methods. Coordinates stay in image pixels; the value getters convert lengths with
 * PixelsPerUnit and areas with its square, and report failure through their return value. For kind
 * 5 the points are only input: Fit derives centre, foci, axes and angle from them, so it must run
 * after the points or the three-point option change and before those values are read. The record
 * methods depend on one layout, since GetRecordSize predicts what WriteRecord puts out and
 * ReadRecord takes the fields back in that order.
 */
#include "poly_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/dib.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "region_statistics.h"
#include "shape_geometry.h"

namespace kestrix {

// Adds (x1 - x2) * (y1 + y2) for each edge, the closing edge included, which gives twice the
// signed area; fabs makes the result independent of the drawing direction. For (0, 0), (2, 0), (2,
// 2), (0, 2) only the third edge contributes, 2 * 4 = 8, so the area is 4.
double PolygonArea(std::span<const QPoint> p) {
  const size_t n = p.size();
  if (n == 0) return 0;
  double sum = 0;
  // The closing term first, then the rest in order: no division by n per vertex.
  const auto term = [](const QPoint& a, const QPoint& b) { return (double(a.x()) - b.x()) * (double(b.y()) + a.y()); };
  for (size_t i = 0; i + 1 < n; ++i) sum += term(p[i], p[i + 1]);
  sum += term(p[n - 1], p[0]);
  return std::fabs(sum) / 2;
}

double PolylineLength(std::span<const QPoint> p, bool closed) {
  double sum = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) sum += PointDistance(p[i], p[i + 1]);
  // Two closed points count their one segment twice, which matches the two segments
  // GetSegmentCount reports for kind 6.
  if (closed && p.size() >= 2) sum += PointDistance(p.back(), p.front());
  return sum;
}

// c is the law of cosines with its sign turned, so pi - acos(c) is the angle inside the corner: a
// right angle gives c = 0 and pi / 2, a straight line gives c = 1 and pi. The clamp keeps rounding
// from pushing c outside the domain of acos.
double VertexAngle(QPoint a, QPoint v, QPoint b) {
  // With V on A or B the division below would be by zero.
  if (a == v || v == b || a == b) return 0;
  const double va = PointDistance(v, a), vb = PointDistance(v, b), ab = PointDistance(a, b);
  const double c = std::clamp((ab * ab - va * va - vb * vb) / (2 * va * vb), -1.0, 1.0);
  return std::numbers::pi - std::acos(c);
}

Poly::Poly(const MeasurementState& settings, int32_t k) : Mobj(settings, k) {}

// `first` only sets the bounds. `points` stays empty until a point is added, and until then the
// label anchor and reference point fall back to the bounds.
Poly::Poly(const MeasurementState& settings, int32_t k, QPoint first, uint32_t opts)
    : Mobj(settings, k, RectI{first.x(), first.y(), first.x(), first.y()}) {
  options = opts;
  const MeasureTypeDefaults& d = settings.defaults;
  const auto pen = [this](const TypeDefaults& t) {
    logpen.lopnStyle = t.penStyle;
    logpen.lopnWidthX = int32_t(t.penWidth);
    logpen.lopnColor = t.penColor;
  };
  const auto connection = [this](const TypeDefaults& t) {
    // Only sets the bit; a zero default leaves a bit passed in `opts` alone.
    if (t.bConnectionPoint != 0) options |= kConnectionPoint;
  };
  const auto filled = [&](const TypeDefaults& t) {
    labelMix = t.labelMix;
    bBrush = int32_t(t.bBrush);
    pen(t);
    logbrush.lbColor = t.brushColor;
  };
  switch (kind) {
    case 3:
    case 5: {
      const TypeDefaults& t = d[kind == 3 ? TypeKey::RECTANGLE : TypeKey::ELLIPSE];
      filled(t);
      if (t.bCross != 0) options |= kCross;
      break;
    }
    case 16: labelMix = d[TypeKey::CURVE1].labelMix, pen(d[TypeKey::CURVE1]), connection(d[TypeKey::CURVE1]); break;
    case 17:
      labelMix = d[TypeKey::CURVE2].labelMix, labelpos = uint8_t(d[TypeKey::CURVE2].labelpos);
      pen(d[TypeKey::CURVE2]), connection(d[TypeKey::CURVE2]);
      break;
    case 19:
      labelMix = d[TypeKey::LINEMULTI].labelMix, labelpos = uint8_t(d[TypeKey::LINEMULTI].labelpos);
      pen(d[TypeKey::LINEMULTI]);
      break;
    case 22: labelMix = d[TypeKey::POLYHOLLOWNESS].labelMix, pen(d[TypeKey::POLYHOLLOWNESS]); break;
    case 26: labelMix = d[TypeKey::POLY2].labelMix, pen(d[TypeKey::POLY2]); break;
    case 29:
    case 30: labelMix = d[TypeKey::NCR].labelMix, pen(d[TypeKey::NCR]); break;
    default: filled(d[TypeKey::POLY]), connection(d[TypeKey::POLY]); break;
  }
  InitDefaultLabelKeys();
}

Poly::~Poly() {
  // The tools hold plain pointers to objects under construction, which IsBeingCreated compares
  // with `this`, so they are told before this one goes.
  if (LayerServices* services = Services()) services->tools.ForgetToolObject(this);
}

void Poly::Reset() {
  Mobj::Reset();
  points.clear();
  points.shrink_to_fit();
  points2.clear();
  points2.shrink_to_fit();
  secondOutline = false;
  fitValid = false;
}

int Poly::GetMeasureType() const {
  switch (kind) {
    case 3: return 33;
    case 5: return (options & kThreePoint) != 0 ? 32 : 31;
    case 16: return 24;
    case 17: return 25;
    case 19: return 30;
    case 22: return 37;
    case 26: return 34;
    case 29: return 42;
    case 30: return 43;
    default: return 8;
  }
}

bool Poly::HasValueLabel() const {
  const size_t n = points.size(), n2 = points2.size();
  switch (kind) {
    case 5: return fitValid;
    case 16:
    case 17:
    case 19: return n >= 2;
    case 22:
    case 29:
    case 30: return n >= 3 && n2 >= 3;
    default: return n >= 3;
  }
}

bool Poly::IsBeingCreated() const {
  const LayerServices* s = Services();
  return s != nullptr && std::find(s->tools.building.begin(), s->tools.building.end(), this) != s->tools.building.end();
}

void Poly::GetGeometry(ObjectGeometry& out) const {
  Mobj::GetGeometry(out);
  out.kind = kind;
  out.points = points;
  if (HasTwoOutlines()) out.points.insert(out.points.end(), points2.begin(), points2.end());
  // Both outlines form one list in `out.points`, so the two counts tell a reader where the second
  // begins.
  if (HasTwoOutlines()) out.values = {double(points.size()), double(points2.size())};
}

// With too few points it returns without touching fitValid, so code that shortens the list has to
// clear the flag itself, as DropLastPoint does. A failed fit clears the flag and leaves the old
// numbers in place.
void Poly::Fit() {
  if (kind != 5) return;
  std::optional<EllipseResult> e;
  if ((options & kThreePoint) != 0) {
    if (points.size() <= 2) return;
    e = EllipseFromThreePoints(points[0], points[1], points[2]);
  } else {
    if (points.size() <= 4) return;
    e = FitEllipseFivePoints({points[0], points[1], points[2], points[3], points[4]});
  }
  fitValid = e.has_value();
  if (!e) return;
  fitCenter = e->centre;
  focus1 = e->focus1;
  focus2 = e->focus2;
  semiA = e->a;
  semiB = e->b;
  fitAngle = e->theta;
}

void Poly::ShiftOrigin(int dx, int dy) {
  Mobj::ShiftOrigin(dx, dy);
  for (std::vector<QPoint>* outline : {&points, &points2}) {
    for (QPoint& p : *outline) p = QPoint(MinusOrigin(p.x(), dx), MinusOrigin(p.y(), dy));
  }
  // The centre and foci are image positions too and must follow the points.
  Fit();
}

uint32_t Poly::GetLabelAnchor(QPoint* out) const {
  // The view origin is not added here. The sum of point and offset is formed in 64 bits, so
  // extreme stored values do not overflow it.
  const ViewMapping m = CurrentMapping();
  const QPoint first = points.empty() ? QPoint(bounds.left, bounds.top) : points.front();
  *out = QPoint(ToInt(ScaleToView(int64_t(first.x()) + labelOffset.x(), m)),
                ToInt(ScaleToView(int64_t(first.y()) + labelOffset.y(), m)));
  return 4;
}

QPoint* Poly::GetReferencePoint(QPoint* out) const {
  *out = points.empty() ? QPoint(bounds.left, bounds.top) : points.front();
  return out;
}

// ---- Record.

namespace {

// Kinds 16, 26 and 30 store 16-bit pairs from version 6 on; earlier records hold 32-bit pairs.
// This covers the first outline only: ReadRecord takes the second outline of kind 30 as packed
// whatever the version.
bool PackedFirst(int32_t kind, uint8_t version) { return (kind == 16 || kind == 26 || kind == 30) && version >= 6; }

// Reads `count` points, refusing a count that is negative, above the limit or
// larger than what is left of the record before anything is allocated.
bool ReadOutline(RecordReader& in, std::vector<QPoint>& out, bool packed) {
  int32_t count = 0;
  if (!in.I32(count)) return false;
  // The cast turns a negative count into a huge one, -1 into 4294967295, so one comparison refuses
  // both cases.
  if (uint32_t(count) > Poly::kMaxStoredPoints) return false;
  const size_t each = packed ? 4 : 8;
  if (size_t(count) * each > in.remaining()) return false;
  out.clear();
  out.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    if (packed) {
      uint32_t xy = 0;
      if (!in.U32(xy)) return false;
      // x is the low half and y the high half, both sign-extended: 0xFFFF0005 becomes (5, -1).
      out.emplace_back(int16_t(xy & 0xFFFF), int16_t(xy >> 16));
    } else {
      int32_t x = 0, y = 0;
      if (!in.I32(x) || !in.I32(y)) return false;
      out.emplace_back(x, y);
    }
  }
  return true;
}

}  // namespace

// The fixed bytes are a 4-byte count per outline and 4 for the options, with 4 more for the tag of
// kind 3: 8 for a plain outline, 12 for two outlines or kind 3. A change in WriteRecord needs the
// same change here.
uint32_t Poly::GetRecordSize() const {
  const bool packed = IsFreehand();
  uint32_t size = GetBaseRecordSize() + uint32_t(points.size()) * (packed ? 4 : 8);
  if (kind == 3) return size + 12;
  if (kind == 22 || kind == 29) return size + uint32_t(points2.size()) * 8 + 12;
  if (kind == 30) return size + uint32_t(points2.size()) * 4 + 12;
  return size + 8;
}

bool Poly::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  out.I32(int32_t(points.size()));
  WritePoints(out, points, dx, dy, IsFreehand());
  if (HasTwoOutlines()) {
    out.I32(int32_t(points2.size()));
    WritePoints(out, points2, dx, dy, kind == 30);
  }
  out.U32(options);
  if (kind == 3) out.Bytes("POLY");
  return true;
}

bool Poly::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  if (!ReadOutline(body, points, PackedFirst(kind, version))) return false;
  if (HasTwoOutlines() && !ReadOutline(body, points2, kind == 30)) return false;
  // Records up to version 13 carry no options, which then keep their value from construction.
  if (version > 13 && !body.U32(options)) return false;
  if (kind == 3 && !body.Skip(4)) return false;
  // Comes last because the three-point bit in the options decides which fit is used. Points that
  // allow no ellipse do not fail the read; they leave the shape without a valid fit.
  Fit();
  return true;
}

// ---- Values.

bool Poly::GetArea(double* out) const {
  // s is pixels per unit, so an area is divided by its square: 100 square pixels at s = 2 give 25.
  // For a two-outline shape this is the area of the first outline; GetAreaPair gives both.
  const double s = PixelsPerUnit();
  const size_t n = points.size();
  if ((kind == 6 || kind == 22 || kind == 26 || kind == 29 || kind == 30) && n > 2) {
    *out = PolygonArea(points) / (s * s);
    return true;
  }
  // The product of two sides is the area only because editing keeps the third point square to the
  // first side.
  if (kind == 3 && n >= 3) {
    *out = PointDistance(points[0], points[1]) * PointDistance(points[1], points[2]) / (s * s);
    return true;
  }
  if (kind == 5 && fitValid) {
    *out = std::numbers::pi * semiA * semiB / (s * s);
    return true;
  }
  return false;
}

bool Poly::GetAreaPair(double out[2]) const {
  if (!HasTwoOutlines() || points.size() <= 2 || points2.size() <= 2) return false;
  const double s2 = PixelsPerUnit() * PixelsPerUnit();
  out[0] = PolygonArea(points) / s2;
  out[1] = PolygonArea(points2) / s2;
  return true;
}

bool Poly::GetLength(double* out) const {
  const double s = PixelsPerUnit();
  if (kind == 3) {
    if (points.size() < 3) return false;
    *out = 2 * (PointDistance(points[1], points[2]) + PointDistance(points[0], points[1])) / s;
    return true;
  }
  if (HasTwoOutlines()) return false;
  if (kind == 5) {
    if (!fitValid) return false;
    *out = EllipsePerimeter(semiA, semiB) / s;
    return true;
  }
  *out = PolylineLength(points, kind == 6) / s;
  return true;
}

bool Poly::GetAngle(double* out) const {
  const size_t n = points.size();
  if ((kind == 3 || kind == 19) && n >= 2) {
    *out = LineAngle(points[0], points[1]);
    return true;
  }
  // While the shape is being built this is the angle at point n - 2, since the last point still
  // follows the mouse. Once finished, these kinds have no single angle and the method returns
  // false.
  if ((kind == 6 || kind == 17) && n > 2 && IsBeingCreated()) {
    *out = VertexAngle(points[n - 3], points[n - 2], points[n - 1]);
    return true;
  }
  // Adding pi to a negative angle describes the same axis: -pi/4 becomes 3pi/4.
  if (kind == 5 && fitValid) {
    *out = fitAngle < 0 ? fitAngle + std::numbers::pi : fitAngle;
    return true;
  }
  return false;
}

bool Poly::GetCenter(double out[2]) const {
  const double s = PixelsPerUnit();
  // The mean of the vertices, not the centroid of the area.
  const auto mean = [&]() {
    if (points.empty()) return false;
    double x = 0, y = 0;
    for (const QPoint& p : points) x += p.x(), y += p.y();
    out[0] = x / (double(points.size()) * s);
    out[1] = y / (double(points.size()) * s);
    return true;
  };
  if (kind == 6 || kind == 17 || kind == 19 || kind == 26) return mean();
  // Points 0 and 2 are opposite corners, so their middle is the centre.
  if (kind == 3) {
    if (points.size() <= 2) return false;
    out[0] = (double(points[0].x()) + points[2].x()) / 2 / s;
    out[1] = (double(points[0].y()) + points[2].y()) / 2 / s;
    return true;
  }
  if (kind == 5) {
    if (!fitValid) return mean();
    out[0] = fitCenter.x() / s;
    out[1] = fitCenter.y() / s;
    return true;
  }
  return false;
}

bool Poly::GetRadiusPair(double out[2]) const {
  if (kind != 5 || !fitValid) return false;
  out[0] = semiA / PixelsPerUnit();
  out[1] = semiB / PixelsPerUnit();
  return true;
}

bool Poly::GetWidth(double* out) const {
  if (kind != 3 || points.size() < 2) return false;
  *out = PointDistance(points[0], points[1]) / PixelsPerUnit();
  return true;
}

bool Poly::GetHeight(double* out) const {
  if (kind != 3 || points.size() < 3) return false;
  *out = PointDistance(points[1], points[2]) / PixelsPerUnit();
  return true;
}

bool Poly::GetEccentricity(double* out) const {
  if (kind != 5 || !fitValid) return false;
  double q = (semiA / semiB) * (semiA / semiB);
  // Makes the result the same whichever axis is longer: semi-axes 5 and 3 give q = 25/9, turned to
  // 9/25, and an eccentricity of 0.8.
  if (q > 1) q = 1 / q;
  *out = std::sqrt(1 - q);
  return true;
}

int Poly::GetSegmentCount() const {
  const int n = int(points.size());
  if (kind == 17 || kind == 19) return n < 2 ? 0 : n - 1;
  if (kind == 6) return n < 2 ? 0 : n;
  return 0;
}

// An index of -1 asks for the last placed segment; for kind 6 that is the one between the last two
// points, not the closing one. Other indexes of kind 6 wrap: with n = 4, segment 3 runs from point
// 3 to point 0.
bool Poly::GetSegmentLength(int i, double& out) const {
  const int n = int(points.size());
  const double s = PixelsPerUnit();
  if (kind == 17 || kind == 19) {
    if (i == -1 && n >= 2) i = n - 2;
    if (i < 0 || i + 1 >= n) return false;
    out = PointDistance(points[size_t(i)], points[size_t(i) + 1]) / s;
    return true;
  }
  if (kind != 6 || n < 2) return false;
  if (i == -1) {
    out = PointDistance(points[size_t(n) - 2], points[size_t(n) - 1]) / s;
    return true;
  }
  if (i < 0 || i >= n) return false;
  if (n == 2) {
    out = PointDistance(points[0], points[1]) / s;
    return true;
  }
  out = PointDistance(points[size_t(i)], points[size_t((i + 1) % n)]) / s;
  return true;
}

int Poly::GetVertexAngleCount() const {
  const int n = int(points.size());
  if (kind == 17) return n < 3 ? 0 : n - 2;
  if (kind == 6) return n < 3 ? 0 : n;
  return 0;
}

// Index i means vertex i + 1 for an open curve, whose ends have no angle, and vertex i for a
// polygon, where the neighbours wrap: i = 0 of 4 uses points 3, 0 and 1.
bool Poly::GetVertexAngle(int i, double* out) const {
  const int n = int(points.size());
  if (i < 0) return false;
  if (kind == 17 && i < n - 2) {
    *out = VertexAngle(points[size_t(i)], points[size_t(i) + 1], points[size_t(i) + 2]);
    return true;
  }
  if (kind == 6 && n > 2 && i < n) {
    *out = VertexAngle(points[size_t((i + n - 1) % n)], points[size_t(i)], points[size_t((i + 1) % n)]);
    return true;
  }
  return false;
}

bool Poly::GetRegionStats(RegionStats& out) {
  const CLayerContainer* c = Container();
  // An unfinished shape or a missing or empty image gives false before the image is used.
  if (!bComplete || c == nullptr || c->statsImage == nullptr || c->statsImage->empty()) return false;
  const Dib& image = *c->statsImage;
  // The freehand polygon is a polygon like the one placed by clicks.
  if ((kind == 6 || kind == 26) && points.size() >= 3) return PolygonRegionStats(image, points, out);
  if (kind == 3 && points.size() >= 3) {
    double theta = 0;
    if (!GetAngle(&theta)) return false;
    return ThreePointRectRegionStats(image, points[0], points[1], points[2], theta, out);
  }
  if (kind == 5 && fitValid) return FocalEllipseRegionStats(image, fitCenter, semiA, focus1, focus2, out);
  return false;
}

}  // namespace kestrix
