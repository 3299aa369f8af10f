// Every measurement built from circles: the circle by centre and point, by diameter
// and through three points, the arc through three points, the annulus by centre and
// two points or by three points and one, two circles by centre and point or through
// three points each, and the hollowness of a ring of two circles. One class;
// `subtype` selects the shape. P0..P5 are `firstTriple` then `secondTriple`; every
// circle is derived from them on demand, nothing derived is stored.
// User-interface thread only.
#pragma once

#include <QPointF>
#include <array>
#include <optional>
#include <span>

#include "mobj.h"

namespace kestrix {

// A circle in image pixels.
struct Disc {
  QPointF centre;
  double radius = 0;
};

// The circle through three integer points; none when they are collinear, two
// coincide or the result is not finite.
std::optional<Disc> CircleThrough3(QPoint a, QPoint b, QPoint c);

// The arc through three points on `circle`: from `start` through the middle point
// to `end` in the direction of increasing image angle (clockwise on the screen).
struct ArcSpan {
  QPoint start, end;
  double startAngle = 0, endAngle = 0;  // atan2 in image coordinates, (-pi, pi]
  double sweep = 0;                     // [0, 2 pi)
};
ArcSpan ArcThrough(QPoint p0, QPoint p1, QPoint p2, const Disc& circle);

// The inclination of the undirected line through two centres, counter-clockwise
// from the image's horizontal with y pointing up, in [0, pi); pi/2 when the x agree.
double CentreLineInclination(QPointF c1, QPointF c2);

// An annulus's centre and radii; either radius may be missing.
struct AnnulusShape {
  QPointF centre;
  std::optional<double> r1, r2;
};

class Circle final : public Mobj {
 public:
  enum Subtype : uint32_t {
    kCentrePoint = 0,
    kDiameter = 1,
    kThreePoint = 2,
    kArc = 3,
    kAnnulus = 4,
    kTwoCircles = 5,
    kTwoCircles3 = 6,
    kHollowness = 7,
    kAnnulus3 = 8,
  };
  static constexpr uint32_t kShowDiameter = 0x1;
  static constexpr uint32_t kShowCentre = 0x2;
  // The centre handles show the program's own move cursor (a pointer over four
  // arrows); the view maps this shape to it.
  static constexpr Qt::CursorShape kCentreHandleCursor = Qt::BitmapCursor;

  // As a record makes it; the record fills the rest.
  explicit Circle(const MeasurementState& settings);
  // As the circle tool makes it at its first click, with the per-type defaults.
  Circle(const MeasurementState& settings, QPoint first, uint32_t subtype);
  ~Circle() override;

  int GetKind() const override;
  void Reset() override {}
  int GetMeasureType() const override;
  void GetGeometry(ObjectGeometry& out) const override;
  void Draw(QPainter& painter, const ViewMapping& mapping, int flags) override;
  int GetHandleCount() const override;
  bool GetHandlePos(double out[2], int handle) const override;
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
  Qt::CursorShape GetHandleCursor(int handle) const override;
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
  bool GetEndPoint1(double out[2]) const override;
  bool GetEndPoint2(double out[2]) const override;
  bool GetCenter(double out[2]) const override;
  bool GetCenterPair(double out1[2], double out2[2]) const override;
  bool GetRadius(double* out) const override;
  bool GetRadiusPair(double out[2]) const override;
  bool GetSecondLength(double* out) const override;
  bool GetDistance(double* out) const override;
  bool GetRegionStats(RegionStats& out) override;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  bool GetLabelValueText(QString& text) const override;
  bool HasValueLabel() const override;
  bool PushLuaValues(lua_State* L) const override;
  void ResetValueLabelRects() override;

  // ---- Derived circles (image pixels).
  std::optional<Disc> GetCircle() const;        // 0..3
  std::optional<Disc> GetFirstCircle() const;   // 5..7
  std::optional<Disc> GetSecondCircle() const;  // 5..7
  bool GetBothCircles(Disc& first, Disc& second) const;
  std::optional<QPointF> GetAnnulusCenter() const;  // 4, 8
  std::optional<double> GetAnnulusRadius1() const;
  std::optional<double> GetAnnulusRadius2() const;
  // Centre, r1 and r2 when all three exist.
  std::optional<AnnulusShape> GetAnnulus() const;
  // What the drawing and the labels of an annulus use: r2 only with the fourth point.
  std::optional<AnnulusShape> AnnulusForDrawing() const;
  std::optional<ArcSpan> GetArc() const;

  // ---- Points.
  QPoint& P(int i) { return i < 3 ? firstTriple[size_t(i)] : secondTriple[size_t(i - 3)]; }
  const QPoint& P(int i) const { return i < 3 ? firstTriple[size_t(i)] : secondTriple[size_t(i - 3)]; }
  // The entered points in the subtype's order, at most as many as it uses.
  int EnteredCount() const;
  // The point number of the `n`-th entered point (0-based).
  int PointOfEntry(int n) const;
  // The points of a subtype in entry order, at most `EnteredCount`.
  int EnteredPoints(std::array<QPoint, 6>& out) const;
  bool IsKnownSubtype() const { return subtype <= kAnnulus3; }

  uint32_t subtype = kCentrePoint;
  std::array<QPoint, 3> firstTriple{};
  int32_t pointCount = 0;  // 0..6 (records are clamped)
  std::array<QPoint, 3> secondTriple{};
  std::array<QPoint, 2> valueLabelOffset{};
  std::array<RectI, 2> valueLabelRect{};
  uint32_t options = 0;

 private:
  void Changed(uint32_t keyFlags);
  void MoveCircleOf(int which, QPoint offset, uint32_t keyFlags);
  bool ClampPartOffset(QPoint& offset, std::span<const QPoint> points) const;
};

// The highest number of points a subtype uses (the clamp of every stored count).
int MaxPointsOf(uint32_t subtype);

}  // namespace kestrix
