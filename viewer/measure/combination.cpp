/*
 * Builds the name and label of a combination, finds the label's place and paints it. The
 * combination holds only its members and keys, so settings, layer and services are reached through
 * its first member. HasLabel decides whether anything is shown, BuildCombinationLabel joins the
 * name with the script values, and DrawCombinationLabel paints the text it is handed at the point
 * from GetCombinationLabelPoint. Script results are kept in the combination's valueCache and
 * evaluated on demand when an entry is absent.
 */
#include "combination.h"

#include <QPainter>
#include <algorithm>

#include "label_items.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"
#include "script_columns.h"

bool CCombination::GetName(QString& out) const {
  out.clear();
  if (!name.isEmpty()) {
    out = name;
    return true;
  }
  // The layer is the members' layer.
  const auto* first = members.empty() ? nullptr : dynamic_cast<const kestrix::Mobj*>(members.front());
  // Without a layer there is no list to count in, so only a user-given name can work.
  if (first == nullptr || first->layer == nullptr) return false;
  const kestrix::MeasurementState& settings = first->Settings();
  if (settings.defaults.Auto_Name == 0 || !settings.presets.UserMeasureTypeList) return false;
  const kestrix::UserMeasureType* type = nullptr;
  for (const kestrix::UserMeasureType& t : *settings.presets.UserMeasureTypeList) {
    if (t.guid == typeKey) {
      type = &t;
      break;
    }
  }
  if (type == nullptr) return false;
  int number = 1;
  for (const CCombination& other : first->layer->combinations) {
    // The number is counted afresh on each call, not stored, so removing an earlier combination
    // renumbers the later ones. With types A, B, A in the layer, the third one gets 2.
    if (other.members == members) break;  // this one
    if (other.typeKey == typeKey) ++number;
  }
  out = type->name + QString::number(number);
  return true;
}

namespace {

const kestrix::Mobj* FirstMember(const CCombination& c) {
  return c.members.empty() ? nullptr : dynamic_cast<const kestrix::Mobj*>(c.members.front());
}

// An empty combination counts as not selected, and a member that is no Mobj makes the answer
// false.
bool EveryMemberSelected(const CCombination& c) {
  if (c.members.empty()) return false;
  for (const IPropertyObject* m : c.members) {
    const auto* o = dynamic_cast<const kestrix::Mobj*>(m);
    if (o == nullptr || !o->IsSelected()) return false;
  }
  return true;
}

// The name item is left out because this count picks the label's layout: one value goes on the
// name's line, two or more go below it.
size_t ValueKeyCount(const CCombination& c) {
  return size_t(std::count_if(c.labelKeys.begin(), c.labelKeys.end(),
                              [](const std::string& k) { return k != kestrix::kNameLabelItem; }));
}

}  // namespace

bool CCombination::HasLabel() const {
  if (!bLabel) return false;
  if (const kestrix::Mobj* first = FirstMember(*this)) {
    const kestrix::LayerServices* services = first->Services();
    // The label disappears only when the whole combination is being dragged; with a partial
    // selection it stays visible.
    if (first->Settings().defaults.HideMoving != 0 && services != nullptr && services->tools.DraggingSelection() &&
        EveryMemberSelected(*this)) {
      return false;
    }
  }
  QString text;
  // A name item without an available name is not the end: the label can still exist through its
  // value keys.
  if (kestrix::StringListContains(kestrix::kNameLabelItem, labelKeys) && GetName(text)) return true;
  return ValueKeyCount(*this) > 0;
}

namespace kestrix {

// Values appear in the order of the calculation list, not in that of labelKeys. Calculations of
// another user type are skipped even if their key is listed.
bool CLayer::BuildCombinationValueText(QString& text, const CCombination& combination) const {
  text.clear();
  const Mobj* first = FirstMember(combination);
  if (first == nullptr) return false;
  const CustomCalculationList& calculations = first->Settings().presets.CustomCalculationList;
  if (!calculations) return false;
  // Counted from the requested keys, so the layout does not change when one of the scripts fails.
  const bool multi = ValueKeyCount(combination) >= 2;
  const bool calibrated = container != nullptr && container->IsCalibrated();
  for (const CustomCalculation& c : *calculations) {
    if (c.userType != combination.typeKey || !StringListContains(c.guid, combination.labelKeys)) continue;
    // The measurement list's evaluation fills the cache; a label drawn before the list
    // has asked evaluates the script itself (the cache is only a cache, hence the cast).
    auto cached = combination.valueCache.find(c.guid);
    if (cached == combination.valueCache.end()) {
      if (!EvaluateLuaColumn(const_cast<CCombination&>(combination), c)) continue;
      // The earlier iterator is end(), so the entry is looked up again. EvaluateLuaColumn must
      // have stored it under c.guid when it returns true, since it is dereferenced below.
      cached = combination.valueCache.find(c.guid);
    }
    first->AppendColumnValue(text, cached->second.text, c, multi, calibrated);
  }
  return !text.isEmpty();
}

bool CLayer::BuildCombinationLabel(QString& text, const CCombination& combination) const {
  text.clear();
  if (!combination.HasLabel()) return false;
  if (StringListContains(kNameLabelItem, combination.labelKeys)) combination.GetName(text);
  QString values;
  if (ValueKeyCount(combination) > 0 && BuildCombinationValueText(values, combination)) {
    // A name "Gap1" and one value give "Gap1=" and the value; with two or more keys the values
    // start on a new line.
    if (!text.isEmpty()) text += ValueKeyCount(combination) >= 2 ? QStringLiteral("\n") : QStringLiteral("=");
    text += values;
  }
  return !text.isEmpty();
}

bool CLayer::GetCombinationLabelPoint(QPoint* out, const CCombination& combination) const {
  if (combination.members.empty()) return false;
  // The sums are 64-bit, so many large coordinates do not overflow before the division.
  int64_t sx = 0, sy = 0;
  for (const IPropertyObject* m : combination.members) {
    const auto* o = dynamic_cast<const Mobj*>(m);
    if (o == nullptr) return false;
    QPoint p;
    o->GetReferencePoint(&p);
    sx += p.x();
    sy += p.y();
  }
  const int64_t n = int64_t(combination.members.size());
  // The offset is added before scaling and is therefore in image units: x values 10 and 21 average
  // to 15, an offset of 5 makes 20, and double zoom gives 40. The view origin is not included; the
  // caller adds it.
  const ViewMapping m = container != nullptr ? container->Mapping() : ViewMapping{};
  *out = QPoint(m.Scale(int(sx / n) + combination.labelOffset.x()), m.Scale(int(sy / n) + combination.labelOffset.y()));
  return true;
}

void CLayer::DrawCombinationLabel(CCombination& combination, QPainter& painter, const QString& text,
                                  int noSelectionFrame) const {
  QPoint at;
  const Mobj* first = FirstMember(combination);
  if (text.isEmpty() || first == nullptr || !GetCombinationLabelPoint(&at, combination)) return;
  // The container's own font takes precedence over the one in the settings.
  std::optional<QFont> font = container != nullptr && container->labelFont ? container->labelFont
                                                                            : std::optional<QFont>(first->Settings().label_font);
  const QSize size = MeasureTextDWrite(text, font);
  if (size.width() < 1) return;
  const ViewMapping m = container != nullptr ? container->Mapping() : ViewMapping{};
  const QRect box(at + m.origin, size);
  combination.labelRect = QRect(box);
  painter.save();
  painter.setFont(*font);
  painter.setPen(ToQColor(combination.labelColor));
  painter.drawText(box, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextDontClip, text);
  if (noSelectionFrame == 0 && EveryMemberSelected(combination)) {
    QPen frame = StrokeStyles()[2];
    frame.setColor(ToQColor(0xFF0000));
    // Width 0 is Qt's cosmetic pen, one pixel wide at any painter scale.
    frame.setWidth(0);
    painter.setPen(frame);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(box.topLeft(), box.size()));
  }
  painter.restore();
}

}  // namespace kestrix
