// The rectangle family on screen: hit tests, creation and moves, drawing, property
// rows and label lines.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "arrow_line.h"
#include "colorref.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "rect_object.h"
#include "screen_dpi.h"
#include "shape_geometry.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Distance in image pixels below which point 1 and its foot count as one, so the third point lies
// on the measured line. HitTest and Draw share it, so extension lines can be hit just when they
// are drawn on a slanted line.
constexpr double kFootEpsilon = 1.1920928955078125e-7;

QPoint ToViewPoint(const ViewMapping& m, int64_t x, int64_t y) {
  return QPoint(ToInt(ScaleToView(x, m) + m.origin.x()), ToInt(ScaleToView(y, m) + m.origin.y()));
}

QPoint Rounded(QPointF p) { return {RoundHalfUp(p.x()), RoundHalfUp(p.y())}; }

// Edges in 64 bits, so growing a box by the pen width or subtracting a coordinate from an edge
// cannot overflow.
struct Box {
  int64_t left, top, right, bottom;
};

// The bounds keep the order in which the points were placed. Code that compares against edges
// needs them sorted; code that needs point 1 and point 2 must go on reading the bounds themselves.
Box Normalised(const RectI& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// `strict` leaves the curve itself out. HitTest asks without it for the outer edge and with it for
// the inner one, so a point exactly on either curve counts as a hit.
bool InEllipse(double px, double py, double xc, double yc, double rx, double ry, bool strict) {
  const double v = ((py - yc) / ry) * ((py - yc) / ry) + ((px - xc) / rx) * ((px - xc) / rx);
  return strict ? v < 1 : v <= 1;
}

// The segment from `from` to `foot`, continued by `overshoot` beyond the foot.
std::array<double, 4> Extension(QPointF from, QPointF foot, double overshoot) {
  // From (0, 0) to a foot at (3, 4) with an overshoot of 5 the length is 5 and the end comes to
  // (6, 8). When both points coincide there is no direction to continue in, and the end stays at
  // the foot.
  const double dx = foot.x() - from.x(), dy = foot.y() - from.y();
  const double n = std::hypot(dx, dy);
  const double ex = n > 0 ? foot.x() + dx / n * overshoot : foot.x();
  const double ey = n > 0 ? foot.y() + dy / n * overshoot : foot.y();
  return {from.x(), from.y(), ex, ey};
}

// Picks the same defaults as the constructor does, so the property rows offer the colour a new
// object would start with. Subtypes without a case of their own fall back to those of the line.
const TypeDefaults& DefaultsOf(const MeasurementState& s, uint32_t subtype) {
  switch (subtype) {
    case Rect::kRectangle: return s.defaults[TypeKey::RECTANGLE];
    case Rect::kEllipse: return s.defaults[TypeKey::ELLIPSE];
    case Rect::kArrow: return s.defaults[TypeKey::ARROW];
    case Rect::kLine3:
    case Rect::kVerticalLine3:
    case Rect::kHorizontalLine3: return s.defaults[TypeKey::LINE3P];
    default: return s.defaults[TypeKey::LINE];
  }
}

// In view pixels and added after zooming, so the gap between line and label stays the same at each
// zoom: 4 at 96 DPI, 8 at 192.
int LabelShift() { return MulDiv(4, ScreenDpiX, 96); }

}  // namespace

QString PointName(int number) {
  return xlate_qstring("ids_pointname").replace(QLatin1String("%d"), QString::number(number));
}

namespace {

}  // namespace

// ---- Handles.

int Rect::GetHandleCount() const {
  // A dimension line has as many handles as points: the third appears once AddPoint or a record
  // has set the count to 3.
  if (subtype == kRectangle || subtype == kEllipse || subtype == kUnused) return 8;
  if (IsLine3()) return pointCount;
  return 2;
}

bool Rect::GetHandlePos(double out[2], int handle) const {
  if (IsLine3() && handle == 3) {
    out[0] = thirdPoint.x();
    out[1] = thirdPoint.y();
    return true;
  }
  // Lines number their ends 1 and 2, while the base numbers the handles around a box, where the
  // corner at point 2 is 5. MoveHandle translates in the same way; if the two differed, a drag
  // would move another point than the one shown.
  if (subtype >= kLine && handle == 2) return Mobj::GetHandlePos(out, 5);
  return Mobj::GetHandlePos(out, handle);
}

Qt::CursorShape Rect::GetHandleCursor(int handle) const {
  if (IsLine() || IsLine3()) return Qt::SizeAllCursor;
  return Mobj::GetHandleCursor(handle);
}

// ---- Hit tests.

bool Rect::HitTest(QPoint p) const {
  const double tol = HitToleranceInImage();
  const int w = logpen.lopnWidthX;
  const Box b = Normalised(bounds);
  const double px = p.x(), py = p.y();
  if (subtype == kRectangle) {
    if (bBrush != 0) {
      // A filled shape is hit anywhere inside, grown by half the pen width. The half is a whole
      // number here, so a pen of 3 adds 1 pixel.
      const int64_t h = w / 2;
      return px >= b.left - h && px <= b.right + h && py >= b.top - h && py <= b.bottom + h;
    }
    // An unfilled outline is hit within a band around it. With a pen of 3 and a tolerance of 2, d
    // is 2: around a left edge at 10, x = 8 hits and x = 12 already misses in a wide box. In a box
    // narrower than twice d nothing lies in the shrunk box, so its whole interior hits.
    const double d = std::max(w / 2.0, tol);
    const bool inGrown = px >= b.left - d && px <= b.right + d && py >= b.top - d && py <= b.bottom + d;
    const bool inShrunk = px >= b.left + d && px <= b.right - d && py >= b.top + d && py <= b.bottom - d;
    return inGrown && !inShrunk;
  }
  if (subtype == kEllipse) {
    if (bBrush != 0) {
      const int64_t h = w / 2;
      const double l = double(b.left - h), r = double(b.right + h), t = double(b.top - h), bo = double(b.bottom + h);
      return InEllipse(px, py, (l + r) / 2, (t + bo) / 2, (r - l) / 2, (bo - t) / 2, false);
    }
    if (b.left == b.right || b.top == b.bottom) return false;
    const double d = std::max(tol, double(w / 2));
    const double xc = (double(b.left) + double(b.right)) / 2, yc = (double(b.top) + double(b.bottom)) / 2;
    const double rx = (double(b.right) - double(b.left)) / 2, ry = (double(b.bottom) - double(b.top)) / 2;
    if (!InEllipse(px, py, xc, yc, rx + d, ry + d, false)) return false;
    // The signs are tested first because the radii are squared in InEllipse: a negative inner
    // radius would pass for a real ellipse and cut a hole into a shape too small to have one.
    return rx - d < 0 || ry - d < 0 || !InEllipse(px, py, xc, yc, rx - d, ry - d, true);
  }
  if (IsLine() || subtype == kArrow) {
    const int seg[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    return HitTestSegment(seg, p);
  }
  if (!IsPlacedLine3()) return false;
  const std::array<QPointF, 2> feet = Feet();
  const QPointF p1 = Point1(), p2 = Point2();
  // Testing point 1 is enough, since the parallel through the third point is equally far from both
  // points. With no distance there are no extension lines, and only the segment itself can be hit.
  if (std::hypot(p1.x() - feet[0].x(), p1.y() - feet[0].y()) < kFootEpsilon) {
    const int seg[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    return HitTestSegment(seg, p);
  }
  const double o = Overshoot();
  const std::array<double, 4> e1 = Extension(p1, feet[0], o), e2 = Extension(p2, feet[1], o);
  const double dimension[4] = {feet[0].x(), feet[0].y(), feet[1].x(), feet[1].y()};
  return HitTestSegmentD(e1.data(), p) || HitTestSegmentD(e2.data(), p) || HitTestSegmentD(dimension, p);
}

// The base judges the object by its own data, which lacks the third point, so that one is checked
// here first. `rect` may come with its edges swapped, as from a selection dragged to the left.
bool Rect::IsInsideRect(const RectI& rect) const {
  if (IsPlacedLine3()) {
    const Box r = Normalised(rect);
    if (thirdPoint.x() < r.left || thirdPoint.x() > r.right || thirdPoint.y() < r.top || thirdPoint.y() > r.bottom) {
      return false;
    }
  }
  return Mobj::IsInsideRect(rect);
}

// ---- Moves and creation.

namespace {

// Points on the edge count as inside, which matches ClampOffset letting the third point move right
// up to the edge.
bool Outside(QPoint p, const RectI& image) {
  const Box r = Normalised(image);
  return p.x() < r.left || p.x() > r.right || p.y() < r.top || p.y() > r.bottom;
}

}  // namespace

// Shortens the offset in place and returns false when nothing of it is left to move.
bool Rect::ClampOffset(QPoint& offset) const {
  const CLayerContainer* c = Container();
  if (IsPlacedLine3() && c != nullptr) {
    // Clamping would have an empty or one-sided range for a third point already outside, so the
    // offset is passed back as it is.
    if (Outside(thirdPoint, c->imageRect)) return true;
    const Box r = Normalised(c->imageRect);
    // With a picture from 0 to 100 and the third point at x = 90, an offset of 30 is cut to 10.
    // The point is inside at this stage, so the lower limit is at most 0 and the upper at least 0,
    // as std::clamp requires. The base then gets the shortened offset for the other two points.
    offset.setX(int(std::clamp<int64_t>(offset.x(), r.left - thirdPoint.x(), r.right - thirdPoint.x())));
    offset.setY(int(std::clamp<int64_t>(offset.y(), r.top - thirdPoint.y(), r.bottom - thirdPoint.y())));
    if (offset.isNull()) return false;
  }
  return Mobj::ClampOffset(offset);
}

void Rect::Move(QPoint offset, uint32_t keyFlags) {
  if (offset.isNull()) return;
  const CLayerContainer* c = Container();
  if (IsPlacedLine3() && c != nullptr) {
    // A third point left outside by an older crop moves freely, as its points do.
    if (!Outside(thirdPoint, c->imageRect) && !ClampOffset(offset)) return;
    bounds = {PlusOffset(bounds.left, offset.x()), PlusOffset(bounds.top, offset.y()),
              PlusOffset(bounds.right, offset.x()), PlusOffset(bounds.bottom, offset.y())};
    // The third point takes the same offset as the bounds, already clamped, so the dimension line
    // moves as a rigid whole. Both have to be set before OnGeometryChanged is called.
    thirdPoint = QPoint(PlusOffset(thirdPoint.x(), offset.x()), PlusOffset(thirdPoint.y(), offset.y()));
    Invalidate();
    OnGeometryChanged(IsTrackingEdit(keyFlags), true);
    return;
  }
  Mobj::Move(offset, keyFlags);
}

// Follows the pointer while an object is being created: the second point until the third is
// placed, and from then on the third. Point 1 stays where it was set.
void Rect::TrackPoint(QPoint p, uint32_t keyFlags) {
  if (IsPlacedLine3()) {
    if (p == thirdPoint) return;
    thirdPoint = p;
  } else {
    // The final call passes even when the point has not moved, so OnGeometryChanged still runs
    // with its flags.
    if (p == Point2() && (keyFlags & kKeyFinal) == 0) return;
    bounds.right = p.x();
    bounds.bottom = p.y();
    if (subtype == kHorizontalLine || subtype == kHorizontalLine3 || (keyFlags & kKeyControl) != 0) {
      bounds.bottom = bounds.top;
    } else if (subtype == kVerticalLine || subtype == kVerticalLine3 || (keyFlags & kKeyShift) != 0) {
      bounds.right = bounds.left;
    }
  }
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

// Only the step from two points to three is accepted; other shapes and a line already placed
// return false. Nothing is redrawn or announced here, which TrackPoint does on the next move.
bool Rect::AddPoint(QPoint p, uint32_t) {
  if (!IsLine3() || pointCount != 2) return false;
  thirdPoint = p;
  pointCount = 3;
  return true;
}

void Rect::MoveHandle(int handle, QPoint p, uint32_t keyFlags) {
  const RectI before = bounds;
  const QPoint thirdBefore = thirdPoint;
  const bool ctrl = (keyFlags & kKeyControl) != 0;
  if ((subtype == kVerticalLine || subtype == kHorizontalLine) && (handle == 1 || handle == 2)) {
    // Without Ctrl only the length changes; with it the line moves sideways.
    const bool vertical = subtype == kVerticalLine;
    // mx and my refer to the dragged end, ox and oy to the opposite one, so the rule below is
    // written once for both handles.
    int32_t& mx = handle == 1 ? bounds.left : bounds.right;
    int32_t& my = handle == 1 ? bounds.top : bounds.bottom;
    int32_t& ox = handle == 1 ? bounds.right : bounds.left;
    int32_t& oy = handle == 1 ? bounds.bottom : bounds.top;
    mx = p.x();
    my = p.y();
    // Take a vertical line from (10, 0) to (10, 50) whose second end is dragged to (14, 60).
    // Without Ctrl the dragged end takes back x = 10 and ends at (10, 60); with Ctrl the other end
    // takes x = 14, and the line runs from (14, 0) to (14, 60).
    if (vertical) (ctrl ? ox : mx) = (ctrl ? mx : ox);
    else (ctrl ? oy : my) = (ctrl ? my : oy);
  } else if (IsLine3() && handle == 3) {
    thirdPoint = p;
  } else {
    Mobj::MoveHandle(subtype >= kLine && handle == 2 ? 5 : handle, p, keyFlags);
    return;
  }
  // The comparison comes after the direction rule, so pulling a vertical line purely sideways
  // without Ctrl ends here, with no redraw and no notification.
  if (before.left == bounds.left && before.top == bounds.top && before.right == bounds.right &&
      before.bottom == bounds.bottom && thirdBefore == thirdPoint) {
    return;
  }
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

// ---- Labels.

uint32_t Rect::GetLabelAnchor(QPoint* out) const {
  const ViewMapping m = CurrentMapping();
  const Box b = Normalised(bounds);
  // The label offset is in image pixels and is added before zooming, so the label keeps its place
  // beside the object; `shift` is added afterwards. The mapping's origin is not included in the
  // result.
  const auto at = [&](int64_t x, int64_t y, int shift, uint32_t placement) {
    *out = QPoint(ToInt(ScaleToView(x + labelOffset.x(), m) + shift), ToInt(ScaleToView(y + labelOffset.y(), m)));
    return placement;
  };
  // Taken from the sorted edges, so the middle is the same whichever point was placed first: 10
  // and 15 give 12 either way.
  const int64_t mx = b.left + (b.right - b.left) / 2, my = b.top + (b.bottom - b.top) / 2;
  switch (subtype) {
    case kLine:
    case kVerticalLine:
    case kArrow:
      // A labelpos of 1 ties the label to point 1 instead of the middle. Dimension lines have no
      // such choice and don't look at it.
      if (labelpos == 1) return at(bounds.left, bounds.top, 0, 4);
      return at(mx, my, LabelShift(), 7);
    case kHorizontalLine:
      if (labelpos == 1) return at(bounds.left, bounds.top, 0, 4);
      return at(mx, my, 0, 4);
    case kEllipse: return at(mx, my, 0, 4);
    case kLine3:
    case kVerticalLine3:
    case kHorizontalLine3:
      if (pointCount == 2) return at(mx, my, LabelShift(), 7);
      if (pointCount >= 3) {
        // Once the third point is placed, the label moves from the measured line to the middle of
        // the dimension line between the feet.
        const std::array<QPointF, 2> feet = Feet();
        const QPoint c = Rounded((feet[0] + feet[1]) / 2);
        return at(c.x(), c.y(), LabelShift(), 7);
      }
      return at(0, 0, 0, 0);
    default: return at(b.left, b.top, 0, 4);
  }
}

bool Rect::GetLabelValueText(QString& text) const {
  const bool calibrated = IsCalibrated();
  // A line is added only if its bit is set in labelMix and the value can be formatted. `unit` 1
  // appends the length unit, 2 the area unit, and 0 none, as for the eccentricity. The order of
  // the calls is the order of the lines in the label.
  const auto line = [&](uint64_t bit, bool (Mobj::*format)(QString&) const, const char* key, int unit) {
    QString v;
    if ((labelMix & bit) == 0 || !(this->*format)(v)) return;
    if (unit == 1) AppendLengthUnit(v, calibrated, Settings());
    if (unit == 2) AppendAreaUnit(v, calibrated, Settings());
    AppendLabelLine(text, v, key);
  };
  const auto intensity = [&]() {
    if ((labelMix & 0x80000) == 0) return;
    QString v;
    // The label reads the kept statistics and keeps what it computes.
    if (const_cast<Rect*>(this)->FormatMeanIntensity(v, true)) AppendLabelLine(text, v, "ids_meanintensity");
  };
  if (subtype == kRectangle) {
    line(0x200, &Mobj::FormatArea, "ids_sheet4", 2);
    line(0x8, &Mobj::FormatLength, "ids_perimeter", 1);
    // Width and height share one bit, so they are switched on and off together.
    line(0x400, &Mobj::FormatWidth, "ids_width", 1);
    line(0x400, &Mobj::FormatHeight, "ids_height", 1);
    intensity();
  } else if (subtype == kEllipse) {
    line(0x200, &Mobj::FormatArea, "ids_sheet4", 2);
    line(0x8, &Mobj::FormatLength, "ids_perimeter", 1);
    double radii[2];
    if ((labelMix & 0x20) != 0 && GetRadiusPair(radii)) {
      // GetRadiusPair gives half axes, while the label and the result row show full ones, hence
      // the factor 2 in both places.
      QString v = FormatNumbers(ValueForm::kPair, 2 * radii[0], 2 * radii[1]);
      AppendLengthUnit(v, calibrated, Settings());
      AppendLabelLine(text, v, "ids_labelaxis");
    }
    line(0x1000, &Mobj::FormatEccentricity, "ids_ecce", 0);
    intensity();
  } else if (IsLine() || IsLine3()) {
    line(0x4, &Mobj::FormatLength, "ids_sheet5", 1);
  }
  return Mobj::GetLabelValueText(text);
}

// ---- Property rows.

bool Rect::BuildProperties(CPropertySet& set, bool useCachedValues) {
  const TypeDefaults& d = DefaultsOf(Settings(), subtype);
  // The modes are bits, so one call can fill several sections. The row kinds used here are the
  // ones ApplyPropertyEdit tests; a new row needs its counterpart there.
  if (set.mode & CPropertySet::kAppearance) {
    AddNameRow(set);
    if (subtype != kArrow) {
      AddLabelItemsRow(set);
      set.AddIntPairRow(38, int32_t(labelColor), int32_t(Settings().defaults.Label_Color));
    }
    if (subtype == kRectangle || subtype == kEllipse) {
      AddStyleRows(set, d.penColor);
      AddFillRows(set, d.brushColor);
      set.AddIntRow(36, (options & kCross) != 0 ? 1 : 0);
    } else if (IsLine()) {
      set.AddIntRangeRow(28, labelpos, 0, 1);
      AddStyleRows(set, d.penColor);
      set.AddIntRangeRow(6, arrow1, 0, 5);
      set.AddIntRangeRow(7, arrow2, 0, 5);
      set.AddIntRow(33, (options & kMidpoint) != 0 ? 1 : 0);
      set.AddIntRow(12, (options & kAuxiliary) != 0 ? 1 : 0);
    } else if (subtype == kArrow) {
      set.AddIntRangeRow(1, logpen.lopnWidthX, 0, 8);
      set.AddIntPairRow(2, int32_t(logpen.lopnColor), int32_t(d.penColor));
      set.AddIntRangeRow(24, arrow2, 0, 1);
    } else if (IsLine3()) {
      AddStyleRows(set, d.penColor);
      // One row serves both ends. Showing arrow1 is enough because the constructor, ReadRecord and
      // ApplyPropertyEdit set both arrows to the same value.
      set.AddIntRangeRow(25, arrow1, 0, 2);
    }
  }
  if (set.mode & CPropertySet::kResults) {
    if (subtype == kRectangle) {
      AddWidthRow(set);
      AddHeightRow(set);
      AddLengthRow(set, xlate_qstring("ids_perimeter"));
      AddAreaRow(set);
    } else if (subtype == kEllipse) {
      AddCenterRow(set, xlate_qstring("ids_sheet2"));
      double radii[2];
      set.AddNameValueRow(xlate_qstring("ids_axes"),
                          GetRadiusPair(radii) ? FormatNumbers(ValueForm::kPair, 2 * radii[0], 2 * radii[1])
                                               : xlate_qstring("ids_na"),
                          8);
      AddLengthRow(set, xlate_qstring("ids_perimeter"));
      AddAreaRow(set);
      AddEccentricityRow(set);
    } else if (IsLine() || IsLine3()) {
      const double p1[2] = {double(bounds.left), double(bounds.top)};
      const double p2[2] = {double(bounds.right), double(bounds.bottom)};
      AddPointRowCalibrated(set, xlate_qstring("ids_sheet7"), p1);
      AddPointRowCalibrated(set, xlate_qstring("ids_sheet8"), p2);
      AddLengthRow(set, xlate_qstring("ids_sheet5"));
      // Point 1 minus point 2, subtracted in 64 bits so that points far apart cannot overflow
      // before ToInt narrows the result.
      AddSlopeRow(set, ToInt(int64_t(bounds.left) - bounds.right), ToInt(int64_t(bounds.top) - bounds.bottom));
      AddAngleRows(set);
    }
    // Limited to the two shapes for which GetRegionStats has a region to measure.
    if (subtype == kRectangle || subtype == kEllipse) AddStatsRow(set);
    Mobj::BuildProperties(set, useCachedValues);
  }
  if (set.mode & CPropertySet::kCoordinates) {
    if (IsLine3()) {
      set.AddCoordinateRow(PointName(1), Point1());
      set.AddCoordinateRow(PointName(2), Point2());
      // Left out until the third point is placed, since thirdPoint holds no chosen position before
      // that. The order of the rows matches `which` in ApplyPointEdit: 0, 1, and 2 for the third.
      if (pointCount > 2) set.AddCoordinateRow(PointName(3), thirdPoint);
    } else {
      set.AddCoordinateRow(xlate_qstring("ids_sheet7"), Point1());
      set.AddCoordinateRow(xlate_qstring("ids_sheet8"), Point2());
    }
  }
  return true;
}

bool Rect::ApplyPointEdit(int which, const CoordinateEntry& row) {
  if (which == 2) {
    if (!IsLine3() || row.point == thirdPoint) return false;
    thirdPoint = row.point;
  } else if ((which == 0 || which == 1) && (subtype == kVerticalLine || subtype == kVerticalLine3 ||
                                            subtype == kHorizontalLine || subtype == kHorizontalLine3)) {
    // Only the coordinate along the line: the line stays vertical or horizontal.
    const bool vertical = subtype == kVerticalLine || subtype == kVerticalLine3;
    // Refers to the one coordinate that may change. If (30, 80) is entered for the second point of
    // a vertical line at x = 10, only bottom becomes 80 and the 30 is dropped.
    int32_t& along = vertical ? (which == 0 ? bounds.top : bounds.bottom) : (which == 0 ? bounds.left : bounds.right);
    const int32_t value = vertical ? row.point.y() : row.point.x();
    if (along == value) return true;
    along = value;
  } else if (which == 0 || which == 1) {
    return Mobj::ApplyPointEdit(which, row);
  } else {
    return false;
  }
  Invalidate();
  // A typed coordinate is a finished edit, so the argument that the mouse paths fill from
  // IsTrackingEdit is false.
  OnGeometryChanged(false, true);
  return true;
}

bool Rect::ApplyPropertyEdit(const CPropertyRow& row) {
  if (row.kind == 17) return ApplyLabelItemsEdit(row);
  if (row.kind == 38) return ApplyLabelColourEdit(row);
  const auto flag = [&](uint32_t bit) { return ApplyOptionBitEdit(options, bit, row.value); };
  // The old value is compared before it is overwritten, and the field is already set when
  // EndPropertyEdit learns whether anything changed.
  const auto set = [&](int32_t& field, int32_t value) {
    const bool changed = field != value;
    field = value;
    return EndPropertyEdit(changed);
  };
  if (subtype == kRectangle || subtype == kEllipse) {
    if (row.kind == 36) return flag(kCross);
    // The fill edit is tried only when the style edit returns false for the row.
    return ApplyStyleEdit(row) || ApplyFillEdit(row);
  }
  if (IsLine()) {
    switch (row.kind) {
      case 28: return ApplyLabelPosEdit(row);
      case 33: return flag(kMidpoint);
      case 12: return flag(kAuxiliary);
      // Limits the value to the range offered by BuildProperties, which is also the range
      // ReadRecord clamps to, so an edited line comes back unchanged from a record.
      case 6: return set(arrow1, std::clamp(row.value, 0, 5));
      case 7: return set(arrow2, std::clamp(row.value, 0, 5));
      default: return ApplyStyleEdit(row);
    }
  }
  if (subtype == kArrow) {
    if (row.kind == 24) return set(arrow2, std::clamp(row.value, 0, 2));
    return ApplyStyleEdit(row);
  }
  if (IsLine3()) {
    if (row.kind == 25) {
      const int32_t v = std::clamp(row.value, 0, 2);
      const bool changed = arrow1 != v || arrow2 != v;
      arrow1 = arrow2 = v;
      return EndPropertyEdit(changed);
    }
    return ApplyStyleEdit(row);
  }
  return ApplyStyleEdit(row);
}

// ---- Drawing.

void DrawCrossMarks(QPainter& painter, std::span<const QPoint> points, uint32_t colour) {
  const int m = MulDiv(3, ScreenDpiX, 96);
  QPen pen(ToQColor(colour));
  pen.setWidth(0);
  pen.setStyle(Qt::SolidLine);
  painter.save();
  painter.setPen(pen);
  // GDI leaves out a line's last pixel and the painter draws it: the arms end one
  // pixel earlier here, so the same pixels are painted.
  for (const QPoint& p : points) {
    painter.drawLine(QPoint(p.x() - m, p.y() - m), QPoint(p.x() + m, p.y() + m));
    painter.drawLine(QPoint(p.x() + m, p.y() - m), QPoint(p.x() - m, p.y() + m));
  }
  painter.restore();
}

void Rect::Draw(QPainter& painter, const ViewMapping& mapping, int flags) {
  const std::optional<QPen> pen = CreatePen(mapping);
  // A solid line shares its pen with the arrow heads; for other styles the heads get a pen of
  // their own from CreateScaledDotPen.
  const std::optional<QPen> headPen = logpen.lopnStyle == 0 ? pen : CreateScaledDotPen(logpen, mapping);
  // Without both pens the method ends before save, so the painter is untouched and the label is
  // not drawn either.
  if (!pen || !headPen) return;
  const QPoint a = ToViewPoint(mapping, bounds.left, bounds.top);
  const QPoint b = ToViewPoint(mapping, bounds.right, bounds.bottom);
  const uint32_t colour = logpen.lopnColor;
  painter.save();
  painter.setPen(*pen);
  painter.setBrush(bBrush != 0 ? QBrush(ToQColor(logbrush.lbColor)) : QBrush(Qt::NoBrush));
  const QRect box = QRect(a, b).normalized();
  const auto centreCross = [&]() {
    if ((options & kCross) == 0) return;
    const int mx = box.left() + (box.right() - box.left()) / 2, my = box.top() + (box.bottom() - box.top()) / 2;
    painter.drawLine(QPoint(box.left(), my), QPoint(box.right(), my));
    painter.drawLine(QPoint(mx, box.top()), QPoint(mx, box.bottom()));
  };
  const CLayerContainer* c = Container();
  // Without a container the picture counts as an empty rectangle at the origin, and the level and
  // upright guides shrink to a point.
  const RectI image = c != nullptr ? c->imageRect : RectI{0, 0, 0, 0};
  const QPoint imageTopLeft = ToViewPoint(mapping, image.left, image.top);
  const QPoint imageBottomRight = ToViewPoint(mapping, image.right, image.bottom);
  const auto arrowLine = [&](QPoint from, QPoint to, int startCode, int endCode) {
    DrawArrowLine(painter, from, to, *pen, *headPen, colour, startCode, endCode);
  };
  if (subtype == kRectangle) {
    // The size is taken from the edges because QRect::width() counts both edge pixels: for edges
    // 10 and 50 it would be 41, while the outline needs 40.
    painter.drawRect(QRectF(box.left(), box.top(), box.right() - box.left(), box.bottom() - box.top()));
    centreCross();
  } else if (subtype == kEllipse) {
    painter.drawEllipse(QRectF(box.left(), box.top(), box.right() - box.left(), box.bottom() - box.top()));
    centreCross();
  } else if (IsLine()) {
    arrowLine(a, b, arrow1, arrow2);
    if ((options & kMidpoint) != 0) {
      // The sum of both coordinates is scaled with a doubled denominator, so halving and zooming
      // happen in one step. For 10 and 15 at zoom 4 this gives 50, where halving first to 12 would
      // give 48.
      const QPoint mid(ToInt(ScaleToView((int64_t(bounds.left) + bounds.right), {mapping.numerator, 2 * mapping.denominator, {}}) + mapping.origin.x()),
                       ToInt(ScaleToView((int64_t(bounds.top) + bounds.bottom), {mapping.numerator, 2 * mapping.denominator, {}}) + mapping.origin.y()));
      DrawCrossMarks(painter, std::span<const QPoint>(&mid, 1), colour);
    }
    // The guides belong to editing and are drawn only while the object is busy, with a one-pixel
    // dotted pen that is exchanged for the shape's own afterwards.
    if ((options & kAuxiliary) != 0 && IsBusy()) {
      QPen dotted(ToQColor(colour));
      dotted.setWidth(0);
      dotted.setStyle(Qt::DotLine);
      painter.setPen(dotted);
      if (subtype == kVerticalLine || bounds.left == bounds.right) {
        painter.drawLine(QPoint(imageTopLeft.x(), a.y()), QPoint(imageBottomRight.x(), a.y()));
        painter.drawLine(QPoint(imageTopLeft.x(), b.y()), QPoint(imageBottomRight.x(), b.y()));
      } else if (subtype == kHorizontalLine || bounds.top == bounds.bottom) {
        painter.drawLine(QPoint(a.x(), imageTopLeft.y()), QPoint(a.x(), imageBottomRight.y()));
        painter.drawLine(QPoint(b.x(), imageTopLeft.y()), QPoint(b.x(), imageBottomRight.y()));
      } else {
        const RectI clip{imageTopLeft.x(), imageTopLeft.y(), imageBottomRight.x(), imageBottomRight.y()};
        DrawPerpendicularGuideGDI(painter, clip, a, b, 0);
        DrawPerpendicularGuideGDI(painter, clip, a, b, 1);
      }
      painter.setPen(*pen);
    }
  } else if (subtype == kArrow) {
    // The stored choice counts from 0 and the codes for DrawArrowLine from 1, so choice 0 becomes
    // code 1. The start gets code 0.
    arrowLine(a, b, 0, arrow2 + 1);
  } else if (IsLine3() && pointCount == 2) {
    // The perpendiculars through both points across the picture.
    if (bounds.left == bounds.right) {
      painter.drawLine(QPoint(imageTopLeft.x(), a.y()), QPoint(imageBottomRight.x(), a.y()));
      painter.drawLine(QPoint(imageTopLeft.x(), b.y()), QPoint(imageBottomRight.x(), b.y()));
    } else if (bounds.top == bounds.bottom) {
      painter.drawLine(QPoint(a.x(), imageTopLeft.y()), QPoint(a.x(), imageBottomRight.y()));
      painter.drawLine(QPoint(b.x(), imageTopLeft.y()), QPoint(b.x(), imageBottomRight.y()));
    } else {
      // Slope of the perpendicular to the line from a to b, the negative inverse of its own. For a
      // = (0, 0) and b = (4, 2) it is 4 / -2 = -2, and the guide through b has c0 = 2 + 8 = 10,
      // that is y = -2x + 10.
      const double t = (double(b.x()) - a.x()) / (double(a.y()) - b.y());
      const double x0 = mapping.origin.x(), x1 = imageBottomRight.x();
      for (const QPoint& p : {a, b}) {
        const double c0 = p.y() - t * p.x();
        painter.drawLine(QPoint(RoundHalfUp(x0), RoundHalfUp(t * x0 + c0)), QPoint(RoundHalfUp(x1), RoundHalfUp(t * x1 + c0)));
      }
    }
    arrowLine(a, b, arrow1, arrow2);
  } else if (IsPlacedLine3()) {
    const int o = mapping.Scale(Overshoot());
    const QPoint third = ToViewPoint(mapping, thirdPoint.x(), thirdPoint.y());
    if (bounds.left == bounds.right) {
      // The overshoot points away from the measured line: with the third point to its right at
      // view x = 40 and o = 7 the extension lines end at 47, on the other side o is subtracted.
      const int ex = bounds.left < thirdPoint.x() ? third.x() + o : third.x() - o;
      painter.drawLine(a, QPoint(ex, a.y()));
      painter.drawLine(b, QPoint(ex, b.y()));
      // For an upright line the feet are known without projecting: the x of the third point and
      // the y of each end. Whole view coordinates keep these lines exactly level and upright.
      arrowLine(QPoint(third.x(), a.y()), QPoint(third.x(), b.y()), arrow1, arrow2);
    } else if (bounds.top == bounds.bottom) {
      const int ey = bounds.top < thirdPoint.y() ? third.y() + o : third.y() - o;
      painter.drawLine(a, QPoint(a.x(), ey));
      painter.drawLine(b, QPoint(b.x(), ey));
      arrowLine(QPoint(a.x(), third.y()), QPoint(b.x(), third.y()), arrow1, arrow2);
    } else {
      const std::array<QPointF, 2> feet = Feet();
      const QPointF p1 = Point1();
      if (std::hypot(p1.x() - feet[0].x(), p1.y() - feet[0].y()) < kFootEpsilon) {
        arrowLine(a, b, arrow1, arrow2);
      } else {
        const double zoom = double(mapping.numerator) / mapping.denominator;
        // The feet are fractional, so they are zoomed as doubles and rounded only when drawn.
        // Rounding them in image pixels first would make the dimension line jump in whole steps of
        // the zoom.
        const auto view = [&](QPointF q) {
          return QPointF(q.x() * zoom + mapping.origin.x(), q.y() * zoom + mapping.origin.y());
        };
        const QPointF f1 = view(feet[0]), f2 = view(feet[1]);
        // Points, feet and overshoot are all in view pixels here, whereas HitTest builds the same
        // lines in image pixels with the unscaled overshoot.
        const std::array<double, 4> e1 = Extension(QPointF(a), f1, o), e2 = Extension(QPointF(b), f2, o);
        painter.drawLine(a, QPoint(RoundHalfUp(e1[2]), RoundHalfUp(e1[3])));
        painter.drawLine(b, QPoint(RoundHalfUp(e2[2]), RoundHalfUp(e2[3])));
        arrowLine(Rounded(f1), Rounded(f2), arrow1, arrow2);
      }
    }
  }
  painter.restore();
  // Drawn after restore, so the shape's pen and brush don't carry over to the label.
  DrawLabel(painter, mapping, flags);
}

}  // namespace kestrix
