// A marked position in the image, drawn as a cross; its value is the calibrated
// coordinate.
#pragma once

#include "mobj.h"

namespace kestrix {

class Point final : public Mobj {
 public:
  // As a record makes it: the per-type label items, the rest from the record.
  explicit Point(const MeasurementState& settings);
  // As the point tool makes it, at `at`, with the per-type defaults.
  Point(const MeasurementState& settings, QPoint at);

  int GetMeasureType() const override { return 2; }
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  int GetHandleCount() const override { return 1; }
  bool GetHandleBox(double out[4], int handle) const override;
  bool HitTest(QPoint image) const override;
  bool IsInsideRect(const RectI& rect) const override;
  void MoveHandle(int handle, QPoint image, uint32_t keyFlags) override;
  Qt::CursorShape GetHandleCursor(int) const override { return Qt::SizeAllCursor; }
  bool WriteRecord(RecordWriter& out, int dx, int dy) const override;
  bool ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) override;
  uint32_t GetRecordSize() const override { return GetBaseRecordSize() + 4; }
  uint32_t GetLabelAnchor(QPoint* out) const override;
  QPoint* GetReferencePoint(QPoint* out) const override;
  int GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const override;
  bool GetCenter(double out[2]) const override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  bool GetLabelValueText(QString& text) const override;
  bool HasValueLabel() const override { return true; }
  bool PushLuaValues(lua_State* L) const override;

  QPoint Position() const { return {bounds.left, bounds.top}; }

  int32_t len = 0;  // half-length of the cross arms, image pixels (2..16)
};

}  // namespace kestrix
