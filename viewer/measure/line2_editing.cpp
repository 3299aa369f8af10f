// The two-line object's drawing and its record.
#include <QPainter>
#include <algorithm>

#include "handles_hit_tests.h"
#include "line2_object.h"
#include "object_record.h"
#include "shape_geometry.h"

namespace kestrix {

namespace {

constexpr uint32_t kTailBytes = 104;  // without the any-point list
constexpr size_t kPointBytes = 8;

// Image point (doubles) to client pixels: times the zoom, + 0.5 truncated, + origin.
QPointF ToViewF(const ViewMapping& m, QPointF p) {
  const double z = m.denominator != 0 ? double(m.numerator) / m.denominator : 1.0;
  const auto one = [z](double v, int origin) { return double(RoundHalfUp(v * z)) + origin; };
  return {one(p.x(), m.origin.x()), one(p.y(), m.origin.y())};
}

}  // namespace

// ---- Drawing.

void Line2::Draw(QPainter& painter, const ViewMapping& mapping, int flags) {
  if (const std::optional<QPen> pen = CreatePen(mapping)) {
    painter.save();
    painter.setPen(*pen);
    const auto line = [&](QPointF a, QPointF b) { painter.drawLine(ToViewF(mapping, a), ToViewF(mapping, b)); };
    if (IsAnyPoint()) {
      if (pointList.size() >= 2) {
        line(pointList[0], pointList[1]);
        for (size_t i = 2; i < pointList.size(); ++i) {
          if (subtype == kParallelAny) {
            const auto copy = ParallelCopy(pointList[0], pointList[1], pointList[i]);
            line(copy[0], copy[1]);
          } else {
            line(pointList[i], FootRounded(pointList[0], pointList[1], pointList[i]));
          }
        }
      }
    } else if (subtype == kParallel3) {
      if (pointCount >= 2) line(points[0], points[1]);
      if (pointCount >= 3) {
        const auto copy = ParallelCopy(points[0], points[1], points[2]);
        line(copy[0], copy[1]);
      }
    } else if (pointCount >= 2) {
      const int n = std::min(pointCount, subtype == kParallel4 ? 8 : 4);
      int segments = (n - 2) / 2 + 1;
      if (n == 3 && subtype != kVertical3P) segments = 1;
      for (int i = 0; i < segments; ++i) line(points[size_t(2 * i)], points[size_t(2 * i + 1)]);
      if (n == 3 && subtype == kVertical3P && points[3] != points[2]) line(points[2], points[3]);
    }
    painter.restore();
  }
  DrawLabel(painter, mapping, flags);
}

void Line2::ShiftOrigin(int dx, int dy) {
  const auto shift = [dx, dy](QPoint& p) { p = QPoint(MinusOrigin(p.x(), dx), MinusOrigin(p.y(), dy)); };
  std::for_each(points.begin(), points.end(), shift);
  std::for_each(pointList.begin(), pointList.end(), shift);
}

// ---- Record.

uint32_t Line2::GetRecordSize() const {
  const uint32_t list = IsAnyPoint() ? uint32_t(4 + kPointBytes * pointList.size()) : 0;
  return GetBaseRecordSize() + kTailBytes + list;
}

bool Line2::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy, GetKind());
  out.I32(subtype);
  out.I32(pointCount);
  WritePoints(out, points, dx, dy, false);
  out.I32(blogpenx);
  out.U32(logpenx.lopnStyle);
  out.I32(logpenx.lopnWidthX);
  out.I32(logpenx.lopnWidthY);
  out.U32(logpenx.lopnColor);
  out.I32(secondOffset.x());
  out.I32(secondOffset.y());
  if (IsAnyPoint()) {
    out.U32(uint32_t(pointList.size()));
    WritePoints(out, pointList, dx, dy, false);
  }
  out.I32(optionFlags);
  return true;
}

bool Line2::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  const auto readPoints = [&body](std::span<QPoint> to) {
    for (QPoint& p : to) {
      int32_t x = 0, y = 0;
      if (!body.I32(x) || !body.I32(y)) return false;
      p = QPoint(x, y);
    }
    return true;
  };
  int32_t st = 0;
  if (!body.I32(st) || KindOfSubtype(st) < 0) return false;
  subtype = st;
  // A count the form cannot hold would index past the points.
  if (!body.I32(pointCount) || pointCount < 0 || pointCount > (subtype == kParallel4 ? 8 : 4)) return false;
  if (!readPoints(std::span(points).first(4))) return false;
  pointList.clear();
  if (version >= 2) {
    if (!readPoints(std::span(points).last(4)) || !body.I32(blogpenx) || !body.U32(logpenx.lopnStyle) ||
        !body.I32(logpenx.lopnWidthX) || !body.I32(logpenx.lopnWidthY) || !body.U32(logpenx.lopnColor)) {
      return false;
    }
  } else {
    std::fill(points.begin() + 4, points.end(), QPoint(0, 0));
  }
  if (version >= 4) {
    int32_t x = 0, y = 0;
    if (!body.I32(x) || !body.I32(y)) return false;
    secondOffset = QPoint(x, y);
    if (IsAnyPoint()) {
      uint32_t n = 0;
      // The length is outside input: its points must be in the record before any
      // room is made for them.
      if (!body.U32(n) || n > body.remaining() / kPointBytes) return false;
      pointList.resize(n);
      if (!readPoints(pointList)) return false;
    }
  }
  if (version >= 18 && !body.I32(optionFlags)) return false;
  return true;
}

}  // namespace kestrix
