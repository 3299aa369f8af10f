// The property rows every shape builds and the edits the base takes back.
#include "property_rows.h"

#include <cmath>

#include "foundation/property_rows.h"
#include "label_items.h"
#include "layer_container.h"
#include "xlate_qt.h"
#include "measurement_module.h"
#include "mobj.h"

namespace kestrix {

// The limit counts characters, but QString is indexed in 16-bit units, so the two are kept apart:
// `characters` decides whether to shorten, `firstLength` how many units to keep.
QString AbbreviateText(const QString& text, bool trim) {
  const QString source = trim ? text.trimmed() : text;
  if (source.isEmpty()) return QStringLiteral("...");
  // Characters, a surrogate pair counting as one.
  const qsizetype firstLength = source.size() > 1 && source.at(0).isHighSurrogate() && source.at(1).isLowSurrogate() ? 2 : 1;
  qsizetype characters = 0;
  for (qsizetype i = 0; i < source.size(); ++i) {
    // Skips only a low surrogate that completes a pair; a stray half counts as a character of its
    // own.
    if (!(source.at(i).isLowSurrogate() && i > 0 && source.at(i - 1).isHighSurrogate())) ++characters;
  }
  if (characters <= 4) return source;
  return source.left(firstLength) + QStringLiteral("...");
}

// Untrimmed, so a name made of a few blanks is shown as it is and only an empty one turns into
// "...".
void Mobj::AddNameRow(CPropertySet& set) const { set.AddTextRow(23, AbbreviateText(name, false)); }

// The row carries the whole label choice. ApplyLabelItemsEdit takes back `third` and `keys`; the
// measure type and kind travel along as information about the object.
void Mobj::AddLabelItemsRow(CPropertySet& set) const {
  CPropertyRow row;
  row.kind = 17;
  row.value = GetMeasureType();
  row.second = GetKind();
  row.third = int64_t(labelMix);
  row.keys = labelKeys;
  set.rows.push_back(std::move(row));
}

// Uncalibrated points are whole pixels and are written without decimals; AddPointRowCalibrated
// sends its fractional points through FormatNumbers in both cases.
void Mobj::AddPointRowInt(CPropertySet& set, const QString& caption, QPoint point) const {
  QString value;
  if (IsCalibrated()) {
    const double s = PixelsPerUnit();
    value = FormatNumbers(ValueForm::kPoint, point.x() / s, point.y() / s);
  } else {
    value = QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
  }
  set.AddNameValueRow(caption, value, 12);
}

bool Mobj::ApplyLabelItemsEdit(const CPropertyRow& row) {
  if (row.kind != 17) return false;
  // True means that the row belongs here, not that something changed. An unchanged row returns
  // early, without a redraw or notification.
  if (uint64_t(row.third) == labelMix && row.keys == labelKeys) return true;
  labelMix = uint64_t(row.third);
  labelKeys = row.keys;
  return EndPropertyEdit(true);
}

}  // namespace kestrix


namespace kestrix {

namespace {

QString NotAvailable() { return xlate_qstring("ids_na"); }

// A value row from a value text, "ids_na" when there is none.
void AddFormatted(const Mobj& o, CPropertySet& set, const QString& caption, bool (Mobj::*format)(QString&) const,
                  uint32_t kind) {
  QString text;
  // The text is replaced on failure, so anything the formatter may have left in it is dropped.
  if (!(o.*format)(text)) text = NotAvailable();
  set.AddNameValueRow(caption, text, kind);
}

// A value row from a value query times `factor`, "ids_na" when it answers false.
template <typename Get>
void AddQueried(const Mobj& o, CPropertySet& set, const QString& caption, Get get, uint32_t kind, double factor = 1) {
  double v = 0;
  set.AddNameValueRow(caption, get(&v) ? o.FormatNumber(v * factor) : NotAvailable(), kind);
}

// Converts to the field's type before comparing, so a value that narrows to the stored one is no
// change. With an 8-bit field holding 1, 0x101 becomes 1 and the answer is false.
template <typename T, typename U>
bool Assign(T& field, U value) {
  const T v = T(value);
  if (field == v) return false;
  field = v;
  return true;
}

}  // namespace

// Rows 1 to 3 are the ones ApplyStyleEdit takes back. Colours pass through int32_t here and return
// through uint32_t there, which keeps all 32 bits.
void Mobj::AddStyleRows(CPropertySet& set, uint32_t defaultColour) const {
  set.AddIntRangeRow(1, logpen.lopnWidthX, 0, 8);
  set.AddIntPairRow(2, int32_t(logpen.lopnColor), int32_t(defaultColour));
  set.AddIntRangeRow(3, int32_t(logpen.lopnStyle), 0, 4);
}

void Mobj::AddFillRows(CPropertySet& set, uint32_t defaultColour) const {
  set.AddIntRow(4, bBrush != 0 ? 1 : 0);
  set.AddIntPairRow(5, int32_t(logbrush.lbColor), int32_t(defaultColour));
}

namespace {

// A calibrated extent is divided into units and formatted with decimals; otherwise the whole pixel
// count is shown.
void AddExtentRow(const Mobj& o, CPropertySet& set, const char* captionKey, int64_t extent, uint32_t kind) {
  const QString value = o.IsCalibrated() ? o.FormatNumber(double(extent) / o.PixelsPerUnit()) : QString::number(extent);
  set.AddNameValueRow(xlate_qstring(captionKey), value, kind);
}

}  // namespace

void Mobj::AddWidthRow(CPropertySet& set) const {
  // Widening one side first makes the subtraction 64-bit, so far apart edges cannot overflow. The
  // absolute value covers bounds whose edges are swapped.
  AddExtentRow(*this, set, "ids_width", std::abs(int64_t(bounds.right) - bounds.left), 4);
}

void Mobj::AddHeightRow(CPropertySet& set) const {
  AddExtentRow(*this, set, "ids_height", std::abs(int64_t(bounds.bottom) - bounds.top), 5);
}

void Mobj::AddPointRowCalibrated(CPropertySet& set, const QString& caption, const double point[2]) const {
  // A scale of 1 leaves uncalibrated points in pixels.
  const double s = IsCalibrated() ? PixelsPerUnit() : 1.0;
  set.AddNameValueRow(caption, FormatNumbers(ValueForm::kPoint, point[0] / s, point[1] / s), 13);
}

void Mobj::AddAreaRow(CPropertySet& set) const { AddFormatted(*this, set, xlate_qstring("ids_sheet4"), &Mobj::FormatArea, 1); }

void Mobj::AddLengthRow(CPropertySet& set, const QString& caption) const {
  AddFormatted(*this, set, caption, &Mobj::FormatLength, 0);
}

// Other kinds get no row at all, not even "ids_na". The number is the segment count, so an open
// kind 17 with three points shows 2, while a closed kind 6 with four points shows 4.
void Mobj::AddPointCountRow(CPropertySet& set, const QString& caption) const {
  const int kind = GetKind();
  if (kind != 6 && kind != 17 && kind != 19 && kind != 25 && kind != 28) return;
  set.AddNameValueRow(caption, QString::number(unsigned(GetSegmentCount())), 24);
}

void Mobj::AddLastSegmentLengthRow(CPropertySet& set, const QString& caption) const {
  // Index -1 selects the last segment; the lambda adapts the reference parameter to the pointer
  // that AddQueried passes.
  AddQueried(*this, set, caption, [this](double* v) { return GetSegmentLength(-1, *v); }, 14);
}

void Mobj::AddAngleListRow(CPropertySet& set) { set.AddObjectRow(this, xlate_qstring("ids_angle"), 16); }

void Mobj::AddMeanSegmentLengthRow(CPropertySet& set, const QString& caption) const {
  AddQueried(*this, set, caption, [this](double* v) { return GetMeanSegmentLength(v); }, 17);
}

// The query answers in radians, and the factor turns the result into the unit chosen in the
// settings.
void Mobj::AddMeanAngleRow(CPropertySet& set) const {
  AddQueried(*this, set, xlate_qstring("ids_avgang"), [this](double* v) { return GetMeanVertexAngle(v); }, 18,
             AngleFactor(Settings().units.AngleUnit));
}

void Mobj::AddLengthDeviationRow(CPropertySet& set) const {
  AddQueried(*this, set, xlate_qstring("ids_starddev"), [this](double* v) { return GetSegmentLengthDeviation(v); }, 22);
}

// A deviation scales linearly like the angles themselves, so the same factor applies. Caption and
// row kind are shared with AddLengthDeviationRow.
void Mobj::AddAngleDeviationRow(CPropertySet& set) const {
  AddQueried(*this, set, xlate_qstring("ids_starddev"), [this](double* v) { return GetVertexAngleDeviation(v); }, 22,
             AngleFactor(Settings().units.AngleUnit));
}

void Mobj::AddAngleRows(CPropertySet& set) const {
  if (Settings().defaults.ShowAllAngle == 0) {
    AddFormatted(*this, set, xlate_qstring("ids_angle"), &Mobj::FormatAngle, 2);
    return;
  }
  // The keys are indexed by the same number as AngleFactor, so their order must match its units:
  // radians, degrees, then multiples of pi.
  static constexpr const char* kUnitKeys[] = {"ids_angle0", "ids_angle1", "ids_angle2"};
  double first = 0, second = 0;
  const bool hasFirst = GetAngle(&first);
  const bool hasSecond = GetSecondAngle(&second);
  for (int unit = 0; unit < 3; ++unit) {
    const double f = AngleFactor(unit);
    QString value = NotAvailable();
    // A second angle is shown only beside a first one; without the first the row stays "ids_na".
    if (hasFirst) value = hasSecond ? FormatNumbers(ValueForm::kPair, first * f, second * f) : FormatNumber(first * f);
    set.AddNameValueRow(QStringLiteral("%1 (%2)").arg(xlate_qstring("ids_angle"), xlate_qstring(kUnitKeys[unit])), value, 2);
  }
}

void Mobj::AddCenterRow(CPropertySet& set, const QString& caption) const {
  AddFormatted(*this, set, caption, &Mobj::FormatCenter, 6);
}

void Mobj::AddDiameterRow(CPropertySet& set) const {
  AddFormatted(*this, set, xlate_qstring("ids_sheet3"), &Mobj::FormatDiameter, 8);
}

void Mobj::AddRadiusRow(CPropertySet& set) const {
  AddFormatted(*this, set, xlate_qstring("ids_radius"), &Mobj::FormatRadius, 7);
}

void Mobj::AddDistanceRow(CPropertySet& set, const QString& caption) const {
  AddQueried(*this, set, caption, [this](double* v) { return GetDistance(v); }, 10);
}

void Mobj::AddEccentricityRow(CPropertySet& set) const {
  AddQueried(*this, set, xlate_qstring("ids_ecce"), [this](double* v) { return GetEccentricity(v); }, 9);
}

void Mobj::AddHollownessRow(CPropertySet& set) const {
  AddFormatted(*this, set, xlate_qstring("ids_hollowness"), &Mobj::FormatHollowness, 26);
}

void Mobj::AddStatsRow(CPropertySet& set) {
  const CLayerContainer* c = Container();
  if (c == nullptr || c->statsImage == nullptr) return;
  // A negative count marks the cached statistics as not computed. A count of 0 is a valid result
  // and is not computed again, so whatever changes the region must set the count negative to get
  // fresh values.
  if (stats.count < 0) {
    RegionStats fresh;
    // Filled into a local first, so a failed query cannot leave partial results in the cache.
    if (!GetRegionStats(fresh)) {
      stats.count = -1;
      return;
    }
    stats = fresh;
  }
  // Formatted on each call, so a new number of decimals shows without measuring again.
  set.intensityTexts = FormatIntensityTexts(stats, int(Settings().defaults.Decimal));
}

void Mobj::AddSlopeRow(CPropertySet& set, int dx, int dy) const {
  QString value;
  // Tested before dx, so a zero-length line gives 0 rather than "ids_na", and no negative zero
  // reaches the formatter.
  if (dy == 0) {
    value = FormatNumber(0);
  } else if (dx != 0) {
    // Negated because y grows downwards: dx 10 and dy -5, a line rising to the right, give 0.5.
    value = FormatNumber(-double(dy) / double(dx));
  } else {
    value = NotAvailable();
  }
  set.AddNameValueRow(xlate_qstring("ids_slope"), value, 3);
}

// The result is true whether or not anything changed, since the Apply methods use false for a row
// of another kind. Assign has already stored the value by the time the redraw is asked for.
bool Mobj::EndPropertyEdit(bool changed) {
  if (changed) {
    Invalidate();
    NotifyStyleChanged(kStyleChangedEvent);
  }
  return true;
}

// Touches only the given bit. With options 0x4 and bit 0x1, a nonzero value gives 0x5 and
// notifies; sending it again changes nothing and stays silent.
bool Mobj::ApplyOptionBitEdit(uint32_t& options, uint32_t bit, int32_t value) {
  const uint32_t next = value != 0 ? (options | bit) : (options & ~bit);
  const bool changed = next != options;
  options = next;
  return EndPropertyEdit(changed);
}

bool Mobj::ApplyLabelColourEdit(const CPropertyRow& row) {
  if (row.kind != 38) return false;
  return EndPropertyEdit(Assign(labelColor, uint32_t(row.value)));
}

bool Mobj::ApplyLabelPosEdit(const CPropertyRow& row) {
  if (row.kind != 28) return false;
  return EndPropertyEdit(Assign(labelpos, uint8_t(row.value)));
}

bool Mobj::ApplyStyleEdit(const CPropertyRow& row) {
  switch (row.kind) {
    case 1: return EndPropertyEdit(Assign(logpen.lopnWidthX, row.value));
    case 2: return EndPropertyEdit(Assign(logpen.lopnColor, uint32_t(row.value)));
    case 3: return EndPropertyEdit(Assign(logpen.lopnStyle, uint32_t(row.value)));
    default: return false;
  }
}

bool Mobj::ApplyFillEdit(const CPropertyRow& row) {
  switch (row.kind) {
    // Reduced to 0 or 1 before comparing, so switching on a fill that is already on is no change.
    case 4: return EndPropertyEdit(Assign(bBrush, row.value != 0 ? 1 : 0));
    case 5: return EndPropertyEdit(Assign(logbrush.lbColor, uint32_t(row.value)));
    default: return false;
  }
}

}  // namespace kestrix
