// Labels: whether an object shows one, its text from the name and the label items,
// where its box goes, and how it is drawn.
#include <QPainter>
#include <algorithm>
#include <limits>

#include "label_items.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"
#include "value_units.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Counts UTF-16 units of the joined text, so a long name leaves less room for the values behind
// it.
constexpr qsizetype kMaxLabelText = 255;
// Bit 11, 0x800. The name needs no measured value, so the tests below mask it out with ~kNameBit
// to ask whether value items are wanted.
constexpr uint64_t kNameBit = uint64_t(1) << kLabelItemName;

// The container's own font wins over the settings' font. The result can still be empty, and then
// the drawing methods draw nothing.
std::optional<QFont> LabelFontOf(const Mobj& o) {
  const CLayerContainer* c = o.Container();
  if (c != nullptr && c->labelFont) return c->labelFont;
  return o.Settings().label_font;
}

int Clamped(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The box of a text of `size` placed at `anchor` by `code`, moved by `origin`;
// coordinates from stored values may lie anywhere, so the sums are taken in 64 bits.
QRect PlaceBox(QPoint anchor, uint32_t code, QSize size, QPoint origin) {
  const int64_t w = size.width(), h = size.height();
  const int64_t x = int64_t(anchor.x()) + origin.x(), y = int64_t(anchor.y()) + origin.y();
  int64_t top = 0, bottom = 0;
  // With y = 100 and a height of 16, code 1 spans 100 to 116, code 4 spans 84 to 100 and code 7
  // spans 92 to 108. Other codes give an empty box, which callers take as nothing to draw.
  switch (code) {
    case 1: top = y, bottom = y + h; break;
    case 4: top = y - h, bottom = y; break;
    case 7: top = y - h / 2, bottom = y + h / 2; break;
    default: return {};
  }
  // Kept where a painter can take it.
  constexpr int64_t kLimit = int64_t(1) << 30;
  // Top and bottom are clamped separately, so a box wholly above or below the limit collapses to
  // height 0 and counts as empty. Horizontally only the left edge is clamped and the width is
  // kept.
  const int64_t left = std::clamp<int64_t>(x, -kLimit, kLimit);
  top = std::clamp<int64_t>(top, -kLimit, kLimit);
  bottom = std::clamp<int64_t>(bottom, -kLimit, kLimit);
  return QRect(Clamped(left), Clamped(top), Clamped(w), Clamped(bottom - top));
}

Qt::Alignment AlignmentOf(uint32_t code) {
  switch (code) {
    case 4: return Qt::AlignLeft | Qt::AlignBottom;
    case 7: return Qt::AlignLeft | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignTop;
  }
}

// QRect::right() is left + width - 1, so the edges are summed here instead: left 10 and width 5
// give right 15, not 14.
RectI ToRectI(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

ColumnKey KeyOf(const CustomCalculation& c) {
  return c.customColumn.empty() ? ColumnKey::BuiltIn(c.column) : ColumnKey::Custom(c.customColumn);
}

}  // namespace

// The second test covers objects that move along with a dragged selection without being held by
// the tool themselves.
bool Mobj::IsBusy() const {
  const LayerServices* services = Services();
  if (services == nullptr) return false;
  return services->tools.HoldsObject(this) || (services->tools.DraggingSelection() && IsSelected());
}

// The vetoes come first and override the object's own items. After them, a non-empty name is
// enough by itself, while value items or script keys also need HasValueLabel().
bool Mobj::ShowsLabel() const {
  if (GetKind() == 7) return false;
  if (Settings().defaults.HideMoving != 0 && IsBusy()) return false;
  if (layer != nullptr) {
    if (const CCombination* c = layer->FindCombinationOf(this); c != nullptr && !c->bMemberLabels) return false;
  }
  if ((labelMix & kNameBit) != 0 && !GetName().isEmpty()) return true;
  return ((labelMix & ~kNameBit) != 0 || !labelKeys.empty()) && HasValueLabel();
}

// A name "L1" with the value "12.5" gives "L1=12.5", or two lines when the label counts as
// multi-item. False is possible even when ShowsLabel() is true, for example when no value text
// exists yet and the name is not shown.
bool Mobj::BuildLabelText(QString& text) const {
  text.clear();
  if (!ShowsLabel()) return false;
  if ((labelMix & kNameBit) != 0) text = GetName();
  QString values;
  if (((labelMix & ~kNameBit) != 0 || !labelKeys.empty()) && HasValueLabel() && GetLabelValueText(values)) {
    if (!text.isEmpty()) text += IsMultiItemLabel(labelMix, labelKeys) ? QStringLiteral("\n") : QStringLiteral("=");
    text += values;
  }
  text.truncate(kMaxLabelText);
  return !text.isEmpty();
}

void Mobj::AppendLabelLine(QString& text, const QString& value, const char* captionKey) const {
  if (!text.isEmpty()) text += QLatin1Char('\n');
  if (captionKey != nullptr && IsMultiItemLabel(labelMix, labelKeys)) {
    text += xlate_qstring(captionKey) + QStringLiteral(": ") + value;
  } else {
    text += value;
  }
}

// The unit is appended to the by-value copy, so the cached text passed in stays without one.
void Mobj::AppendColumnValue(QString& text, QString value, const CustomCalculation& column, bool multiItem,
                             bool calibrated) const {
  const MeasurementState& s = Settings();
  if (s.defaults.DrawSize_Unit != 0) {
    switch (column.kind) {
      case ValueKind::kLength: AppendLengthUnit(value, calibrated, s); break;
      case ValueKind::kAngle: AppendAngleUnit(value, s); break;
      case ValueKind::kArea: AppendAreaUnit(value, calibrated, s); break;
      case ValueKind::kPercent: value += QLatin1Char('%'); break;
      default: break;
    }
  }
  if (!text.isEmpty()) text += QLatin1Char('\n');
  if (!multiItem) {
    text += value;
    return;
  }
  QString caption;
  if (!column.customColumn.empty() && s.presets.CustomColumnList) {
    // The search runs to the end, so the last entry with a matching guid gives the caption.
    // Without a match, or with an empty name, the built-in title is used.
    for (const CustomColumnType& c : *s.presets.CustomColumnList) {
      if (c.guid == column.customColumn) caption = c.name;
    }
  }
  if (caption.isEmpty()) {
    if (const char* key = BuiltInColumnTitleKey(column.column)) caption = xlate_qstring(key);
  }
  text += caption + QStringLiteral(": ") + value;
}

// Appends to `text` without clearing it, and the result tells whether it holds anything at the
// end, including what the caller put there. Lines follow the order of the calculation list, not
// that of labelKeys.
bool Mobj::GetLabelValueText(QString& text) const {
  const CustomCalculationList& calculations = Settings().presets.CustomCalculationList;
  if (!calculations) return !text.isEmpty();
  const bool multi = IsMultiItemLabel(labelMix, labelKeys);
  for (const CustomCalculation& c : *calculations) {
    if (c.objectType != GetMeasureType() || !StringListContains(c.guid, labelKeys)) continue;
    // Scripts are run by the measurement list's evaluation, which fills the cache.
    const auto cached = valueCache.find(KeyOf(c));
    // A value not evaluated yet is left out of the label instead of being computed here.
    if (cached == valueCache.end()) continue;
    AppendColumnValue(text, cached->second.text, c, multi, IsCalibrated());
  }
  return !text.isEmpty();
}

void Mobj::LayoutLabel(const ViewMapping& mapping) {
  // Cleared before any early return, so a label that is no longer shown leaves no old box behind.
  labelRect = {0, 0, 0, 0};
  ResetValueLabelRects();
  if (!ShowsLabel()) return;
  const std::optional<QFont> font = LabelFontOf(*this);
  QString text;
  if (UsesSingleLabel()) {
    if (!BuildLabelText(text)) return;
  } else if ((labelMix & kNameBit) != 0) {
    text = GetName();
  }
  QPoint anchor;
  const uint32_t code = text.isEmpty() ? 0 : GetLabelAnchor(&anchor);
  if (code != 0) labelRect = ToRectI(PlaceBox(anchor, code, MeasureTextDWrite(text, font), mapping.origin));
  if (!UsesSingleLabel() && ((labelMix & ~kNameBit) != 0 || !labelKeys.empty()) && HasValueLabel()) {
    // DrawValueLabels needs a painter even when it only lays out, so it gets one on a throwaway
    // one-pixel image.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    DrawValueLabels(painter, mapping, 1, 0);
  }
}

RectI Mobj::DrawTextLabel(QPainter& painter, const ViewMapping& mapping, QPoint anchor, uint32_t code,
                          const QString& text, bool layoutOnly) const {
  const std::optional<QFont> font = LabelFontOf(*this);
  if (!font || text.isEmpty()) return {0, 0, 0, 0};
  const QRect box = PlaceBox(anchor, code, MeasureTextDWrite(text, font), mapping.origin);
  if (box.isEmpty()) return {0, 0, 0, 0};
  if (!layoutOnly) {
    painter.save();
    painter.setFont(*font);
    painter.setPen(ToQColor(labelColor));
    painter.drawText(box, int(AlignmentOf(code)) | Qt::TextDontClip, text);
    painter.restore();
  }
  return ToRectI(box);
}

// Chooses and places the text as LayoutLabel does; change both together, or labelRect stops
// matching what is drawn. True means the label is shown and has a font, even if no box was drawn.
bool Mobj::DrawLabel(QPainter& painter, const ViewMapping& mapping, int noSelectionFrame) {
  if (!ShowsLabel()) return false;
  const std::optional<QFont> font = LabelFontOf(*this);
  if (!font) return false;
  QString text;
  if (UsesSingleLabel()) {
    // The result can be ignored: an empty text leads to code 0 and so to no box.
    BuildLabelText(text);
  } else if ((labelMix & kNameBit) != 0) {
    text = GetName();
  }
  QPoint anchor;
  const uint32_t code = text.isEmpty() ? 0 : GetLabelAnchor(&anchor);
  QRect box;
  if (code != 0) {
    const QSize size = MeasureTextDWrite(text, font);
    if (size.width() > 0) box = PlaceBox(anchor, code, size, mapping.origin);
  }
  painter.save();
  if (!box.isEmpty()) {
    painter.setFont(*font);
    painter.setPen(ToQColor(labelColor));
    painter.drawText(box, int(AlignmentOf(code)) | Qt::TextDontClip, text);
  }
  if (!UsesSingleLabel() && ((labelMix & ~kNameBit) != 0 || !labelKeys.empty()) && HasValueLabel()) {
    DrawValueLabels(painter, mapping, 0, noSelectionFrame);
  }
  if (!box.isEmpty() && noSelectionFrame == 0 && IsSelected()) {
    QPen frame = StrokeStyles()[2];
    frame.setColor(ToQColor(0xFF0000));
    // Width 0 makes the pen cosmetic, one pixel wide under any painter transform.
    frame.setWidth(0);
    painter.setPen(frame);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int l = box.left(), t = box.top(), r = box.left() + box.width(), b = box.top() + box.height();
    painter.drawLine(l, t, r, t);
    painter.drawLine(r, t, r, b);
    painter.drawLine(r, b, l, b);
    painter.drawLine(l, b, l, t);
  }
  painter.restore();
  return true;
}

}  // namespace kestrix

namespace kestrix {

// Relies on the virtual GetMeasureType(), which is pure in Mobj, so the base constructor cannot
// call it. Keys are appended without a duplicate check; a second call would repeat them.
void Mobj::InitDefaultLabelKeys() {
  const MeasurementPresets& p = Settings().presets;
  if (!p.CustomCalculationList || !p.TypeLabelDefaultsList) return;
  const int type = GetMeasureType();
  const TypeLabelDefaults* group = nullptr;
  bool looked = false;
  for (const CustomCalculation& c : *p.CustomCalculationList) {
    if (c.objectType == 0 || c.objectType != type) continue;
    // The group is searched at most once, at the first definition of this type. `looked` is needed
    // because a null group can also mean that the search found none.
    if (!looked) {
      looked = true;
      for (const TypeLabelDefaults& g : *p.TypeLabelDefaultsList) {
        if (std::find(g.types.begin(), g.types.end(), type) != g.types.end()) {
          group = &g;
          break;
        }
      }
    }
    if (group != nullptr && FindNamedValue(c.guid, group->label) != 0) labelKeys.push_back(c.guid);
  }
}

}  // namespace kestrix
