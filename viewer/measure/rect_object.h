// Every shape that two placed points span, and the three-point dimension lines: the
// rectangle, the two-point ellipse, the free, vertical and horizontal lines, the
// arrow annotation and the dimension lines that measure along a line, a vertical or
// a horizontal offset through a third point. One class; `subtype` selects the shape.
// The points are the base bounds (point 1 = left, top; point 2 = right, bottom), in
// the order they were placed.
#pragma once

#include <QPointF>

#include "mobj.h"

namespace kestrix {

class Rect final : public Mobj {
 public:
  enum Subtype : uint32_t {
    kRectangle = 0,
    kUnused = 1,
    kEllipse = 2,
    kLine = 3,
    kVerticalLine = 4,
    kHorizontalLine = 5,
    kArrow = 6,
    kLine3 = 7,
    kVerticalLine3 = 8,
    kHorizontalLine3 = 9,
  };
  static constexpr uint32_t kMidpoint = 0x1;   // lines: a cross at the midpoint
  static constexpr uint32_t kAuxiliary = 0x2;  // lines: perpendiculars while edited
  static constexpr uint32_t kCross = 0x4;      // rectangle, ellipse: centre cross
  static constexpr uint32_t kKnownOptions = kMidpoint | kAuxiliary | kCross;

  // As a record makes it; the record fills the rest.
  explicit Rect(const MeasurementState& settings);
  // As the tools make it: both points at `first`, the per-type defaults.
  Rect(const MeasurementState& settings, uint32_t subtype, QPoint first);
  ~Rect() override;

  int GetKind() const override;
  void Reset() override {}
  int GetMeasureType() const override;
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  int GetHandleCount() const override;
  bool GetHandlePos(double out[2], int handle) const override;
  bool HitTest(QPoint image) const override;
  bool IsInsideRect(const RectI& rect) const override;
  bool ClampOffset(QPoint& offset) const override;
  void MoveHandle(int handle, QPoint image, uint32_t keyFlags) override;
  void TrackPoint(QPoint image, uint32_t keyFlags) override;
  bool AddPoint(QPoint image, uint32_t keyFlags) override;
  void Move(QPoint offset, uint32_t keyFlags) override;
  Qt::CursorShape GetHandleCursor(int handle) const override;
  void ShiftOrigin(int dx, int dy) override;
  bool WriteRecord(RecordWriter& out, int dx, int dy) const override;
  bool ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) override;
  uint32_t GetRecordSize() const override;
  uint32_t GetLabelAnchor(QPoint* out) const override;
  QPoint* GetReferencePoint(QPoint* out) const override;
  int GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const override;
  bool GetArea(double* out) const override;
  bool GetLength(double* out) const override;
  bool GetAngle(double* out) const override;
  bool GetEndPoint1(double out[2]) const override;
  bool GetEndPoint2(double out[2]) const override;
  bool GetCenter(double out[2]) const override;
  bool GetRadiusPair(double out[2]) const override;
  bool GetWidth(double* out) const override;
  bool GetHeight(double* out) const override;
  bool GetEccentricity(double* out) const override;
  bool GetRegionStats(RegionStats& out) override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  bool GetLabelValueText(QString& text) const override;
  bool PushLuaValues(lua_State* L) const override;
  bool HasValueLabel() const override { return subtype != kArrow; }
  bool UsesSingleLabel() const override { return subtype != kUnused && subtype != kArrow; }

  QPoint Point1() const { return {bounds.left, bounds.top}; }
  QPoint Point2() const { return {bounds.right, bounds.bottom}; }
  bool IsLine() const { return subtype >= kLine && subtype <= kHorizontalLine; }
  bool IsLine3() const { return subtype >= kLine3 && subtype <= kHorizontalLine3; }
  // A dimension line with its third point.
  bool IsPlacedLine3() const { return IsLine3() && pointCount >= 3; }
  // The feet of the perpendiculars from the two points on the parallel through the
  // third point (image pixels).
  std::array<QPointF, 2> Feet() const;
  // The extension lines' overshoot beyond the feet, image pixels.
  static int Overshoot();

  uint32_t subtype = kRectangle;
  int32_t arrow1 = 0;
  int32_t arrow2 = 0;
  QPoint thirdPoint;
  int32_t pointCount = 0;
  uint32_t options = 0;
};

// The caption of point `number` (1-based) in the point rows.
QString PointName(int number);

// Cross marks at view points: arms of half-size m (3 at 96 DPI) from (x - m, y - m)
// to (x + m + 1, y + m + 1) and from (x + m, y - m) to (x - m - 1, y + m + 1), with a
// cosmetic solid pen in `colour`.
void DrawCrossMarks(QPainter& painter, std::span<const QPoint> points, uint32_t colour);

}  // namespace kestrix
