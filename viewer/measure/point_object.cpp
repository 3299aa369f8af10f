/*
 * A point is a measurement object drawn as a cross. Its bounds are an empty rectangle at its
 * position, and len is how far each arm reaches in image coordinates; drawing, hit tests,
 * rectangle selection and the label anchor all work from these two. Whatever moves the point must
 * set all four bounds alike, then call Invalidate and OnGeometryChanged, as MoveHandle and
 * ApplyPointEdit do. Records and property rows add len to what the base class handles.
 */
#include "point_object.h"

#include <QPainter>
#include <algorithm>

#include "measurement_module.h"
#include "object_record.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

const TypeDefaults& PointDefaults(const MeasurementState& s) { return s.defaults[TypeKey::POINT]; }

}  // namespace

// Takes only the label mix from the defaults. Position, arm length and pen are not set here, which
// suits an object about to be filled by ReadRecord.
Point::Point(const MeasurementState& settings) : Mobj(settings, 0) { labelMix = PointDefaults(settings).labelMix; }

Point::Point(const MeasurementState& settings, QPoint at) : Mobj(settings, 0, RectI{at.x(), at.y(), at.x(), at.y()}) {
  const TypeDefaults& d = PointDefaults(settings);
  labelMix = d.labelMix;
  len = int32_t(d.len);
  logpen.lopnStyle = d.penStyle;
  logpen.lopnWidthX = int32_t(d.penWidth);
  logpen.lopnColor = d.penColor;
  InitDefaultLabelKeys();
}

void Point::GetGeometry(ObjectGeometry& out) const {
  // The base fills the geometry first, then kind and points are replaced; in the other order the
  // base could overwrite them.
  Mobj::GetGeometry(out);
  out.kind = 0;
  out.points = {Position()};
}

void Point::Draw(QPainter& painter, const ViewMapping& mapping, int flags) {
  // Widened to 64 bits before the arm is added, so a position near the int limit cannot overflow.
  // Scaling the arm's ends, not a fixed length, lets the cross grow with the zoom.
  const int64_t x0 = ScaleToView(int64_t(bounds.left) - len, mapping);
  const int64_t x1 = ScaleToView(int64_t(bounds.right) + len, mapping);
  const int64_t y0 = ScaleToView(int64_t(bounds.top) - len, mapping);
  const int64_t y1 = ScaleToView(int64_t(bounds.bottom) + len, mapping);
  // Without a pen the cross is left out, but the label is still drawn.
  if (const std::optional<QPen> pen = CreatePen(mapping)) {
    const double ox = mapping.origin.x(), oy = mapping.origin.y();
    // The middle is halved in whole view pixels before the origin is added: ends 10 and 15 give
    // 12.
    const double mx = double(x0 + (x1 - x0) / 2) + ox, my = double(y0 + (y1 - y0) / 2) + oy;
    painter.save();
    painter.setPen(*pen);
    painter.drawLine(QPointF(mx, double(y0) + oy), QPointF(mx, double(y1) + oy));
    painter.drawLine(QPointF(double(x0) + ox, my), QPointF(double(x1) + ox, my));
    painter.restore();
  }
  DrawLabel(painter, mapping, flags);
}

bool Point::GetHandleBox(double out[4], int handle) const {
  // The cross itself, not the handle size.
  return HandleBoxOfHalfSize(out, handle, len);
}

// The hit area is a square with its edges included. With len 5 at (12, 34), (17, 39) hits and (18,
// 34) misses.
bool Point::HitTest(QPoint p) const {
  const int64_t dx = int64_t(p.x()) - bounds.left, dy = int64_t(p.y()) - bounds.top;
  return std::abs(dx) <= int64_t(len) && std::abs(dy) <= int64_t(len);
}

bool Point::IsInsideRect(const RectI& r) const {
  const int64_t x = bounds.left, y = bounds.top, l = len;
  // The whole cross must fit, not just its centre. The min and max accept a rectangle dragged in
  // any direction.
  return x - l >= std::min(r.left, r.right) && x + l <= std::max(r.left, r.right) &&
         y - l >= std::min(r.top, r.bottom) && y + l <= std::max(r.top, r.bottom);
}

void Point::MoveHandle(int, QPoint image, uint32_t keyFlags) {
  const QPoint p = ClampToImage(*this, image);
  // Compared after clamping, so dragging on beyond the image edge causes no further repaint or
  // change notice.
  if (p == Position()) return;
  bounds = {p.x(), p.y(), p.x(), p.y()};
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

bool Point::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  // The arm length follows the base fields, and ReadRecord must take it from the same place.
  out.I32(len);
  return true;
}

bool Point::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  return body.I32(len);
}

// The anchor sits at the tip of the upper arm. The label offset is added before scaling, so it is
// in image coordinates and its distance follows the zoom.
uint32_t Point::GetLabelAnchor(QPoint* out) const {
  const ViewMapping m = CurrentMapping();
  *out = QPoint(ToInt(ScaleToView(int64_t(bounds.left) + labelOffset.x(), m)),
                ToInt(ScaleToView(int64_t(bounds.top) - len + labelOffset.y(), m)));
  return 4;
}

QPoint* Point::GetReferencePoint(QPoint* out) const {
  *out = Position();
  return out;
}

int Point::GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const {
  // Divides pixels by the scale: x = 12 at 4 pixels per unit gives 3.
  const double s = PixelsPerUnit();
  out = {{bounds.left / s, bounds.top / s}};
  return 1;
}

bool Point::GetCenter(double out[2]) const {
  const double s = PixelsPerUnit();
  out[0] = bounds.left / s;
  out[1] = bounds.top / s;
  return true;
}

// Each mode bit is tested on its own, so one call can build several parts. The row kinds 38, 0 and
// 2 are the ones ApplyPropertyEdit switches on.
bool Point::BuildProperties(CPropertySet& set, bool useCachedValues) {
  if (set.mode & CPropertySet::kAppearance) {
    AddNameRow(set);
    AddLabelItemsRow(set);
    set.AddIntPairRow(38, int32_t(labelColor), int32_t(Settings().defaults.Label_Color));
    set.AddIntRangeRow(0, len, 2, 16);
    set.AddIntPairRow(2, int32_t(logpen.lopnColor), int32_t(PointDefaults(Settings()).penColor));
  }
  if (set.mode & CPropertySet::kResults) {
    AddPointRowInt(set, xlate_qstring("ids_position"), Position());
    Mobj::BuildProperties(set, useCachedValues);
  }
  if (set.mode & CPropertySet::kCoordinates) set.AddCoordinateRow(QString(), Position());
  return true;
}

bool Point::ApplyPointEdit(int, const CoordinateEntry& row) {
  // An unchanged position reports false and leaves the object alone, so no recalculation starts.
  if (row.point == Position()) return false;
  bounds = {row.point.x(), row.point.y(), row.point.x(), row.point.y()};
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

bool Point::ApplyPropertyEdit(const CPropertyRow& row) {
  switch (row.kind) {
    case 17: return ApplyLabelItemsEdit(row);
    case 38: return ApplyLabelColourEdit(row);
    case 2: return ApplyStyleEdit(row);
    case 0: {
      // Compared before the assignment, since afterwards the two values would always be equal.
      const bool changed = len != row.value;
      len = row.value;
      return EndPropertyEdit(changed);
    }
    default: return false;
  }
}

bool Point::GetLabelValueText(QString& text) const {
  QString centre;
  // The shift is done in 64 bits to match the width of the mix. The centre line is added before
  // the base call, so it comes ahead of the base's lines.
  if ((labelMix & (uint64_t(1) << kLabelItemCoordinates)) != 0 && FormatCenter(centre)) {
    AppendLengthUnit(centre, IsCalibrated(), Settings());
    AppendLabelLine(text, centre, nullptr);
  }
  return Mobj::GetLabelValueText(text);
}

}  // namespace kestrix
