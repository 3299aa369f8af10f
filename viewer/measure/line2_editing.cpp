// The two-line object's drawing and its record.
#include <QPainter>
#include <algorithm>

#include "handles_hit_tests.h"
#include "line2_object.h"
#include "object_record.h"
#include "shape_geometry.h"

namespace kestrix {

namespace {

constexpr uint32_t kLine2TailBytes = 104;  // without the any-point list
constexpr size_t kLine2PointBytes = 8;

// Image point (doubles) to client pixels: times the zoom, + 0.5 truncated, + origin.
QPointF Line2ToView(const ViewMapping& m, QPointF p) {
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
    const auto line = [&](QPointF a, QPointF b) { painter.drawLine(Line2ToView(mapping, a), Line2ToView(mapping, b)); };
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
  const uint32_t list = IsAnyPoint() ? uint32_t(4 + kLine2PointBytes * pointList.size()) : 0;
  return GetBaseRecordSize() + kLine2TailBytes + list;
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
      if (!body.U32(n) || n > body.remaining() / kLine2PointBytes) return false;
      pointList.resize(n);
      if (!readPoints(pointList)) return false;
    }
  }
  if (version >= 18 && !body.I32(optionFlags)) return false;
  return true;
}

}  // namespace kestrix

// ---- Creation and editing.

namespace kestrix {

namespace {

int Line2Partner(int n) { return n % 2 == 0 ? n + 1 : n - 1; }

bool TrackedPointChanged(QPoint before, QPoint after, uint32_t keyFlags) { return before != after || (keyFlags & kKeyFinal) != 0; }

// Keeps the offset such that every point stays in `r`; true when something is left.
bool ClampLine2Offset(QPoint& offset, const std::vector<QPoint>& moved, const RectI& r) {
  int64_t loX = INT64_MIN, hiX = INT64_MAX, loY = INT64_MIN, hiY = INT64_MAX;
  for (const QPoint& p : moved) {
    loX = std::max<int64_t>(loX, int64_t(r.left) - p.x());
    hiX = std::min<int64_t>(hiX, int64_t(r.right) - p.x());
    loY = std::max<int64_t>(loY, int64_t(r.top) - p.y());
    hiY = std::min<int64_t>(hiY, int64_t(r.bottom) - p.y());
  }
  if (!moved.empty()) {
    offset.setX(int(std::clamp<int64_t>(offset.x(), std::min(loX, hiX), hiX)));
    offset.setY(int(std::clamp<int64_t>(offset.y(), std::min(loY, hiY), hiY)));
  }
  return !offset.isNull();
}

bool PointInRect(QPoint p, const RectI& r) {
  return p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
}

}  // namespace

void Line2::Redraw(uint32_t keyFlags) {
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

void Line2::RecomputeFoot() {
  if (subtype == kVertical3P && pointCount == 4) points[3] = FootTruncated(points[0], points[1], points[2]);
}

void Line2::Constrain(int moved) {
  const int partner = Line2Partner(moved);
  switch (subtype) {
    case kParallel2:
    case kVertical4P: {
      if (pointCount != 4 || moved > 3) return;
      const int other = moved < 2 ? 2 : 0;  // first point of the reference line
      QPoint& p = points[size_t(moved)];
      if (subtype == kParallel2) {
        ProjectParallel(p, points[size_t(partner)], points[size_t(other)], points[size_t(other + 1)]);
      } else {
        ProjectPerpendicular(p, points[size_t(partner)], points[size_t(other)], points[size_t(other + 1)]);
      }
      return;
    }
    case kParallel4: {
      if (moved > 7) return;
      const int reference = moved < 2 ? 2 : 0;
      ProjectParallel(points[size_t(moved)], points[size_t(partner)], points[size_t(reference)],
                      points[size_t(reference + 1)]);
      return;
    }
    case kVertical3P: RecomputeFoot(); return;
    default: return;
  }
}

bool Line2::AddPoint(QPoint click, uint32_t keyFlags) {
  if (IsAnyPoint()) {
    if (pointList.empty()) return false;
    if (pointList.size() == 2) {
      if (keyFlags & kKeyControl) click.setY(pointList[0].y());
      if (keyFlags & kKeyShift) click.setX(pointList[0].x());
      pointList[1] = click;
    }
    pointList.push_back(click);
    Redraw(kKeyFinal);
    return true;
  }
  if (pointCount == 2) {
    if (keyFlags & kKeyControl) click.setY(points[0].y());
    if (keyFlags & kKeyShift) click.setX(points[0].x());
  }
  bool more = true;
  if (subtype == kParallel4) {
    const int n = pointCount;
    if (n >= 8 || n < 1) {
      more = false;
    } else {
      points[size_t(n - 1)] = click;
      points[size_t(n)] = click;
      pointCount = n + 1;
      if (n == 3 || n == 4) ProjectParallel(points[3], points[2], points[0], points[1]);
      if (n == 5 || n == 6) ProjectParallel(points[5], points[4], points[0], points[1]);
    }
    if (pointCount == 8) {
      points[7] = click;
      ProjectParallel(points[7], points[6], points[0], points[1]);
    }
  } else if (pointCount == 2) {
    points[1] = points[2] = click;
    pointCount = 3;
    if (subtype == kVertical3P) points[3] = FootTruncated(points[0], click, click);
  } else if (pointCount == 3) {
    points[2] = click;
    if (subtype == kParallel3) {
      more = false;
    } else {
      points[3] = click;
      pointCount = 4;
      if (subtype == kVertical3P) {
        RecomputeFoot();
        more = false;
      }
    }
  } else if (pointCount == 4) {
    points[3] = click;
    if (subtype == kParallel2) ProjectParallel(points[3], points[2], points[0], points[1]);
    if (subtype == kVertical4P) ProjectPerpendicular(points[3], points[2], points[0], points[1]);
    more = false;
  } else {
    return false;
  }
  Redraw(kKeyFinal);
  return more;
}

void Line2::TrackPoint(QPoint p, uint32_t keyFlags) {
  if (IsAnyPoint()) {
    if (pointList.empty()) return;
    if (!TrackedPointChanged(pointList.back(), p, keyFlags)) return;
    pointList.back() = p;
    Redraw(keyFlags);
    return;
  }
  const int n = pointCount;
  if (n < 2 || n > (subtype == kParallel4 ? 8 : 4)) return;
  if (n == 2) {
    if (keyFlags & kKeyControl) p.setY(points[0].y());
    if (keyFlags & kKeyShift) p.setX(points[0].x());
  }
  if ((subtype == kVertical3P || subtype == kParallel3) && n == 3) {
    if (!TrackedPointChanged(points[2], p, keyFlags)) return;
    points[2] = p;
    if (subtype == kVertical3P) points[3] = FootTruncated(points[0], points[1], points[2]);
  } else if (subtype == kParallel4) {
    if (!TrackedPointChanged(points[size_t(n - 1)], p, keyFlags)) return;
    points[size_t(n - 1)] = p;
    if (n % 2 == 0 && n >= 4) ProjectParallel(points[size_t(n - 1)], points[size_t(n - 2)], points[0], points[1]);
  } else if (n == 2 || (n == 4 && subtype != kVertical3P)) {
    if (!TrackedPointChanged(points[size_t(n - 1)], p, keyFlags)) return;
    points[size_t(n - 1)] = p;
    if (n == 4 && subtype == kParallel2) ProjectParallel(points[3], points[2], points[0], points[1]);
    if (n == 4 && subtype == kVertical4P) ProjectPerpendicular(points[3], points[2], points[0], points[1]);
  } else {
    return;
  }
  Redraw(keyFlags);
}

void Line2::BeginHandleDrag(int handle, uint32_t keyFlags) {
  // A snapshot never outlives its drag, nor serves another object.
  dragSnapshot_.reset();
  if ((keyFlags & kKeyControl) != 0 && !IsAnyPoint()) dragSnapshot_ = DragSnapshot{handle, points};
}

void Line2::MoveHandle(int handle, QPoint image, uint32_t keyFlags) {
  const QPoint p = ClampToImage(*this, image);
  const bool ctrl = (keyFlags & kKeyControl) != 0;
  if (IsAnyPoint()) {
    if (handle < 1 || size_t(handle) > pointList.size()) return;
    QPoint target = p;
    if (handle <= 2) {
      const QPoint other = pointList[handle == 1 ? 1 : 0];
      if (ctrl) {
        target.setY(other.y());
      } else if (keyFlags & kKeyShift) {
        target.setX(other.x());
      }
    }
    if (pointList[size_t(handle - 1)] == target) return;
    pointList[size_t(handle - 1)] = target;
    Redraw(keyFlags);
    return;
  }
  if (handle < 1 || handle > std::min(pointCount, subtype == kParallel4 ? 8 : 4)) return;
  const int i = handle - 1;
  if (points[size_t(i)] == p) return;
  // A Ctrl move without a snapshot of this drag (Ctrl pressed while moving) takes its
  // snapshot now, from this object.
  if (ctrl && (!dragSnapshot_ || dragSnapshot_->handle != handle)) dragSnapshot_ = DragSnapshot{handle, points};
  if (subtype == kParallel4) {
    if (!ctrl) {
      points[size_t(i)] = p;
      Constrain(i);
    } else {
      points = dragSnapshot_->points;
      points[size_t(i)] = p;
      const QPoint a = points[size_t(i)], b = points[size_t(Line2Partner(i))];
      for (int line = 0; line < 4; ++line) {
        if (line == i / 2) continue;
        const int even = 2 * line, odd = even + 1;
        if (i % 2 == 0) {
          ProjectParallel(points[size_t(even)], points[size_t(odd)], a, b);
        } else {
          ProjectParallel(points[size_t(odd)], points[size_t(even)], a, b);
        }
      }
    }
  } else if (subtype == kVertical3P) {
    if (i < 3) {
      points[size_t(i)] = p;
      RecomputeFoot();
    } else {
      const QPoint before = points[3];
      const QPoint p0 = points[0], p1 = points[1];
      if (p0.x() == p1.x()) {
        points[3] = QPoint(p0.x(), p.y());
      } else if (p0.y() == p1.y()) {
        points[3] = QPoint(p.x(), p0.y());
      } else {
        const double s = (double(p0.y()) - p1.y()) / (double(p0.x()) - p1.x());
        const double a = (p.x() / s + p.y() - (p0.y() - p0.x() * s)) / (1 / s + s);
        points[3] = QPoint(RoundHalfUp(a), RoundHalfUp(p.x() / s + p.y() - a / s));
      }
      points[2] += points[3] - before;
    }
  } else {
    points[size_t(i)] = p;
    if (subtype == kParallel2 || subtype == kVertical4P) {
      if (!ctrl) {
        Constrain(i);
      } else if (pointCount == 4) {
        // The other line turns about its far end to follow the moved line.
        const int counterpart = i < 2 ? i + 2 : i - 2;
        points[size_t(counterpart)] = dragSnapshot_->points[size_t(counterpart)];
        const QPoint a = points[size_t(i)], b = points[size_t(Line2Partner(i))];
        if (subtype == kParallel2) {
          ProjectParallel(points[size_t(counterpart)], points[size_t(Line2Partner(counterpart))], a, b);
        } else {
          ProjectPerpendicular(points[size_t(counterpart)], points[size_t(Line2Partner(counterpart))], a, b);
        }
      }
    }
  }
  Redraw(keyFlags);
}

std::vector<QPoint> Line2::CountedPoints() const {
  if (IsAnyPoint()) return pointList;
  int n = std::clamp(pointCount, 0, subtype == kParallel4 ? 8 : 4);
  if (subtype != kParallel4 && subtype != kParallel3) {
    if (n == 3) n = 2;
    if (subtype == kVertical3P && n == 4) n = 3;  // the foot follows
  }
  return {points.begin(), points.begin() + n};
}

bool Line2::ClampOffset(QPoint& offset) const {
  const CLayerContainer* c = Container();
  if (c == nullptr) return !offset.isNull();
  const std::vector<QPoint> counted = CountedPoints();
  if (std::any_of(counted.begin(), counted.end(), [&](QPoint p) { return !PointInRect(p, c->imageRect); })) return true;
  return ClampLine2Offset(offset, counted, c->imageRect);
}

void Line2::Move(QPoint offset, uint32_t keyFlags) {
  if (offset.isNull() || !ClampOffset(offset)) return;
  if (IsAnyPoint()) {
    for (QPoint& p : pointList) p += offset;
  } else {
    int n = std::clamp(pointCount, 0, subtype == kParallel4 ? 8 : 4);
    if (subtype == kVertical3P && n == 3) n = 2;
    for (int i = 0; i < n; ++i) points[size_t(i)] += offset;
    RecomputeFoot();
  }
  Redraw(keyFlags);
}

void Line2::MovePart(QPoint offset, int part, uint32_t keyFlags) {
  if (offset.isNull()) return;
  if (IsAnyPoint()) {
    if (part != 0 || pointList.size() < 2) return;
    pointList[0] += offset;
    pointList[1] += offset;
    Redraw(keyFlags);
    return;
  }
  std::vector<int> moved;
  const int n = std::clamp(pointCount, 0, subtype == kParallel4 ? 8 : 4);
  if (subtype == kParallel4) {
    if (part >= 0 && part <= 3) {
      if (2 * part + 1 < n) moved = {2 * part, 2 * part + 1};
    } else if (part == 10 || part == 11) {
      const int first = part == 10 ? 0 : 4;
      if (first + 3 < n) moved = {first, first + 1, first + 2, first + 3};
    }
  } else if (part == 0) {
    if (n >= 2) moved = {0, 1};
  } else if (n >= 4) {
    for (int i = 2; i < n; ++i) moved.push_back(i);
  }
  if (moved.empty()) return;
  if (const CLayerContainer* c = Container()) {
    const std::vector<QPoint> counted = CountedPoints();
    if (std::all_of(counted.begin(), counted.end(), [&](QPoint p) { return PointInRect(p, c->imageRect); })) {
      std::vector<QPoint> keep;
      for (int i : moved) keep.push_back(points[size_t(i)]);
      if (!ClampLine2Offset(offset, keep, c->imageRect)) return;
    }
  }
  for (int i : moved) points[size_t(i)] += offset;
  RecomputeFoot();
  Redraw(keyFlags);
}

void Line2::MoveLabel(QPoint offset, int part) {
  if (part == 0) {
    Mobj::MoveLabel(offset, part);
    return;
  }
  const bool slides = subtype == kParallel2 || subtype == kParallel4;
  if (part < 0) {
    if (!slides) return;
    const QPoint p0 = points[0], p1 = points[1];
    const bool dropX = p0.x() == p1.x() ||
                       (p0.y() != p1.y() && std::abs(int64_t(p0.y()) - p1.y()) >= std::abs(int64_t(p0.x()) - p1.x()));
    if (dropX) {
      secondOffset.setX(0);
    } else {
      secondOffset.setY(0);
    }
    return;
  }
  if (part != 1) return;
  if (slides && (labelMix & kLabelDistance) != 0) {
    secondOffset += offset;
    Invalidate();
  }
  const CLayerContainer* c = Container();
  if (c == nullptr || IsEmpty(secondLabelRect)) return;
  const ViewMapping m = c->Mapping();
  const QPoint tl = m.ToView(QPoint(c->imageRect.left, c->imageRect.top));
  const QPoint br = m.ToView(QPoint(c->imageRect.right, c->imageRect.bottom));
  QPoint view = offset;
  if (!ClampOffsetToRect(view, secondLabelRect, RectI{tl.x(), tl.y(), br.x(), br.y()})) return;
  secondOffset += view;
  Invalidate();
}

bool Line2::SetPointCoordinate(int index, int value, char axis) {
  if (IsAnyPoint()) {
    if (index < 0 || size_t(index) >= pointList.size()) return false;
  } else {
    const int complete = subtype == kParallel4 ? 8 : 4;
    if (pointCount != complete || subtype == kParallel3 || index < 0 || index >= pointCount) return false;
  }
  QPoint& p = IsAnyPoint() ? pointList[size_t(index)] : points[size_t(index)];
  if ((axis == 'X' ? p.x() : p.y()) == value) return true;
  const auto onLineThrough = [&](QPoint n, bool horizontal, bool vertical, double slope) {
    if (horizontal) {
      if (axis == 'X') {
        p.setX(value);
      } else {
        p.setY(value);
        points[size_t(Line2Partner(index))].setY(value);
      }
    } else if (vertical) {
      if (axis == 'X') {
        p.setX(value);
        points[size_t(Line2Partner(index))].setX(value);
      } else {
        p.setY(value);
      }
    } else {
      const double m = n.y() - n.x() * slope;
      if (axis == 'X') {
        p = QPoint(value, RoundHalfUp(value * slope + m));
      } else {
        p = QPoint(RoundHalfUp((value - m) / slope), value);
      }
    }
  };
  const QPoint partner = IsAnyPoint() ? QPoint() : points[size_t(Line2Partner(index))];
  if (subtype == kParallel2 || subtype == kVertical4P || subtype == kParallel4) {
    const int reference = subtype == kParallel4 ? (index < 2 ? 2 : 0) : (index < 2 ? 2 : 0);
    const QPoint a = points[size_t(reference)], b = points[size_t(reference + 1)];
    bool horizontal = a.y() == b.y(), vertical = a.x() == b.x();
    double slope = horizontal || vertical ? 0 : (double(b.y()) - a.y()) / (double(b.x()) - a.x());
    if (subtype == kVertical4P) {
      std::swap(horizontal, vertical);
      if (slope != 0) slope = -1 / slope;
    }
    onLineThrough(partner, horizontal, vertical, slope);
  } else if (subtype == kVertical3P) {
    if (index < 3) {
      (axis == 'X' ? p.rx() : p.ry()) = value;
      RecomputeFoot();
    } else {
      const QPoint p0 = points[0], p1 = points[1], before = points[3];
      if (p0.x() == p1.x()) {
        if (axis == 'X') {
          points[3] = QPoint(p0.x(), points[2].y());
        } else {
          points[3].setY(value);
          points[2].setY(value);
        }
      } else if (p0.y() == p1.y()) {
        if (axis == 'Y') {
          points[3] = QPoint(points[2].x(), p0.y());
        } else {
          points[3] = QPoint(value, p0.y());
          points[2].setX(value);
        }
      } else {
        const double slope = (double(p1.y()) - p0.y()) / (double(p1.x()) - p0.x());
        const double m = p0.y() - p0.x() * slope;
        points[3] = axis == 'X' ? QPoint(value, RoundHalfUp(value * slope + m))
                                : QPoint(RoundHalfUp((value - m) / slope), value);
        points[2] += points[3] - before;
      }
    }
  } else {
    (axis == 'X' ? p.rx() : p.ry()) = value;
  }
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

bool Line2::ApplyPointEdit(int which, const CoordinateEntry& row) {
  QPoint current;
  if (IsAnyPoint()) {
    if (which < 0 || size_t(which) >= pointList.size()) return false;
    current = pointList[size_t(which)];
  } else {
    if (which < 0 || which >= std::min(pointCount, 8)) return false;
    current = points[size_t(which)];
  }
  bool ok = true;
  if (row.point.x() != current.x()) ok = SetPointCoordinate(which, row.point.x(), 'X');
  if (ok && row.point.y() != current.y()) ok = SetPointCoordinate(which, row.point.y(), 'Y');
  return ok;
}

// ---- Hit tests.

bool Line2::HitTest(QPoint image) const {
  const auto seg = [&](QPointF a, QPointF b) {
    const double s[4] = {a.x(), a.y(), b.x(), b.y()};
    return HitTestSegmentD(s, image);
  };
  if (IsAnyPoint()) {
    if (pointList.size() < 2) return false;
    if (seg(pointList[0], pointList[1])) return true;
    for (size_t i = 2; i < pointList.size(); ++i) {
      if (subtype == kParallelAny) {
        const auto copy = ParallelCopy(pointList[0], pointList[1], pointList[i]);
        if (seg(copy[0], copy[1])) return true;
      } else if (seg(pointList[i], FootRounded(pointList[0], pointList[1], pointList[i]))) {
        return true;
      }
    }
    return false;
  }
  if (subtype == kParallel3) {
    if (pointCount < 2) return false;
    if (seg(points[0], points[1])) return true;
    if (pointCount < 3) return false;
    const auto copy = ParallelCopy(points[0], points[1], points[2]);
    return seg(copy[0], copy[1]) || seg(points[2], FootRounded(points[0], points[1], points[2]));
  }
  if (subtype == kParallel4) {
    const int n = std::clamp(pointCount, 0, 8);
    for (int line = 0; 2 * line + 1 < n; ++line) {
      if (seg(points[size_t(2 * line)], points[size_t(2 * line + 1)])) return true;
    }
    if (blogpenx != 0 && n > 3) {
      const auto first = CentreLine(points[0], points[1], points[2], points[3]);
      if (seg(first[0], first[1])) return true;
      if (n == 8) {
        const auto second = CentreLine(points[4], points[5], points[6], points[7]);
        if (seg(second[0], second[1])) return true;
      }
    }
    return false;
  }
  if (pointCount < 3 || pointCount > 4) return false;
  return (pointCount == 4 && seg(points[2], points[3])) || seg(points[0], points[1]);
}

int Line2::HitTestPart(QPoint image) const {
  const auto seg = [&](QPointF a, QPointF b) {
    const double s[4] = {a.x(), a.y(), b.x(), b.y()};
    return HitTestSegmentD(s, image);
  };
  if (subtype == kParallel4) {
    const int n = std::clamp(pointCount, 0, 8);
    for (int line = 0; 2 * line + 1 < n; ++line) {
      if (seg(points[size_t(2 * line)], points[size_t(2 * line + 1)])) return line;
    }
    if (blogpenx != 0 && n > 3) {
      const auto first = CentreLine(points[0], points[1], points[2], points[3]);
      if (seg(first[0], first[1])) return 10;
      if (n > 7) {
        const auto second = CentreLine(points[4], points[5], points[6], points[7]);
        if (seg(second[0], second[1])) return 11;
      }
    }
    return -1;
  }
  if (IsAnyPoint()) return pointList.size() >= 2 && seg(pointList[0], pointList[1]) ? 0 : -1;
  if (pointCount < 3 || pointCount > 4) return -1;
  if (seg(points[0], points[1])) return 0;
  if (pointCount == 4 && subtype != kVertical3P && seg(points[2], points[3])) return 1;
  return -1;
}

bool Line2::IsInsideRect(const RectI& rect) const {
  const RectI r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};
  const auto all = [&](auto begin, auto end) { return std::all_of(begin, end, [&](QPoint p) { return PointInRect(p, r); }); };
  if (IsAnyPoint()) return all(pointList.begin(), pointList.end());
  const int n = pointCount;
  if (subtype == kParallel4 || subtype == kParallel3) {
    if (n < 0 || n > (subtype == kParallel4 ? 8 : 3)) return false;
    return all(points.begin(), points.begin() + n);
  }
  if (n < 2) return true;
  if (n > 4) return false;
  const int tested = n == 4 ? (subtype == kVertical4P ? 4 : 3) : 2;
  return all(points.begin(), points.begin() + tested);
}

bool Line2::HitTestLabel(QPoint view, int* part) const {
  if ((subtype == kParallel2 || subtype == kParallel4) && (labelMix & kLabelDistance) != 0) {
    if (const std::optional<DimensionLine> line = GetDimensionLine()) {
      const ViewMapping m = CurrentMapping();
      const QPoint image = m.ToImage(view);
      const double s[4] = {line->c.x(), line->c.y(), double(line->d.x()), double(line->d.y())};
      if (HitTestSegmentD(s, image)) {
        *part = 1;
        return true;
      }
    }
  }
  const auto in = [view](const RectI& r) {
    return !IsEmpty(r) && view.x() >= r.left && view.x() < r.right && view.y() >= r.top && view.y() < r.bottom;
  };
  if (in(secondLabelRect)) {
    *part = 1;
    return true;
  }
  if (in(labelRect)) {
    *part = 0;
    return true;
  }
  return false;
}

}  // namespace kestrix
