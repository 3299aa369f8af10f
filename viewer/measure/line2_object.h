// Every measurement built from two or more straight lines: two parallels and their
// distance, two perpendiculars and their crossing, the perpendicular from a point to
// a line, two pairs of parallels and the distance of their centre lines, the profile
// degree and flatness ratio of two lines, a base line with any number of parallels
// or perpendiculars, and a line with one parallel through a point. One class;
// `subtype` selects the form. Fixed forms keep p0..p7 in `points`; the any-point
// forms keep the base line and their measured points in `pointList`.
// User-interface thread only.
#pragma once

#include <QPoint>
#include <QPointF>
#include <array>
#include <optional>
#include <vector>

#include "mobj.h"

namespace kestrix {

struct TypeDefaults;

// ---- The geometry of the lines (image pixels; equality tests are exact).

// Tells whether R and T lie on the same side of the line A-B: >= 0 same side or on it.
double SideProduct(QPoint a, QPoint b, QPoint r, QPoint t);
// The foot of the perpendicular from C onto the line A-B: exact, rounded half up, or
// truncated toward zero in the general case.
QPointF FootOnLine(QPoint a, QPoint b, QPoint c);
QPoint FootRounded(QPoint a, QPoint b, QPoint c);
QPoint FootTruncated(QPoint a, QPoint b, QPoint c);
// Moves T onto the line through N parallel (perpendicular) to A-B.
void ProjectParallel(QPoint& t, QPoint n, QPoint a, QPoint b);
void ProjectPerpendicular(QPoint& t, QPoint n, QPoint a, QPoint b);
// The distance of P from the line A-B.
double PointLineDistance(QPointF p, QPointF a, QPointF b);
// The distance between the parallel lines A-B and C-D.
double LineLineDistance(QPoint a, QPoint b, QPoint c, QPoint d);
// A-B moved so that its midpoint is P.
std::array<QPointF, 2> ParallelCopy(QPoint a, QPoint b, QPointF p);
// The centre line of the pair P0-P1, P2-P3, each end paired with the end on its side.
std::array<QPointF, 2> CentreLine(QPoint p0, QPoint p1, QPoint p2, QPoint p3);

class Line2 final : public Mobj {
 public:
  enum Subtype : int32_t {
    kParallel2 = 0,
    kVertical4P = 1,
    kVertical3P = 2,
    kParallel4 = 3,
    kProfileDegree = 4,
    kFlatnessRatio = 5,
    kParallelAny = 6,
    kParallel3 = 7,
    kVerticalAny = 8,
  };
  static constexpr int32_t kSubtypeCount = 9;
  static constexpr int32_t kCumulative = 0x1;  // optionFlags: distances from the base

  // Label items the object reads (bits of labelMix).
  static constexpr uint64_t kLabelLength = 0x4;
  static constexpr uint64_t kLabelDistance = 0x10;
  static constexpr uint64_t kLabelName = 0x800;
  static constexpr uint64_t kLabelProfileDegree = 0x10000;
  static constexpr uint64_t kLabelFlatness = 0x40000;
  static constexpr uint64_t kLabelPointDistances = 0x100000;
  static constexpr uint64_t kLabelTotalDistance = 0x200000;
  static constexpr uint64_t kLabelMeanDistance = 0x400000;

  // The record kind of a subtype, -1 for a number that is none.
  static int32_t KindOfSubtype(int32_t subtype);
  // The subtype the two-line tool's measurement type selects, -1 for another type.
  static int32_t SubtypeOfToolType(int toolType);

  // As a record makes it; the record sets the subtype and the rest.
  explicit Line2(const MeasurementState& settings);
  // As the two-line tool makes it at its first click, with the subtype's defaults.
  Line2(const MeasurementState& settings, int32_t subtype, QPoint start);
  ~Line2() override;

  int GetKind() const override;
  int GetMeasureType() const override;
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  int GetHandleCount() const override;
  bool GetHandlePos(double out[2], int handle) const override;
  void BeginHandleDrag(int handle, uint32_t keyFlags) override;
  bool HitTest(QPoint image) const override;
  bool IsInsideRect(const RectI& rect) const override;
  bool HitTestLabel(QPoint view, int* part) const override;
  int HitTestPart(QPoint image) const override;
  bool ClampOffset(QPoint& offset) const override;
  void MoveHandle(int handle, QPoint image, uint32_t keyFlags) override;
  void TrackPoint(QPoint image, uint32_t keyFlags) override;
  bool AddPoint(QPoint image, uint32_t keyFlags) override;
  void Move(QPoint offset, uint32_t keyFlags) override;
  void MovePart(QPoint offset, int part, uint32_t keyFlags) override;
  void MoveLabel(QPoint offset, int part) override;
  Qt::CursorShape GetHandleCursor(int) const override { return Qt::SizeAllCursor; }
  void ShiftOrigin(int dx, int dy) override;
  bool WriteRecord(RecordWriter& out, int dx, int dy) const override;
  bool ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) override;
  uint32_t GetRecordSize() const override;
  uint32_t GetLabelAnchor(QPoint* out) const override;
  QPoint* GetReferencePoint(QPoint* out) const override;
  int GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const override;
  bool GetLength(double* out) const override;
  bool GetAngle(double* out) const override;
  bool GetEndPoint1(double out[2]) const override;
  bool GetEndPoint2(double out[2]) const override;
  bool GetSecondLength(double* out) const override;
  bool GetSecondAngle(double* out) const override;
  bool GetDistance(double* out) const override;
  // The any-point forms' measured points: their distances are the segment values.
  int GetSegmentCount() const override;
  bool GetSegmentLength(int i, double& out) const override;
  bool GetMeanSegmentLength(double* out) const override;
  bool PushLuaValues(lua_State* L) const override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  bool GetLabelValueText(QString& text) const override;
  bool HasValueLabel() const override;
  bool UsesSingleLabel() const override;
  void DrawValueLabels(QPainter& painter, const ViewMapping& mapping, int layoutOnly, int flags) override;
  void ResetValueLabelRects() override { secondLabelRect = {0, 0, 0, 0}; }

  // The per-type defaults of the form's pen and label, and of its auxiliary lines.
  const TypeDefaults& StyleDefaults() const;
  const TypeDefaults& AuxiliaryDefaults() const;

  bool IsAnyPoint() const { return subtype == kParallelAny || subtype == kVerticalAny; }
  // The dimension line of the two parallels (or the pairs' centre lines): from C on
  // the first line to its rounded foot D on the second; `slid` tells that C was moved
  // along the first line by secondOffset.
  struct DimensionLine {
    QPointF c;
    QPoint d;
    bool slid = false;
    std::array<QPointF, 2> first, second;  // the two lines it joins
  };
  std::optional<DimensionLine> GetDimensionLine() const;
  // The crossing of the perpendicular form (the foot of p2 on p0-p1, exact).
  std::optional<QPointF> GetIntersection() const;
  // One coordinate ('X' or 'Y') of point `index` from the property pane; false when
  // the form refuses it (incomplete objects, the parallel through a point).
  bool SetPointCoordinate(int index, int value, char axis);
  // The line a measured point of an any-point form is measured against.
  std::array<QPointF, 2> ReferenceLineOf(int measured) const;

  std::array<QPoint, 8> points{};
  int32_t pointCount = 0;
  int32_t subtype = kParallel2;
  std::vector<QPoint> pointList;
  int32_t optionFlags = 0;
  int32_t blogpenx = 0;
  LOGPEN logpenx;
  QPoint secondOffset;
  RectI secondLabelRect{0, 0, 0, 0};  // client pixels; empty: no second label

 private:
  double SegmentLength(QPoint p, QPoint q) const;
  // Keeps the form's constraint after point `moved` changed (the other line or the
  // foot follows).
  void Constrain(int moved);
  void RecomputeFoot();
  // The points whose place limits a move of the whole object.
  std::vector<QPoint> CountedPoints() const;
  void Redraw(uint32_t keyFlags);
  // The auxiliary, dimension and per-point lines and the per-point labels.
  void DrawConstruction(QPainter& painter, const ViewMapping& mapping);
  // A length or distance in the decimals setting's form with the length unit.
  QString LengthText(double value) const;
  // "name=value", the name or the value alone as the name item asks; empty for none.
  QString NamedValue(const std::optional<double>& value) const;

  // The points as a drag began, kept for that drag of this object alone.
  struct DragSnapshot {
    int handle = 0;
    std::array<QPoint, 8> points{};
  };
  std::optional<DragSnapshot> dragSnapshot_;
};

}  // namespace kestrix
