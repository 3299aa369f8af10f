// The base of every measurement object a layer holds: the two defining points, pen
// and fill, the label (offset, items, keys, colour, name, laid-out box), the cached
// region statistics and script values, the record, and the change notification.
// The shapes derive from it and override the virtual operations they need.
// User-interface thread only.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "column_layout.h"
#include "handles_hit_tests.h"
#include "draw_helpers.h"
#include "layer_container.h"
#include "property_object.h"
#include "region_stats.h"
#include "custom_sheet_lists.h"
#include "value_formats.h"

class QPainter;
class QPen;
struct lua_State;

namespace kestrix {

class CLayer;
class CLayerContainer;
class RecordReader;
class RecordWriter;
struct LayerServices;
struct MeasurementState;

// Stored pen and fill, with the record's fields.
struct LOGPEN {
  uint32_t lopnStyle = 0;  // pen style 0..4
  int32_t lopnWidthX = 0;  // image pixels
  int32_t lopnWidthY = 0;  // stored, unused
  uint32_t lopnColor = 0;  // COLORREF
  friend bool operator==(const LOGPEN&, const LOGPEN&) = default;
};
struct LOGBRUSH {
  uint32_t lbStyle = 0;
  uint32_t lbColor = 0;
  uint64_t lbHatch = 0;  // records keep its low 32 bits
  friend bool operator==(const LOGBRUSH&, const LOGBRUSH&) = default;
};

// A summary of an object's shape for its neighbours; kind -1: none.
struct ObjectGeometry {
  int32_t kind = -1;
  std::vector<QPoint> points;
  std::vector<double> values;
  QString name;
};

// The result of a script: nothing, a truth value, a number or a text.
using LuaResult = std::variant<std::monostate, bool, double, std::string>;
struct CachedValue {
  QString text;
  LuaResult result;
};

// Label items (bit n of labelMix).
inline constexpr int kLabelItemNone = 0;
inline constexpr int kLabelItemCoordinates = 1;
inline constexpr int kLabelItemWidthHeight = 10;
inline constexpr int kLabelItemName = 11;

// Key flags of edits.
inline constexpr uint32_t kKeyShift = 0x4;
inline constexpr uint32_t kKeyControl = 0x8;
inline constexpr uint32_t kKeyFinal = 0x1000;
inline constexpr uint32_t kKeyKeyboard = 0x2000;
inline bool IsTrackingEdit(uint32_t keyFlags) { return (keyFlags & (kKeyFinal | kKeyKeyboard)) == 0; }

// Pane events.
inline constexpr int kGeometryChangedEvent = 12;
inline constexpr int kStyleChangedEvent = 13;
inline constexpr int kObjectCompletedEvent = 25;

inline constexpr int kMaxNameLength = 63;
inline constexpr size_t kMaxLabelKeys = 255;
inline constexpr size_t kMaxLabelKeyBytes = 255;

class Mobj : public IPropertyObject {
 public:
  // `settings` gives the defaults and outlives the object.
  Mobj(const MeasurementState& settings, int32_t kind);
  Mobj(const MeasurementState& settings, int32_t kind, const RectI& points);
  Mobj(const Mobj&) = delete;
  Mobj& operator=(const Mobj&) = delete;

  // ---- Virtual operations, in the order every shape keeps.
  virtual void BeginHandleDrag(int handle, uint32_t keyFlags);
  ~Mobj() override;
  int GetKind() const override;
  virtual void Reset();
  int GetMeasureType() const override = 0;
  virtual void GetGeometry(ObjectGeometry& out) const;
  // The shape and its label on the painter, in client pixels of the view.
  virtual void Draw(QPainter& painter, const ViewMapping& mapping, int flags) = 0;
  virtual void DrawHandles(QPainter& painter, const ViewMapping& mapping);
  virtual int GetHandleCount() const;
  virtual bool GetHandlePos(double out[2], int handle) const;
  virtual bool GetHandleBox(double out[4], int handle) const;
  virtual bool HitTest(QPoint image) const;
  virtual bool IsInsideRect(const RectI& rect) const;
  virtual bool HitTestLabel(QPoint view, int* part) const;
  virtual int HitTestPart(QPoint image) const;
  virtual bool ClampOffset(QPoint& offset) const;
  virtual int HitTestHandle(QPoint image) const;
  virtual void MoveHandle(int handle, QPoint image, uint32_t keyFlags);
  virtual void TrackPoint(QPoint image, uint32_t keyFlags);
  virtual bool AddPoint(QPoint image, uint32_t keyFlags);
  virtual void Move(QPoint offset, uint32_t keyFlags);
  virtual void MovePart(QPoint offset, int part, uint32_t keyFlags);
  virtual void MoveLabel(QPoint offset, int part);
  virtual Qt::CursorShape GetHandleCursor(int handle) const;
  virtual void ShiftOrigin(int dx, int dy);
  virtual bool WriteRecord(RecordWriter& out, int dx, int dy) const;
  // `body` holds the record after its size and kind (recordSize - 8 bytes).
  virtual bool ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version);
  virtual uint32_t GetRecordSize() const;
  bool EditInDialog() override;
  // 0 no label; 1 top-left, 4 bottom-left, 7 left-middle at the point (view pixels).
  virtual uint32_t GetLabelAnchor(QPoint* out) const;
  virtual QPoint* GetReferencePoint(QPoint* out) const;
  virtual int GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const;
  virtual bool GetAreaPair(double out[2]) const;
  virtual bool GetArea(double* out) const;
  virtual bool GetLength(double* out) const;
  virtual bool GetAngle(double* out) const;
  virtual bool GetEndPoint1(double out[2]) const;
  virtual bool GetEndPoint2(double out[2]) const;
  virtual bool GetCenter(double out[2]) const;
  virtual bool GetCenterPair(double out1[2], double out2[2]) const;
  virtual bool GetRadius(double* out) const;
  virtual bool GetRadiusPair(double out[2]) const;
  virtual bool GetSecondLength(double* out) const;
  virtual bool GetSecondAngle(double* out) const;
  virtual bool GetDistance(double* out) const;
  virtual bool GetWidth(double* out) const;
  virtual bool GetHeight(double* out) const;
  virtual bool GetEccentricity(double* out) const;
  int GetSegmentCount() const override;
  bool GetSegmentLength(int i, double& out) const override;
  int GetVertexAngleCount() const override;
  bool GetVertexAngle(int i, double* out) const override;
  virtual bool GetMeanSegmentLength(double* out) const;
  virtual bool GetMeanVertexAngle(double* out) const;
  virtual bool GetSegmentLengthDeviation(double* out) const;
  virtual bool GetVertexAngleDeviation(double* out) const;
  virtual bool GetRegionStats(RegionStats& out);
  // Pushes the object's table for column scripts (name, group, type, points, values)
  // and answers true; false, nothing pushed, for an object scripts cannot see.
  virtual bool PushLuaValues(lua_State* L) const;
  bool BuildProperties(CPropertySet& set, bool useCachedValues) override;
  bool ApplyPointEdit(int which, const CoordinateEntry& row) override;
  bool ApplyPropertyEdit(const CPropertyRow& row) override;
  virtual bool DrawLabel(QPainter& painter, const ViewMapping& mapping, int noSelectionFrame);
  virtual bool GetLabelValueText(QString& text) const;
  virtual bool HasValueLabel() const;
  virtual bool UsesSingleLabel() const;
  virtual void DrawValueLabels(QPainter& painter, const ViewMapping& mapping, int layoutOnly, int flags);
  virtual void ResetValueLabelRects();
  virtual float GetPenWidthD2D(const ViewMapping& mapping) const;
  // The outline pen scaled to the view: cosmetic at width 0..1, else geometric and
  // flat-capped; empty when no pen can be made (a style outside 0..4).
  virtual std::optional<QPen> CreatePen(const ViewMapping& mapping) const;

  QString GetName() const override;
  void SetName(const QString& name) override;

  // ---- Names, value texts and labels.
  // The display name of the object's measurement type; empty when it has none.
  QString GetTypeName() const;
  // Each answers false and leaves `out` empty when the value does not exist.
  bool FormatArea(QString& out) const;
  bool FormatFirstArea(QString& out) const;
  bool FormatSecondArea(QString& out) const;
  bool FormatLength(QString& out) const;
  bool FormatAngle(QString& out) const;
  bool FormatEndPoint1(QString& out) const;
  bool FormatEndPoint2(QString& out) const;
  bool FormatCenter(QString& out) const;
  bool FormatRadius(QString& out) const;
  bool FormatDiameter(QString& out) const;
  bool FormatFirstRadius(QString& out) const;
  bool FormatSecondRadius(QString& out) const;
  bool FormatFirstDiameter(QString& out) const;
  bool FormatSecondDiameter(QString& out) const;
  bool FormatDistance(QString& out) const;
  bool FormatWidth(QString& out) const;
  bool FormatHeight(QString& out) const;
  bool FormatEccentricity(QString& out) const;
  bool FormatMeanSegmentLength(QString& out) const;
  bool FormatMeanSegmentAngle(QString& out) const;
  bool FormatSegmentLengthDeviation(QString& out) const;
  bool FormatSegmentAngleDeviation(QString& out) const;
  bool FormatHollowness(QString& out) const;
  bool FormatNcrRatio(QString& out) const;
  bool FormatLengthDifference(QString& out) const;
  bool FormatLengthRatio(QString& out) const;
  bool FormatMeanIntensity(QString& out, bool useCache);
  bool GetMeanIntensity(double* out, bool useCache);
  bool FormatVertexCount(QString& out) const;
  bool FormatPointCount(QString& out) const;
  bool FormatCurveLength(QString& out) const;
  bool FormatPathLength(QString& out) const;
  // A number in the decimals setting's form, with the user's decimal separator.
  QString FormatNumber(double value) const;
  QString FormatNumbers(ValueForm form, double first, double second) const;
  bool IsCalibrated() const;
  // A new object table with the fields every object has and `type`, for the shapes'
  // PushLuaValues.
  void PushLuaTable(lua_State* L, const char* type) const;

  bool ShowsLabel() const;
  bool BuildLabelText(QString& text) const;
  void AppendLabelLine(QString& text, const QString& value, const char* captionKey) const;
  void AppendColumnValue(QString& text, QString value, const CustomCalculation& column, bool multiItem,
                         bool calibrated) const;
  // Computes labelRect (client pixels) for the mapping with the label font.
  void LayoutLabel(const ViewMapping& mapping);
  // A value label of its own: `text` in the label font and colour placed at `anchor`
  // (client pixels without the origin) by placement `code`; only measured with
  // `layoutOnly`. The box drawn, empty when there is none.
  RectI DrawTextLabel(QPainter& painter, const ViewMapping& mapping, QPoint anchor, uint32_t code,
                      const QString& text, bool layoutOnly) const;
  // A tool builds, tracks or drags the object.
  bool IsBusy() const;

  // Appends the key of every script definition of the object's type that the type's
  // label defaults show; the shapes' constructors call it last.
  void InitDefaultLabelKeys();

  // ---- Property rows and their edits.
  void AddNameRow(CPropertySet& set) const;
  void AddLabelItemsRow(CPropertySet& set) const;
  // "(%d, %d)" when not calibrated, else the point form of the point over s; kind 12.
  void AddPointRowInt(CPropertySet& set, const QString& caption, QPoint point) const;
  void AddStyleRows(CPropertySet& set, uint32_t defaultColour) const;
  void AddFillRows(CPropertySet& set, uint32_t defaultColour) const;
  void AddWidthRow(CPropertySet& set) const;
  void AddHeightRow(CPropertySet& set) const;
  void AddPointRowCalibrated(CPropertySet& set, const QString& caption, const double point[2]) const;
  void AddAreaRow(CPropertySet& set) const;
  void AddLengthRow(CPropertySet& set, const QString& caption) const;
  void AddPointCountRow(CPropertySet& set, const QString& caption) const;
  void AddLastSegmentLengthRow(CPropertySet& set, const QString& caption) const;
  void AddAngleListRow(CPropertySet& set);
  void AddMeanSegmentLengthRow(CPropertySet& set, const QString& caption) const;
  void AddMeanAngleRow(CPropertySet& set) const;
  void AddLengthDeviationRow(CPropertySet& set) const;
  void AddAngleDeviationRow(CPropertySet& set) const;
  void AddAngleRows(CPropertySet& set) const;
  void AddCenterRow(CPropertySet& set, const QString& caption) const;
  void AddDiameterRow(CPropertySet& set) const;
  void AddRadiusRow(CPropertySet& set) const;
  void AddDistanceRow(CPropertySet& set, const QString& caption) const;
  void AddEccentricityRow(CPropertySet& set) const;
  void AddHollownessRow(CPropertySet& set) const;
  // The region statistics, only while the container has a picture.
  void AddStatsRow(CPropertySet& set);
  // The slope of the difference point 1 minus point 2 (image y grows downwards).
  void AddSlopeRow(CPropertySet& set, int dx, int dy) const;
  // Each is true when the row kind is its own (changed or not); a change redraws and
  // tells the panes (13).
  bool ApplyLabelItemsEdit(const CPropertyRow& row);
  bool ApplyLabelPosEdit(const CPropertyRow& row);
  bool ApplyStyleEdit(const CPropertyRow& row);
  bool ApplyFillEdit(const CPropertyRow& row);
  bool ApplyLabelColourEdit(const CPropertyRow& row);
  // Ends an edit: when something changed, redraws and tells the panes (13). True.
  bool EndPropertyEdit(bool changed);
  // Sets (`value` non-zero) or clears `bit` of a shape's option word, then ends the edit.
  bool ApplyOptionBitEdit(uint32_t& options, uint32_t bit, int32_t value);

  // ---- Change notification.
  void Invalidate() override;
  void InvalidateView();
  bool IsSelected() const;
  void OnGeometryChanged(bool tracking, bool notify);
  void NotifyStyleChanged(int event) override;
  // A tool ended the creation.
  void MarkComplete(bool redraw);

  // ---- Shared hit tests, in image pixels; the tolerance follows the view's zoom.
  bool HitTestBox(const RectI& r, QPoint p) const;
  bool HitTestBoxNoPen(const RectI& r, QPoint p) const;
  bool HitTestSegment(const int seg[4], QPoint p) const;
  bool HitTestSegmentD(const double seg[4], QPoint p) const;
  double HitToleranceInImage() const;
  // The square of half-side `half` (image pixels) around handle `handle`.
  bool HandleBoxOfHalfSize(double out[4], int handle, double half) const;
  ViewMapping CurrentMapping() const;

  // ---- Where the object lives.
  CLayerContainer* Container() const;
  LayerServices* Services() const;
  const MeasurementState& Settings() const { return settings_; }
  // Scale s: pixels per unit of the current length unit, 1 when not calibrated.
  double PixelsPerUnit() const;

  // ---- Record helpers the shapes share.
  // The base part (after size and kind) for format `version`.
  bool ReadBase(RecordReader& in, uint8_t version);
  void WriteBase(RecordWriter& out, int dx, int dy) const;
  // For a shape whose record kind follows its form rather than its class.
  void WriteBase(RecordWriter& out, int dx, int dy, int32_t recordKind) const;
  uint32_t GetBaseRecordSize() const;

  // ---- Fields. First what a pass over a layer's names reads, together, so that it
  // touches little memory per object.
 private:
  const MeasurementState& settings_;

 public:
  CLayer* layer = nullptr;  // not owned
  QString name;             // empty: automatic name
  // The automatic name's number (0: none), its prefix slot and its text once asked,
  // kept by the layer; a stale text is written again in its own buffer.
  int nameNumber = 0;
  uint8_t nameSlot = 0;
  mutable bool nameTextStale = true;
  mutable QString nameText;
  // The record's fields, in its order.
  RectI bounds{0, 0, 0, 0};  // point 1 = (left, top), point 2 = (right, bottom)
  const int32_t kind;
  int32_t bPen = 0;
  LOGPEN logpen;
  int32_t bBrush = 0;
  LOGBRUSH logbrush;
  QPoint labelOffset;
  uint64_t labelMix = 0;
  uint8_t labelpos = 0;
  uint32_t labelColor = 0;
  RectI labelRect{0, 0, 0, 0};  // client pixels; empty: no label shown
  bool bComplete = false;
  std::vector<std::string> labelKeys;
  RegionStats stats{-1, 0, 0, 0, 0, 0};
  std::map<ColumnKey, CachedValue> valueCache;
};

// Reads one record from `data`: advances it past the record and answers the object,
// or null (nothing kept, `data` unchanged) for a record that is too short, longer
// than the data, of an unknown or obsolete kind, or without a layer.
std::unique_ptr<Mobj> ReadObjectRecord(std::span<const uint8_t>& data, uint8_t version, CLayer* layer);

}  // namespace kestrix
