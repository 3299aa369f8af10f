// Every shape that is a list of points: the three-point rectangle, the ellipse
// through three or five points, polygons placed by clicks or freehand, curves, the
// multi-segment line, and the two-outline shapes (polygon hollowness and NCR). The
// record kind selects the shape. `bounds` holds the extent of both outlines.
#pragma once

#include <QPointF>
#include <vector>

#include "mobj.h"

namespace kestrix {

class Poly final : public Mobj {
 public:
  static constexpr uint32_t kConnectionPoint = 0x1;  // a cross at every point
  static constexpr uint32_t kThreePoint = 0x2;       // kind 5: the three-point ellipse
  static constexpr uint32_t kCross = 0x4;            // kinds 3 and 5: centre cross
  // Counts above this are refused when read.
  static constexpr uint32_t kMaxStoredPoints = 32768;

  // As a record makes it.
  Poly(const MeasurementState& settings, int32_t kind);
  // As the polygon tool makes it at its first click, with the per-type defaults.
  Poly(const MeasurementState& settings, int32_t kind, QPoint first, uint32_t options);
  ~Poly() override;

  void Reset() override;
  int GetMeasureType() const override;
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  int GetHandleCount() const override { return int(points.size() + points2.size()); }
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
  bool GetAreaPair(double out[2]) const override;
  bool GetArea(double* out) const override;
  bool GetLength(double* out) const override;
  bool GetAngle(double* out) const override;
  bool GetCenter(double out[2]) const override;
  bool GetRadiusPair(double out[2]) const override;
  bool GetWidth(double* out) const override;
  bool GetHeight(double* out) const override;
  bool GetEccentricity(double* out) const override;
  int GetSegmentCount() const override;
  bool GetSegmentLength(int i, double& out) const override;
  int GetVertexAngleCount() const override;
  bool GetVertexAngle(int i, double* out) const override;
  bool GetRegionStats(RegionStats& out) override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  bool DrawLabel(QPainter& painter, const ViewMapping& mapping, int noSelectionFrame) override;
  bool GetLabelValueText(QString& text) const override;
  bool HasValueLabel() const override;
  bool PushLuaValues(lua_State* L) const override;

  // Creation by the polygon tool: a right click removes the rubber band's point (or
  // ends an outline); false when the outline is too short.
  bool DropLastPoint();
  // Removes point `i` of `outline` (0 first, 1 second) when more than three remain.
  void RemovePointAt(int i, int outline);
  // Grows the capacity of `outline` by its step when it is full.
  void GrowPoints(int outline);
  // Brings `bounds` to the extent of both outlines; true when they changed.
  bool UpdateBounds();
  // Fits the ellipse of kind 5 to its points.
  void Fit();

  bool HasTwoOutlines() const { return kind == 22 || kind == 29 || kind == 30; }
  bool IsFreehand() const { return kind == 16 || kind == 26 || kind == 30; }
  // The outline points are added to while the shape is built.
  std::vector<QPoint>& CurrentOutline() { return HasTwoOutlines() && secondOutline ? points2 : points; }
  // A tool is building this very object.
  bool IsBeingCreated() const;

  std::vector<QPoint> points;   // capacity grows by GrowPoints
  std::vector<QPoint> points2;  // kinds 22, 29, 30
  bool secondOutline = false;
  bool fitValid = false;
  QPointF fitCenter, focus1, focus2;
  double semiA = 0, semiB = 0, fitAngle = 0;
  uint32_t options = 0;
};

// Shoelace area of the points (index wrapping), in double precision.
double PolygonArea(std::span<const QPoint> points);
// The sum of the segment lengths; closed adds the last point back to the first.
double PolylineLength(std::span<const QPoint> points, bool closed);
// The angle at V between A and B in [0, pi]; 0 when any two coincide.
double VertexAngle(QPoint a, QPoint v, QPoint b);

}  // namespace kestrix
