/*
 * Holds what measurement shapes have in common: default answers for values a shape lacks, means
 * and deviations over segments and angles, change notification, and the base part of the binary
 * record. An object reaches its surroundings through its layer and that layer's container, and
 * without them notifications do nothing. Changes drop cached values before panes and the event
 * hook are told. ReadBase has to follow the field order of WriteBase and takes later fields only
 * from record versions that have them.
 */
#include "mobj.h"

#include <QPen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "label_items.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "screen_dpi.h"

namespace kestrix {

namespace {

// Base part: size, kind, bounds, pen flag, pen, fill flag, fill, legacy item, label
// offset, name, position choice, items, key count and label colour.
constexpr uint32_t kBaseRecordBytes = 4 + 4 + 16 + 4 + 16 + 4 + 12 + 1 + 8 + 2 * kNameUnits + 1 + 8 + 1 + 4;
// The name takes 128 bytes, two for each of its 64 units, and the other fields 83. A field added
// to WriteBase has to be added to this sum too.
static_assert(kBaseRecordBytes == 211);

// The size calculation and the writer both go through these two limits, so an overlong list or key
// is cut the same way in both and the size stays right.
size_t StoredKeyCount(const std::vector<std::string>& keys) { return std::min(keys.size(), kMaxLabelKeys); }
size_t StoredKeyBytes(const std::string& key) { return std::min(key.size(), kMaxLabelKeyBytes); }

}  // namespace

Mobj::Mobj(const MeasurementState& settings, int32_t k) : settings_(settings), kind(k) {
  labelColor = settings.defaults.Label_Color;
}

Mobj::Mobj(const MeasurementState& settings, int32_t k, const RectI& points) : Mobj(settings, k) { bounds = points; }

// Services() goes through the layer, so when an object is destroyed its layer must be either null
// or still alive.
Mobj::~Mobj() {
  if (LayerServices* services = Services()) services->tools.ForgetToolObject(this);
  labelKeys.clear();
  valueCache.clear();
}

void Mobj::BeginHandleDrag(int, uint32_t) {}
int Mobj::GetKind() const { return kind; }

// Unlike OnGeometryChanged and MarkComplete, which also drop the cached values, this clears the
// label keys as well.
void Mobj::Reset() {
  stats.count = -1;
  labelKeys.clear();
  valueCache.clear();
}

void Mobj::GetGeometry(ObjectGeometry& out) const { out.name = GetName(); }

void Mobj::TrackPoint(QPoint, uint32_t) {}
bool Mobj::AddPoint(QPoint, uint32_t) { return false; }
void Mobj::MovePart(QPoint, int, uint32_t) {}
int Mobj::HitTestPart(QPoint) const { return -1; }
bool Mobj::EditInDialog() { return false; }
uint32_t Mobj::GetLabelAnchor(QPoint*) const { return 0; }

// Returns the pointer it was given after writing through it, so `out` must not be null.
QPoint* Mobj::GetReferencePoint(QPoint* out) const {
  *out = QPoint(0, 0);
  return out;
}

int Mobj::GetCalibratedPoints(std::vector<std::array<double, 2>>& out) const {
  out.clear();
  return 0;
}

bool Mobj::GetAreaPair(double*) const { return false; }
bool Mobj::GetArea(double*) const { return false; }
bool Mobj::GetLength(double*) const { return false; }
bool Mobj::GetAngle(double*) const { return false; }
bool Mobj::GetEndPoint1(double*) const { return false; }
bool Mobj::GetEndPoint2(double*) const { return false; }
bool Mobj::GetCenter(double*) const { return false; }
bool Mobj::GetCenterPair(double*, double*) const { return false; }
bool Mobj::GetRadius(double*) const { return false; }
bool Mobj::GetRadiusPair(double*) const { return false; }
bool Mobj::GetSecondLength(double*) const { return false; }
bool Mobj::GetSecondAngle(double*) const { return false; }
bool Mobj::GetDistance(double*) const { return false; }
bool Mobj::GetWidth(double*) const { return false; }
bool Mobj::GetHeight(double*) const { return false; }
bool Mobj::GetEccentricity(double*) const { return false; }
int Mobj::GetSegmentCount() const { return 0; }
bool Mobj::GetSegmentLength(int, double&) const { return false; }
int Mobj::GetVertexAngleCount() const { return 0; }
bool Mobj::GetVertexAngle(int, double*) const { return false; }

namespace {

// Mean and sample deviation of n values from `get`.
template <typename Get>
bool MeanOf(int n, Get get, double* out) {
  // With no values `out` stays untouched, and callers have to look at the result first.
  if (n <= 0) return false;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    // Starts at 0 for each index because the result of the getter is ignored: a value it does not
    // deliver counts as 0 and still counts in n.
    double v = 0;
    get(i, v);
    sum += v;
  }
  *out = sum / n;
  return true;
}

// Divides by n - 1 and so needs two values. For 2, 4 and 6 the mean is 4, the squares add up to 8,
// and the result is sqrt(8 / 2) = 2. `get` runs twice for each index.
template <typename Get>
bool SampleDeviationOf(int n, Get get, double* out) {
  if (n < 2) return false;
  double mean = 0;
  MeanOf(n, get, &mean);
  double squares = 0;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    get(i, v);
    squares += (v - mean) * (v - mean);
  }
  *out = std::sqrt(squares / (n - 1));
  return true;
}

}  // namespace

bool Mobj::GetMeanSegmentLength(double* out) const {
  return MeanOf(GetSegmentCount(), [this](int i, double& v) { GetSegmentLength(i, v); }, out);
}
bool Mobj::GetMeanVertexAngle(double* out) const {
  return MeanOf(GetVertexAngleCount(), [this](int i, double& v) { GetVertexAngle(i, &v); }, out);
}
bool Mobj::GetSegmentLengthDeviation(double* out) const {
  return SampleDeviationOf(GetSegmentCount(), [this](int i, double& v) { GetSegmentLength(i, v); }, out);
}
bool Mobj::GetVertexAngleDeviation(double* out) const {
  return SampleDeviationOf(GetVertexAngleCount(), [this](int i, double& v) { GetVertexAngle(i, &v); }, out);
}

bool Mobj::GetRegionStats(RegionStats&) { return false; }
// Mobj::BuildProperties, the script value rows every shape shows, is with the
// measurement sheet's script evaluation (sheet/script_columns.cpp).
bool Mobj::ApplyPointEdit(int which, const CoordinateEntry& row) {
  // Point 0 is the left and top of the bounds, point 1 the right and bottom. The two are stored as
  // entered and not sorted, so left may end up greater than right.
  if (which != 0 && which != 1) return false;
  int32_t& x = which == 0 ? bounds.left : bounds.right;
  int32_t& y = which == 0 ? bounds.top : bounds.bottom;
  // An unchanged point returns false before anything is invalidated, so confirming the same value
  // does not mark the document as modified.
  if (row.point == QPoint(x, y)) return false;
  x = row.point.x();
  y = row.point.y();
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}
bool Mobj::ApplyPropertyEdit(const CPropertyRow&) { return false; }
bool Mobj::HasValueLabel() const { return false; }
bool Mobj::UsesSingleLabel() const { return true; }
void Mobj::DrawValueLabels(QPainter&, const ViewMapping&, int, int) {}
void Mobj::ResetValueLabelRects() {}

float Mobj::GetPenWidthD2D(const ViewMapping& mapping) const {
  // The result is never below 1: a width of 3 at scale 1/2 gives 1.5, but at 1/4 the 0.75 is
  // raised to 1.
  if (logpen.lopnWidthX <= 0) return 1.0f;
  const float w = float(logpen.lopnWidthX) * float(mapping.numerator) / float(mapping.denominator);
  return std::max(w, 1.0f);
}

std::optional<QPen> Mobj::CreatePen(const ViewMapping& mapping) const {
  return CreateScaledPen(logpen, mapping);
}

// ---- Where the object lives.

CLayerContainer* Mobj::Container() const { return layer != nullptr ? layer->container : nullptr; }

LayerServices* Mobj::Services() const {
  CLayerContainer* c = Container();
  return c != nullptr ? &c->services : nullptr;
}

double Mobj::PixelsPerUnit() const {
  const CLayerContainer* c = Container();
  // Without a container there is no calibration, and a factor of 1 leaves lengths in pixels.
  return c != nullptr ? c->PixelsPerUnit() : 1.0;
}

// ---- Change notification.

void Mobj::Invalidate() {
  CLayerContainer* c = Container();
  if (c == nullptr) return;
  // On a hidden layer nothing is repainted or marked as modified, but the change callback below
  // still runs.
  if (layer->bVisible != 0) {
    c->RepaintView();
    c->modified = true;
  }
  if (c->changeCallback) c->changeCallback(c->view);
}

// In contrast to Invalidate, repaints and marks as modified whatever the layer's visibility, and
// does not run the change callback.
void Mobj::InvalidateView() {
  CLayerContainer* c = Container();
  if (c == nullptr) return;
  c->RepaintView();
  c->modified = true;
}

bool Mobj::IsSelected() const {
  const CLayerContainer* c = Container();
  return c != nullptr && c->IsSelected(this);
}

void Mobj::OnGeometryChanged(bool tracking, bool notify) {
  // While tracking, the caches are kept, so a drag has to end with a call that has tracking off.
  // The clearing comes before the test of notify, because a silent change makes cached values
  // stale too.
  if (!tracking) {
    valueCache.clear();
    stats.count = -1;
    if (layer != nullptr) {
      // A combination containing this object has a value cache of its own, which must not outlive
      // the old geometry.
      if (CCombination* combination = layer->FindCombinationOf(this)) combination->valueCache.clear();
    }
  }
  if (!notify) return;
  CLayerContainer* c = Container();
  // A container is only found through a layer, so from here on the layer is known to be non-null.
  if (c == nullptr || c->Silenced()) return;
  const int32_t index = layer->IndexOf(this);
  // Without panes the event still goes to the hook.
  if (LayerPanes* panes = c->services.panes) {
    // Row numbers only fit when the list shows this container and this layer. For another layer
    // they would hit rows of different objects.
    if (panes->MeasureListExists() && c->services.active == c && c->currentLayer == layer) {
      const int row = layer->GetObjectRow(index);
      if (row >= 0) panes->RedrawRow(row);
      if (!tracking) {
        if (row >= 0) panes->RedrawRow(row);
        // Continues with the rows that follow the layer's own, which start at index GetRowCount().
        panes->RedrawRowsFrom(layer->GetRowCount());
      }
    }
    if (panes->PropertyPaneVisible()) panes->RefreshGeometry(tracking);
  }
  // The event points at the local index, so a hook must not keep the pointer after it returns.
  const PaneEvent event{uint8_t(tracking ? 1 : 0), 1, c->GetLayerIndex(layer), &index};
  if (c->services.state->event_hook) c->services.state->event_hook(kGeometryChangedEvent, c->view, &event);
}

void Mobj::NotifyStyleChanged(int event) {
  CLayerContainer* c = Container();
  if (c == nullptr) return;
  const int32_t index = layer->IndexOf(this);
  const ObjectSetEvent payload{0, 1, c->GetLayerIndex(layer), 0, &index};
  NotifyMeasurementPanes(*c, event, &payload);
}

void Mobj::MarkComplete(bool redraw) {
  bComplete = true;
  if (redraw) Invalidate();
  // Values cached while the object was unfinished are dropped before the completion event goes
  // out, so that its receivers do not read them.
  stats.count = -1;
  valueCache.clear();
  NotifyStyleChanged(kObjectCompletedEvent);
}

// ---- Record.

uint32_t Mobj::GetBaseRecordSize() const {
  uint32_t size = kBaseRecordBytes;
  // The extra 1 is the length byte before each key. Two keys of 10 and 5 bytes, if within the
  // limits, give 211 + 11 + 6 = 228.
  for (size_t i = 0; i < StoredKeyCount(labelKeys); ++i) size += uint32_t(StoredKeyBytes(labelKeys[i]) + 1);
  return size;
}

uint32_t Mobj::GetRecordSize() const { return GetBaseRecordSize(); }

void Mobj::WriteBase(RecordWriter& out, int dx, int dy) const { WriteBase(out, dx, dy, kind); }

void Mobj::WriteBase(RecordWriter& out, int dx, int dy, int32_t recordKind) const {
  // One growth for the whole base part: the fields land through a cursor.
  ByteCursor at = out.Block(GetBaseRecordSize());
  // This field holds the size of the whole record, while the block reserved above covers the base
  // part only. In this class the two are equal.
  at.U32(GetRecordSize());
  at.I32(recordKind);
  // Only the written corners are moved by the origin, the object keeps its own. The label offset
  // further down is written unshifted.
  at.I32(MinusOrigin(bounds.left, dx));
  at.I32(MinusOrigin(bounds.top, dy));
  at.I32(MinusOrigin(bounds.right, dx));
  at.I32(MinusOrigin(bounds.bottom, dy));
  at.I32(bPen);
  at.U32(logpen.lopnStyle);
  at.I32(logpen.lopnWidthX);
  at.I32(logpen.lopnWidthY);
  at.U32(logpen.lopnColor);
  at.I32(bBrush);
  at.U32(logbrush.lbStyle);
  at.U32(logbrush.lbColor);
  at.U32(uint32_t(logbrush.lbHatch));
  // The byte has to stay although it is always 0, since readers from version 4 on expect it here.
  at.U8(0);  // the legacy label item
  at.I32(labelOffset.x());
  at.I32(labelOffset.y());
  at.Name(name);
  at.U8(labelpos);
  at.U64(labelMix);
  const size_t keys = StoredKeyCount(labelKeys);
  at.U8(uint8_t(keys));
  for (size_t i = 0; i < keys; ++i) {
    const size_t n = StoredKeyBytes(labelKeys[i]);
    at.U8(uint8_t(n));
    at.Bytes(std::string_view(labelKeys[i]).substr(0, n));
  }
  // Stands behind the keys, whose length varies, so a reader only finds it after consuming every
  // key byte.
  at.U32(labelColor);
}

bool Mobj::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  return true;
}

// Starts at the bounds: the size and kind that WriteBase puts first must already have been read.
bool Mobj::ReadBase(RecordReader& in, uint8_t version) {
  uint32_t hatch = 0;
  in.I32(bounds.left);
  in.I32(bounds.top);
  in.I32(bounds.right);
  in.I32(bounds.bottom);
  in.I32(bPen);
  in.U32(logpen.lopnStyle);
  in.I32(logpen.lopnWidthX);
  in.I32(logpen.lopnWidthY);
  in.U32(logpen.lopnColor);
  in.I32(bBrush);
  in.U32(logbrush.lbStyle);
  in.U32(logbrush.lbColor);
  if (in.U32(hatch)) logbrush.lbHatch = hatch;
  if (version >= 4) {
    uint8_t legacyItem = 0;
    // Older records name a single label item, which becomes one bit of the mix: item 3 gives 8.
    // The remainder keeps the shift below 64, beyond which it would be undefined.
    if (in.U8(legacyItem) && version < 15) labelMix = uint64_t(1) << (legacyItem % 64);
    int32_t x = 0, y = 0;
    if (in.I32(x) && in.I32(y)) labelOffset = QPoint(x, y);
    in.Name(name);
  }
  if (version >= 11) in.U8(labelpos);
  if (version >= 15) in.U64(labelMix);
  if (version >= 20) {
    uint8_t count = 0;
    in.U8(count);
    labelKeys.clear();
    // Keys of script definitions that no longer exist (and empty ones) are dropped
    // before they are copied.
    const CustomCalculationList& calculations = Settings().presets.CustomCalculationList;
    // The count comes from the file, so the reservation is limited to the number of definitions
    // that could match.
    if (calculations && count > 0) labelKeys.reserve(std::min<size_t>(count, calculations->size()));
    for (int i = 0; i < count && in.ok(); ++i) {
      uint8_t n = 0;
      std::string_view key;
      // The reads must come first in this condition. That way the bytes of a dropped key are
      // consumed too and the next length byte is found in the right place.
      if (in.U8(n) && in.View(n, key) && !key.empty() && calculations &&
          std::any_of(calculations->begin(), calculations->end(),
                      [key](const CustomCalculation& c) { return c.guid == key; })) {
        labelKeys.emplace_back(key);
      }
    }
  }
  // For older records the colour stays as it was, which for a new object is the default set by the
  // constructor.
  if (version >= 21) in.U32(labelColor);
  return in.ok();
}

bool Mobj::ReadRecord(RecordReader& body, uint32_t, uint8_t version) {
  Reset();
  // On failure the fields already read keep their new values, and bComplete is not set here.
  if (!ReadBase(body, version)) return false;
  bComplete = true;
  return true;
}

// Moves the object itself, where WriteBase only shifts what it writes. It neither clears caches
// nor notifies, which is left to the caller.
void Mobj::ShiftOrigin(int dx, int dy) {
  bounds.left = MinusOrigin(bounds.left, dx);
  bounds.right = MinusOrigin(bounds.right, dx);
  bounds.top = MinusOrigin(bounds.top, dy);
  bounds.bottom = MinusOrigin(bounds.bottom, dy);
}

}  // namespace kestrix
