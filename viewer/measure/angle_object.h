// The angle measurements: the three-point angle at a vertex between two arms, and the
// four-point angle between two segments, measured where their lines cross. One class;
// `fourPoint` selects the form. User-interface thread only.
#pragma once

#include <QPointF>
#include <array>
#include <optional>
#include <vector>

#include "mobj.h"

namespace kestrix {

class Angle final : public Mobj {
 public:
  static constexpr uint32_t kMarker = 0x1;  // options: the arc or right-angle mark

  // The angle mark in client pixels: an arc from `startDegrees` sweeping `sweepDegrees`
  // (y up, counter-clockwise positive), or the square corner a-q-c.
  struct Marker {
    enum Shape { kArc, kSquare } shape = kArc;
    bool dotted = false;
    QPointF centre;
    double radius = 0;
    double startDegrees = 0, sweepDegrees = 0;
    QPointF a, q, c;
  };

  // As a record makes it; the record fills the rest.
  explicit Angle(const MeasurementState& settings);
  // As the angle tool makes it at its first click, with the form's defaults.
  Angle(const MeasurementState& settings, QPoint first, bool fourPointForm);
  ~Angle() override;

  int GetMeasureType() const override { return fourPoint ? 4 : 3; }
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  int GetHandleCount() const override { return count; }
  bool GetHandlePos(double out[2], int handle) const override;
  bool HitTest(QPoint image) const override;
  bool IsInsideRect(const RectI& rect) const override;
  int HitTestPart(QPoint image) const override;
  bool ClampOffset(QPoint& offset) const override;
  void MoveHandle(int handle, QPoint image, uint32_t keyFlags) override;
  void TrackPoint(QPoint image, uint32_t keyFlags) override;
  bool AddPoint(QPoint image, uint32_t keyFlags) override;
  void Move(QPoint offset, uint32_t keyFlags) override;
  void MovePart(QPoint offset, int part, uint32_t keyFlags) override;
  Qt::CursorShape GetHandleCursor(int) const override { return Qt::SizeAllCursor; }
  void ShiftOrigin(int dx, int dy) override;
  bool WriteRecord(RecordWriter& out, int dx, int dy) const override;
  bool ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) override;
  uint32_t GetRecordSize() const override;
  uint32_t GetLabelAnchor(QPoint* out) const override;
  QPoint* GetReferencePoint(QPoint* out) const override;
  int GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const override;
  bool GetAngle(double* out) const override;
  bool GetEndPoint1(double out[2]) const override;
  bool GetEndPoint2(double out[2]) const override;
  bool GetCenter(double out[2]) const override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  bool GetLabelValueText(QString& text) const override;
  bool HasValueLabel() const override { return IsComplete(); }
  bool PushLuaValues(lua_State* L) const override;

  bool IsComplete() const { return count == (fourPoint ? 4 : 3); }
  // The crossing of the two segments' lines (image pixels); none for parallel lines.
  std::optional<QPointF> Intersection() const;
  // Whether the value shows as a right angle at the current decimals and angle unit.
  bool DisplaysAsRightAngle(double radians) const;
  // The mark the drawing makes at the mapping, none when it draws none.
  std::optional<Marker> ComputeMarker(const ViewMapping& mapping) const;
  // The dotted extensions of the four-point form from a segment's nearer end to the
  // crossing, client pixels.
  std::vector<std::array<QPointF, 2>> ComputeExtensions(const ViewMapping& mapping) const;

  std::array<QPoint, 3> pts{};
  int32_t count = 2;
  bool fourPoint = false;
  QPoint pt4;
  uint8_t arrow = 0;
  uint32_t options = 0;

  // The existing points, pt4 last when the four-point form has it.
  std::vector<QPoint> ExistingPoints() const;

 private:
  // The crossing in client pixels, when it lies in the image.
  std::optional<QPointF> ViewIntersection(const ViewMapping& mapping) const;
};

}  // namespace kestrix
