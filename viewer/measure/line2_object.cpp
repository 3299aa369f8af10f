// The two-line object's geometry, the constraints that keep its lines parallel or
// perpendicular, and its measured values.
#include "line2_object.h"

#include <algorithm>
#include <cmath>

#include "handles_hit_tests.h"
#include "measurement_module.h"
#include "shape_geometry.h"

namespace kestrix {

namespace {

// Coordinates nearer than this count as equal. Whole-pixel coordinates differ by at least 1, so
// for them it is a plain equality test.
constexpr double kLine2Epsilon = 1.1920928955078125e-07;

struct Line2SubtypeRow {
  int32_t kind;
  int measureType;
  TypeKey style;      // pen and label defaults
  TypeKey auxiliary;  // auxiliary lines' defaults
};
// Rows are found by subtype, so their order must follow the subtype constants. Rows 1 and 2 share
// kind 9, and only the measure type tells them apart.
constexpr std::array<Line2SubtypeRow, Line2::kSubtypeCount> kLine2Subtypes = {{
    {8, 10, TypeKey::PARALLEL, TypeKey::PARALLEL},
    {9, 11, TypeKey::VERTICAL, TypeKey::VERTICAL},
    {9, 18, TypeKey::VERTICAL, TypeKey::VERTICAL},
    {14, 23, TypeKey::PARALLEL4, TypeKey::PARALLEL4},
    {20, 35, TypeKey::PROFILEDEGREE, TypeKey::PARALLEL},
    {23, 38, TypeKey::FLATNESSRATIO, TypeKey::PARALLEL},
    {25, 39, TypeKey::PARALLELANY, TypeKey::PARALLELANY},
    {27, 40, TypeKey::PARALLEL3, TypeKey::PARALLEL3},
    {28, 41, TypeKey::VERTICALANY, TypeKey::VERTICALANY},
}};

// Must pass before a subtype is used as an index into the table.
bool IsLine2Subtype(int32_t subtype) { return subtype >= 0 && subtype < Line2::kSubtypeCount; }

QPointF Line2Mid(QPointF a, QPointF b) { return {(a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5}; }

// The general foot of C on A-B (neither vertical nor horizontal): x and y unrounded.
QPointF GeneralLineFoot(QPointF a, QPointF b, QPointF c) {
  const double s = (a.y() - b.y()) / (a.x() - b.x());
  const double u = c.x() / s + c.y();
  const double x = (u - (a.y() - a.x() * s)) / (1 / s + s);
  return {x, u - x / s};
}

}  // namespace

// ---- Geometry.

double SideProduct(QPoint a, QPoint b, QPoint r, QPoint t) {
  if (a.x() == b.x()) return (double(r.x()) - a.x()) * (double(t.x()) - a.x());
  if (a.y() == b.y()) return (double(r.y()) - a.y()) * (double(t.y()) - a.y());
  const double m = (double(b.y()) - a.y()) / (double(b.x()) - a.x());
  const double c = a.y() - a.x() * m;
  return (r.y() - (r.x() * m + c)) * (t.y() - (t.x() * m + c));
}

QPointF FootOnLine(QPoint a, QPoint b, QPoint c) {
  // Equal points a and b also land here and are treated as a vertical line, which avoids a
  // division by zero.
  if (a.x() == b.x()) return QPointF(a.x(), c.y());
  if (a.y() == b.y()) return QPointF(c.x(), a.y());
  return GeneralLineFoot(a, b, c);
}

namespace {

// The rounded foot for points given as doubles (centre lines, dimension anchors).
QPoint FootRoundedF(QPointF a, QPointF b, QPointF c) {
  // Exact comparison works because the line ends passed in are whole or half pixels, which a
  // double holds without error.
  if (a.x() == b.x()) return {RoundHalfUp(a.x()), RoundHalfUp(c.y())};
  if (a.y() == b.y()) return {RoundHalfUp(c.x()), RoundHalfUp(a.y())};
  const QPointF f = GeneralLineFoot(a, b, c);
  return {RoundHalfUp(f.x()), RoundHalfUp(f.y())};
}

}  // namespace

QPoint FootRounded(QPoint a, QPoint b, QPoint c) { return FootRoundedF(a, b, c); }

// Differs from FootRounded in the sloped case: (11.1, 3.7) becomes (11, 3) here and (11, 4) there.
// The two are not interchangeable, since a foot stored with one would not equal a later result of
// the other.
QPoint FootTruncated(QPoint a, QPoint b, QPoint c) {
  if (a.x() == b.x()) return {a.x(), c.y()};
  if (a.y() == b.y()) return {c.x(), a.y()};
  const QPointF f = GeneralLineFoot(a, b, c);
  return {TruncateToInt(f.x()), TruncateToInt(f.y())};
}

// Moves t square to a-b until it lies on the parallel through n. With a (0,0), b (10,10), n (0,5),
// t (10,5): u = 15, x = (15 - 5) / 2 = 5 and y = 10. On a sloped line the result is rounded, so
// repeated calls on their own output can drift; start from the original points instead.
void ProjectParallel(QPoint& t, QPoint n, QPoint a, QPoint b) {
  if (a.x() == b.x()) {
    t.setX(n.x());
  } else if (a.y() == b.y()) {
    t.setY(n.y());
  } else {
    const double s = (double(b.y()) - a.y()) / (double(b.x()) - a.x());
    const double u = t.x() / s + t.y();
    const double x = (u - (n.y() - n.x() * s)) / (1 / s + s);
    t = QPoint(RoundHalfUp(x), RoundHalfUp(u - x / s));
  }
}

// The counterpart of ProjectParallel: t slides in the direction of a-b until it lies on the
// perpendicular through n. h is where the parallel through t cuts the y axis. With a (0,0), b
// (10,10), n (0,10), t (10,10): h = 0, x = 10 / 2 = 5, y = 5.
void ProjectPerpendicular(QPoint& t, QPoint n, QPoint a, QPoint b) {
  if (a.x() == b.x()) {
    t.setY(n.y());
  } else if (a.y() == b.y()) {
    t.setX(n.x());
  } else {
    const double s = (double(b.y()) - a.y()) / (double(b.x()) - a.x());
    const double h = t.y() - t.x() * s;
    const double x = (n.x() / s + n.y() - h) / (1 / s + s);
    t = QPoint(RoundHalfUp(x), RoundHalfUp(x * s + h));
  }
}

// Measures to the endless line through a and b, not to the stretch between them. If a and b
// coincide, the horizontal gap is returned.
double PointLineDistance(QPointF p, QPointF a, QPointF b) {
  if (std::fabs(a.x() - b.x()) < kLine2Epsilon) return std::fabs(p.x() - a.x());
  if (std::fabs(a.y() - b.y()) < kLine2Epsilon) return std::fabs(p.y() - a.y());
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  return std::fabs(dx * (p.y() - a.y()) - dy * (p.x() - a.x())) / std::sqrt(dx * dx + dy * dy);
}

namespace {

// Over doubles that hold integers (the doubled centre lines are sums of points).
double LineLineDistanceF(QPointF a, QPointF b, QPointF c, QPointF d) {
  // One vertical line of the two is enough here, as rounding can leave its partner slightly
  // tilted.
  if (a.x() == b.x() || c.x() == d.x()) return std::fabs(c.x() - a.x());
  if (a.y() == b.y() || c.y() == d.y()) return std::fabs(c.y() - a.y());
  const double dx = a.x() - b.x(), dy = a.y() - b.y(), k = dy / dx;
  return std::fabs((a.x() - a.y() / k - (c.x() - c.y() / k)) * dy) / std::sqrt(dx * dx + dy * dy);
}

// The centre line of a pair with each end the sum of its two points.
std::array<QPointF, 2> DoubledCentreLine(QPoint p0, QPoint p1, QPoint p2, QPoint p3) {
  const auto sum = [](QPoint a, QPoint b) { return QPointF(double(a.x()) + b.x(), double(a.y()) + b.y()); };
  // If p1 and p3 lie on the same side of p0-p2, both lines run the same way and ends pair up in
  // order. Otherwise they were drawn in opposite directions and are paired crosswise, or the
  // centre line would collapse towards a point. For (0,0)-(10,0) with (10,4)-(0,4) the sums are
  // (0,4) and (20,4), the same as with the second line reversed.
  if (SideProduct(p0, p2, p1, p3) >= 0) return {sum(p0, p2), sum(p1, p3)};
  return {sum(p0, p3), sum(p1, p2)};
}

}  // namespace

double LineLineDistance(QPoint a, QPoint b, QPoint c, QPoint d) { return LineLineDistanceF(a, b, c, d); }

// The copy keeps length and direction and has its midpoint at p.
std::array<QPointF, 2> ParallelCopy(QPoint a, QPoint b, QPointF p) {
  const QPointF shift = p - Line2Mid(a, b);
  return {QPointF(a) + shift, QPointF(b) + shift};
}

std::array<QPointF, 2> CentreLine(QPoint p0, QPoint p1, QPoint p2, QPoint p3) {
  const std::array<QPointF, 2> doubled = DoubledCentreLine(p0, p1, p2, p3);
  return {doubled[0] * 0.5, doubled[1] * 0.5};
}

// ---- The object.

int32_t Line2::KindOfSubtype(int32_t st) { return IsLine2Subtype(st) ? kLine2Subtypes[size_t(st)].kind : -1; }

// Searches by measure type because the kind is not unique. An unknown tool type gives -1, which
// must not be used as a table index.
int32_t Line2::SubtypeOfToolType(int toolType) {
  for (int32_t st = 0; st < kSubtypeCount; ++st) {
    if (kLine2Subtypes[size_t(st)].measureType == toolType) return st;
  }
  return -1;
}

Line2::Line2(const MeasurementState& settings) : Mobj(settings, 8) {
  // No form is given here, so the auxiliary pen starts from the PARALLEL defaults.
  const TypeDefaults& aux = settings.defaults[TypeKey::PARALLEL];
  blogpenx = aux.blogpenx != 0 ? 1 : 0;
  logpenx.lopnStyle = aux.auxPenStyle;
  logpenx.lopnWidthX = int32_t(aux.auxPenWidth);
  logpenx.lopnColor = aux.auxPenColor;
}

Line2::Line2(const MeasurementState& settings, int32_t st, QPoint start)
    : Mobj(settings, 8, RectI{start.x(), start.y(), start.x(), start.y()}) {
  // An unknown form becomes kParallel2, which keeps the table lookup below in range.
  subtype = IsLine2Subtype(st) ? st : kParallel2;
  if (IsAnyPoint()) {
    // The second copy is the end that follows the mouse until the next click. Open-ended forms
    // keep their points in pointList, the others in points with pointCount, so code for both has
    // to ask IsAnyPoint first.
    pointList = {start, start};
  } else {
    pointCount = 2;
    points[0] = points[1] = start;
  }
  const Line2SubtypeRow& row = kLine2Subtypes[size_t(subtype)];
  const TypeDefaults& style = settings.defaults[row.style];
  logpen.lopnStyle = style.penStyle;
  logpen.lopnWidthX = int32_t(style.penWidth);
  logpen.lopnColor = style.penColor;
  labelMix = style.labelMix;
  // kParallel3 skips the auxiliary pen, so those fields keep their initial values.
  if (subtype != kParallel3) {
    const TypeDefaults& aux = settings.defaults[row.auxiliary];
    blogpenx = aux.blogpenx != 0 ? 1 : 0;
    logpenx.lopnStyle = aux.auxPenStyle;
    logpenx.lopnWidthX = int32_t(aux.auxPenWidth);
    logpenx.lopnColor = aux.auxPenColor;
  }
  if (subtype == kParallelAny && style.cumulative != 0) optionFlags |= kCumulative;
  InitDefaultLabelKeys();
}

Line2::~Line2() = default;

const TypeDefaults& Line2::StyleDefaults() const {
  // An out-of-range subtype falls back to row 0, so the reference returned is valid either way.
  return Settings().defaults[kLine2Subtypes[size_t(IsLine2Subtype(subtype) ? subtype : 0)].style];
}

const TypeDefaults& Line2::AuxiliaryDefaults() const {
  return Settings().defaults[kLine2Subtypes[size_t(IsLine2Subtype(subtype) ? subtype : 0)].auxiliary];
}

int Line2::GetKind() const { return KindOfSubtype(subtype); }

// Unlike GetKind, which answers -1, an invalid subtype reads as 10 here, the measure type of row
// 0.
int Line2::GetMeasureType() const { return IsLine2Subtype(subtype) ? kLine2Subtypes[size_t(subtype)].measureType : 10; }

double Line2::SegmentLength(QPoint p, QPoint q) const {
  const double k = PixelsPerUnit();
  const double dx = std::fabs(double(p.x()) - q.x()) / k, dy = std::fabs(double(p.y()) - q.y()) / k;
  return std::sqrt(dx * dx + dy * dy);
}

// Open-ended forms hand over their points but keep kind -1. Every other form gives a kind and
// points once complete, except kParallel3, which has no code here and leaves the points empty.
void Line2::GetGeometry(ObjectGeometry& out) const {
  out.name = GetName();
  out.kind = -1;
  out.points.clear();
  if (IsAnyPoint()) {
    out.points = pointList;
    return;
  }
  // These codes repeat the kind column of the form table and have to be changed together with it.
  const int code = pointCount == 4 && subtype == kParallel2                                   ? 8
                   : pointCount == 4 && (subtype == kVertical4P || subtype == kVertical3P) ? 9
                   : pointCount == 4 && subtype == kProfileDegree                          ? 20
                   : pointCount == 4 && subtype == kFlatnessRatio                          ? 23
                   : pointCount == 8 && subtype == kParallel4                              ? 14
                                                                                           : -1;
  if (code < 0) return;
  out.kind = code;
  out.points.assign(points.begin(), points.begin() + pointCount);
}

uint32_t Line2::GetLabelAnchor(QPoint* out) const {
  QPoint at;
  if ((subtype == kProfileDegree || subtype == kFlatnessRatio) && pointCount >= 1) {
    at = points[0];
  } else if (IsAnyPoint() && !pointList.empty()) {
    at = pointList[0];
  } else {
    // The answer 0 means no anchor, and *out has not been written.
    return 0;
  }
  // The offset is added in image pixels before scaling, so the label keeps its place on the image
  // at any zoom. The sum is made in 64 bits so it cannot overflow.
  const ViewMapping m = CurrentMapping();
  *out = QPoint(ToInt(ScaleToView(int64_t(at.x()) + labelOffset.x(), m)),
                ToInt(ScaleToView(int64_t(at.y()) + labelOffset.y(), m)));
  return 4;
}

QPoint* Line2::GetReferencePoint(QPoint* out) const {
  if (IsAnyPoint()) {
    *out = pointList.empty() ? QPoint(0, 0) : pointList[0];
  } else {
    *out = points[0];
  }
  return out;
}

int Line2::GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const {
  out.clear();
  const double s = PixelsPerUnit();
  if (subtype == kParallel2 || subtype == kVertical4P || subtype == kVertical3P) {
    // An object still being drawn returns the points it has, up to four.
    for (int i = 0; i < std::clamp(pointCount, 0, 4); ++i) out.push_back({points[size_t(i)].x() / s, points[size_t(i)].y() / s});
  } else if (subtype == kParallel4 && pointCount == 8) {
    // Two pairs give the four ends of their centre lines, not the eight clicked points.
    for (const auto& line : {CentreLine(points[0], points[1], points[2], points[3]),
                             CentreLine(points[4], points[5], points[6], points[7])}) {
      for (const QPointF& p : line) out.push_back({p.x() / s, p.y() / s});
    }
  }
  return int(out.size());
}

int Line2::GetHandleCount() const { return IsAnyPoint() ? int(pointList.size()) : pointCount; }

bool Line2::GetHandlePos(double out[2], int handle) const {
  QPoint p(-1, -1);
  if (IsAnyPoint()) {
    // Handles are numbered from 1. On a bad number the output is left as it was.
    if (handle < 1 || size_t(handle) > pointList.size()) return false;
    p = pointList[size_t(handle - 1)];
  } else {
    if (handle < 1 || handle > std::min(pointCount, 8)) return false;
    p = points[size_t(handle - 1)];
  }
  out[0] = p.x();
  out[1] = p.y();
  return true;
}

// ---- Values.

bool Line2::GetLength(double* out) const {
  switch (subtype) {
    case kParallel2:
    case kVertical4P:
    case kProfileDegree:
    case kFlatnessRatio:
      if (pointCount < 2) return false;
      *out = SegmentLength(points[0], points[1]);
      return true;
    case kVertical3P:
      // The foot in points[3] can be filled in while pointCount is still 3. Until it differs from
      // the measured point there is no length to give.
      if (pointCount < 3 || (pointCount == 3 && points[3] == points[2])) return false;
      *out = SegmentLength(points[2], points[3]);
      return true;
    case kVerticalAny:
      if (pointList.size() < 2) return false;
      *out = SegmentLength(pointList[0], pointList[1]);
      return true;
    default: return false;
  }
}

bool Line2::GetSecondLength(double* out) const {
  // kVertical3P is missing on purpose of its layout: points 2 and 3 are what GetLength already
  // measures for it.
  if (pointCount != 4 ||
      !(subtype == kParallel2 || subtype == kVertical4P || subtype == kProfileDegree || subtype == kFlatnessRatio)) {
    return false;
  }
  *out = SegmentLength(points[2], points[3]);
  return true;
}

bool Line2::GetAngle(double* out) const {
  if (subtype == kProfileDegree || subtype == kFlatnessRatio) return false;
  if (IsAnyPoint()) {
    if (pointList.size() < 2) return false;
    *out = LineAngle(pointList[0], pointList[1]);
    return true;
  }
  if (pointCount < 2) return false;
  *out = LineAngle(points[0], points[1]);
  return true;
}

bool Line2::GetSecondAngle(double* out) const {
  if (pointCount != 4 || (subtype != kVertical4P && subtype != kVertical3P)) return false;
  *out = LineAngle(points[2], points[3]);
  return true;
}

// The measured point in calibrated units; GetEndPoint2 gives its foot on the base.
bool Line2::GetEndPoint1(double out[2]) const {
  if (subtype != kVertical3P || pointCount != 4) return false;
  const double s = PixelsPerUnit();
  out[0] = points[2].x() / s;
  out[1] = points[2].y() / s;
  return true;
}

bool Line2::GetEndPoint2(double out[2]) const {
  if (subtype != kVertical3P || pointCount != 4) return false;
  const double s = PixelsPerUnit();
  out[0] = points[3].x() / s;
  out[1] = points[3].y() / s;
  return true;
}

bool Line2::GetDistance(double* out) const {
  const double s = PixelsPerUnit();
  switch (subtype) {
    case kParallel2:
      // A line whose ends coincide has no direction, so no distance is given.
      if (pointCount <= 3 || points[0] == points[1] || points[2] == points[3]) return false;
      *out = LineLineDistance(points[0], points[1], points[2], points[3]) / s;
      return true;
    case kParallel4: {
      if (pointCount != 8) return false;
      const auto a = DoubledCentreLine(points[0], points[1], points[2], points[3]);
      const auto b = DoubledCentreLine(points[4], points[5], points[6], points[7]);
      if (a[0] == a[1] || b[0] == b[1]) return false;
      *out = LineLineDistanceF(a[0], a[1], b[0], b[1]) / s * 0.5;
      return true;
    }
    case kParallelAny:
      if (pointList.size() < 3) return false;
      *out = PointLineDistance(pointList.back(), pointList[0], pointList[1]) / s;
      return true;
    case kParallel3:
      if (pointCount != 3) return false;
      *out = PointLineDistance(points[2], points[0], points[1]) / s;
      return true;
    case kVerticalAny: {
      const int n = GetSegmentCount();
      // A total needs at least two measured points; with one it would repeat the single distance.
      if (n < 2) return false;
      double sum = 0;
      for (int i = 0; i < n; ++i) {
        double d = 0;
        GetSegmentLength(i, d);
        sum += d;
      }
      *out = sum;
      return true;
    }
    default: return false;
  }
}

int Line2::GetSegmentCount() const {
  // The first two entries are the base line, so segment i belongs to pointList[i + 2].
  return IsAnyPoint() && pointList.size() >= 3 ? int(pointList.size() - 2) : 0;
}

std::array<QPointF, 2> Line2::ReferenceLineOf(int measured) const {
  if (subtype == kParallelAny && measured > 0 && (optionFlags & kCumulative) == 0) {
    // Segment i ends at entry i + 2, so entry measured + 1 is the point before it, and the
    // distance runs from there. Segment 0, kVerticalAny and cumulative objects measure from the
    // base. The list must hold two points and `measured` must be in range; GetSegmentLength checks
    // both.
    return ParallelCopy(pointList[0], pointList[1], pointList[size_t(measured) + 1]);
  }
  return {QPointF(pointList[0]), QPointF(pointList[1])};
}

bool Line2::GetSegmentLength(int i, double& out) const {
  if (i < 0 || i >= GetSegmentCount()) return false;
  const std::array<QPointF, 2> line = ReferenceLineOf(i);
  out = PointLineDistance(pointList[size_t(i) + 2], line[0], line[1]) / PixelsPerUnit();
  return true;
}

bool Line2::GetMeanSegmentLength(double* out) const {
  if (IsAnyPoint()) {
    // Four entries are two base ends and two measured points, the fewest that make a mean.
    if (pointList.size() < 4) return false;
    return Mobj::GetMeanSegmentLength(out);
  }
  double first = 0, second = 0;
  if (!GetLength(&first) || !GetSecondLength(&second)) return false;
  *out = (second + first) * 0.5;
  return true;
}

std::optional<QPointF> Line2::GetIntersection() const {
  if (subtype != kVertical4P || pointCount != 4) return std::nullopt;
  // The second line is perpendicular to the first, so the foot of either of its points is the
  // crossing. It may lie beyond the drawn ends of both lines.
  return FootOnLine(points[0], points[1], points[2]);
}

// Finds the line from c on the first line to d on the second, where the distance label sits. For
// two pairs, the centre lines stand in for the lines.
std::optional<Line2::DimensionLine> Line2::GetDimensionLine() const {
  DimensionLine line;
  if (subtype == kParallel2 && pointCount == 4) {
    line.first = {QPointF(points[0]), QPointF(points[1])};
    line.second = {QPointF(points[2]), QPointF(points[3])};
    line.c = Line2Mid(points[0], points[1]);
  } else if (subtype == kParallel4 && pointCount == 8) {
    line.first = CentreLine(points[0], points[1], points[2], points[3]);
    line.second = CentreLine(points[4], points[5], points[6], points[7]);
    // The mean of the four points is the middle of the centre line whichever way the ends were
    // paired.
    line.c = (QPointF(points[0]) + QPointF(points[1]) + QPointF(points[2]) + QPointF(points[3])) * 0.25;
  } else {
    return std::nullopt;
  }
  if (!secondOffset.isNull()) {
    const double x0 = line.first[0].x(), y0 = line.first[0].y();
    const double x1 = line.first[1].x(), y1 = line.first[1].y();
    QPointF& c = line.c;
    if (std::fabs(x0 - x1) < kLine2Epsilon) {
      c.ry() += secondOffset.y();
    } else if (std::fabs(y0 - y1) < kLine2Epsilon) {
      c.rx() += secondOffset.x();
    } else if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
      c.rx() += secondOffset.x();
      c.setY(y0 + (y1 - y0) * (c.x() - x0) / (x1 - x0));
    } else {
      c.ry() += secondOffset.y();
      c.setX(x0 + (x1 - x0) * (c.y() - y0) / (y1 - y0));
    }
    line.slid = true;
  }
  // Must follow the slide, because d is the foot of the moved c. It is rounded to whole pixels,
  // while c can be fractional.
  line.d = FootRoundedF(line.second[0], line.second[1], line.c);
  return line;
}

}  // namespace kestrix
