/*
 * Turns stored label defaults, name prefixes and choice values into grid rows, and reads or resets
 * those rows later. A type group's label row mixes two sorts of item: built-in ones without a key,
 * known only by their position, and calculation items keyed by guid. The add, read and reset
 * functions must therefore walk the same label kind in the same order. Rows are also found by
 * position, so the label row has to be added before the label-position row. Adding and resetting
 * leave the stored values alone; only the read and apply functions write to them.
 */
#include "object_page_rows.h"

#include <algorithm>

#include "calculation_labels.h"
#include "label_items.h"
#include "message_box_sink.h"
#include "property_grid_types.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Null stands for an empty group as well as for one whose first row is of another class, so
// callers need a single test before they touch the items.
CMFCPropertyGridPropertyLabel* LabelRowOf(const PropertyGridProperty& group) {
  if (group.GetSubItemsCount() < 1) return nullptr;
  return dynamic_cast<CMFCPropertyGridPropertyLabel*>(group.GetSubItem(0));
}

const TypeLabelDefaults* FindGroup(const MeasurementPresets& presets, const char* group_name) {
  if (!presets.TypeLabelDefaultsList) return nullptr;
  for (const TypeLabelDefaults& record : *presets.TypeLabelDefaultsList)
    if (record.type == group_name) return &record;
  return nullptr;
}

// The calculations a row lists, each with its item text, in list order.
struct ListedCalculation {
  // Points into the preset's calculation list without owning it, so the entry is good only while
  // that list is not changed.
  const CustomCalculation* calculation;
  QString text;
};

// Captions are worked out for the whole list before filtering, because a label is matched to its
// calculation by index. Filtering first would pair the texts with the wrong calculations.
std::vector<ListedCalculation> CalculationsOf(const MeasurementPresets& presets, auto&& belongs) {
  std::vector<ListedCalculation> out;
  if (!presets.CustomCalculationList) return out;
  const std::vector<CalculationLabel> labels =
      CalculationLabelsOf(presets.CustomCalculationList, presets.CustomColumnList);
  const std::vector<CustomCalculation>& list = *presets.CustomCalculationList;
  for (size_t i = 0; i < list.size() && i < labels.size(); ++i)
    if (list[i].FillsColumn() && belongs(list[i])) out.push_back({&list[i], Caption(labels[i])});
  return out;
}

// The calculations that fill a column for the group's measurement types.
std::vector<ListedCalculation> GroupCalculations(const MeasurementPresets& presets, const TypeLabelDefaults& record) {
  return CalculationsOf(presets, [&record](const CustomCalculation& c) {
    // Type 0 is refused before the search, so a calculation tied to no object type stays out of
    // every type group.
    return c.objectType != 0 && std::ranges::find(record.types, c.objectType) != record.types.end();
  });
}

std::vector<ListedCalculation> UserTypeCalculations(const MeasurementPresets& presets, const UserMeasureType& type) {
  return CalculationsOf(presets, [&type](const CustomCalculation& c) { return c.userType == type.guid; });
}

}  // namespace

TypeLabelDefaults* FindTypeLabelGroup(MeasurementPresets& presets, const char* group_name) {
  // The cast is legal because the caller's presets are not const; the const lookup is merely
  // shared with AddTypeLabelRow.
  return const_cast<TypeLabelDefaults*>(FindGroup(presets, group_name));
}

void AddTypeLabelRow(const MeasurementPresets& presets, PropertyGridProperty& group, int label_kind,
                     const char* group_name, uint64_t label_flags) {
  auto* row = new CMFCPropertyGridPropertyLabel(xlate_qstring("ids_labeltype"), 0);
  // Items can be checked and unchecked, but the row's text cannot be typed over.
  row->AllowEdit(false);
  for (const uint8_t flag : GetLabelItemsForKind(label_kind))
    row->AddItem(LabelFlagCaption(flag), (label_flags >> flag) & 1);
  const TypeLabelDefaults* record = FindGroup(presets, group_name);
  if (record != nullptr) {
    for (const ListedCalculation& c : GroupCalculations(presets, *record)) {
      // One item per calculation; a text the row holds already (a built-in item, or an
      // earlier calculation of the same column) adds nothing.
      if (row->HasItem(c.calculation->guid)) continue;
      // A calculation with no entry in the record's list starts unchecked, just like one stored as
      // false.
      row->AddItem(c.text, FindNamedValue(c.calculation->guid, record->label) != 0, c.calculation->guid);
    }
  }
  group.AddSubItem(row);
}

void AddUserTypeLabelRow(const MeasurementPresets& presets, PropertyGridProperty& group, const UserMeasureType& type) {
  auto* row = new CMFCPropertyGridPropertyLabel(xlate_qstring("ids_labeltype"), 0);
  row->AllowEdit(false);
  // Here the name item has a key, so its check is kept in the type's own label list and not as bit
  // 11 of a flag word.
  row->AddItem(LabelFlagCaption(11), FindNamedValue(kNameLabelItem, type.label) != 0, kNameLabelItem);
  for (const ListedCalculation& c : UserTypeCalculations(presets, type))
    row->AddItem(c.text, FindNamedValue(c.calculation->guid, type.label) != 0, c.calculation->guid);
  group.AddSubItem(row);
}

void AddLabelPositionRow(PropertyGridProperty& group, uint32_t position) {
  auto* row = new CMFCPropertyGridPropertyCombo(xlate_qstring("ids_labelpos"), 0);
  row->AllowEdit(false);
  row->AddOption(xlate_qstring("ids_default"));
  row->AddOption(xlate_qstring("ids_sheet7"));
  // Below 2 the value selects an option by index. Anything else is set as text: 5 shows as "5",
  // matches neither option, and reads back as 0.
  if (position < 2)
    row->SetValue(QVariant(int(position)));
  else
    row->SetValue(QVariant(QString::number(position)));
  group.AddSubItem(row);
}

void AddNamePrefixRow(const NamePrefixTable& prefixes, PropertyGridProperty& group, int slot) {
  group.AddSubItem(new PropertyGridProperty(xlate_qstring("ids_namepre"), QVariant(prefixes.GetNamePrefix(slot)), 0));
}

// Keyless items are counted separately from keyed ones, and that count indexes the kind's flags.
// With flags 11, 9, 3, 10, 19 and the first two items checked, the result is 0x800 | 0x200 =
// 0xA00.
uint64_t ReadTypeLabelRow(MeasurementPresets& presets, const PropertyGridProperty& group, int label_kind,
                          const char* group_name) {
  const CMFCPropertyGridPropertyLabel* row = LabelRowOf(group);
  if (row == nullptr) return 0;
  const std::span<const uint8_t> flags = GetLabelItemsForKind(label_kind);
  uint64_t result = 0;
  size_t ordinal = 0;
  for (const auto& item : row->Items()) {
    if (!item.key.empty()) continue;
    if (ordinal < flags.size() && item.checked) result |= uint64_t(1) << flags[ordinal];
    ++ordinal;
  }
  TypeLabelDefaults* record = FindTypeLabelGroup(presets, group_name);
  // Without a calculation list the record keeps its old entries. Otherwise the list is built
  // afresh, so entries for deleted calculations drop out.
  if (record != nullptr && presets.CustomCalculationList) {
    std::vector<kestrix::LabelItem> label;
    for (const ListedCalculation& c : GroupCalculations(presets, *record)) {
      const int checked = row->GetItemCheck(c.calculation->guid);
      // A negative answer means the calculation has no item of its own, because its text was in
      // the row already; it gets no entry.
      if (checked >= 0) label.push_back({c.calculation->guid, checked == 1});
    }
    record->label = std::move(label);
  }
  return result;
}

void ReadUserTypeLabelRow(const MeasurementPresets& presets, const PropertyGridProperty& group,
                          UserMeasureType& type) {
  const CMFCPropertyGridPropertyLabel* row = LabelRowOf(group);
  if (row == nullptr) return;
  std::vector<kestrix::LabelItem> label;
  // The name entry is written first even if the stored list had none. Each calculation of the type
  // then gets an entry, and only a check state of 0 is stored as false.
  label.push_back({kNameLabelItem, row->GetItemCheck(kNameLabelItem) != 0});
  for (const ListedCalculation& c : UserTypeCalculations(presets, type))
    label.push_back({c.calculation->guid, row->GetItemCheck(c.calculation->guid) != 0});
  type.label = std::move(label);
}

uint32_t ReadLabelPositionRow(const PropertyGridProperty& group) {
  if (group.GetSubItemsCount() < 2) return 0;
  const auto* row = dynamic_cast<const CMFCPropertyGridPropertyCombo*>(group.GetSubItem(1));
  if (row == nullptr) return 0;
  const int index = row->FindPropertyOptionIndex();
  // Index -1, for a value that matches no option, falls back to 0 together with the first option.
  return index == 1 ? 1 : 0;
}

int ApplyNamePrefixRow(NamePrefixTable& prefixes, const PropertyGridProperty& group, int row, int slot,
                       QWidget* parent) {
  const PropertyGridProperty* prefix = group.GetSubItem(row);
  // A missing row counts as empty text and is refused with the same message. Trimming comes before
  // both checks, so outer spaces do not count towards the length.
  const QString text = prefix != nullptr ? prefix->GetValue().toString().trimmed() : QString();
  if (text.isEmpty()) {
    ShowMessageBox(parent, xlate_qstring("ids_errnullname"), MessageIcon::Warning);
    return 0;
  }
  if (text.size() > kNamePrefixMaxLength) {
    ShowMessageBox(parent, xlate_qstring("ids_nametolong"), MessageIcon::Warning);
    return 0;
  }
  return prefixes.SetNamePrefix(slot, text) ? 1 : -1;
}

void ResetTypeLabelRow(PropertyGridProperty& group, int label_kind, uint64_t default_flags) {
  CMFCPropertyGridPropertyLabel* row = LabelRowOf(group);
  if (row == nullptr) return;
  const std::span<const uint8_t> flags = GetLabelItemsForKind(label_kind);
  size_t ordinal = 0;
  for (size_t i = 0; i < row->Items().size(); ++i) {
    // Built-in items by their flag; every calculation item of the group is shown.
    if (!row->Items()[i].key.empty()) {
      row->SetItemCheckAt(i, true);
      continue;
    }
    // Uses the same count of keyless items as ReadTypeLabelRow, so resetting and then reading
    // gives back the default flags that the kind lists.
    row->SetItemCheckAt(i, ordinal < flags.size() && ((default_flags >> flags[ordinal]) & 1));
    ++ordinal;
  }
}

void ResetUserTypeLabelRow(PropertyGridProperty& group) {
  CMFCPropertyGridPropertyLabel* row = LabelRowOf(group);
  if (row == nullptr) return;
  for (size_t i = 0; i < row->Items().size(); ++i) row->SetItemCheckAt(i, true);
}

uint32_t ReadPenStyleRow(const PropertyGridProperty& group, int row) {
  const PropertyGridProperty* style = group.GetSubItem(row);
  if (style == nullptr) return 0;
  // Out-of-range numbers go to the nearer end: 7 becomes 4 and -1 becomes 0.
  return uint32_t(std::clamp(style->GetValue().toInt(), 0, 4));
}

void SetComboRowIndex(PropertyGridProperty& group, int row, int index) {
  // An integer value selects the option by index, while a string would be matched against the
  // option texts.
  if (PropertyGridProperty* choice = group.GetSubItem(row)) choice->SetValue(QVariant(index));
}

int ComboRowIndex(const PropertyGridProperty& row) {
  if (const auto* combo = dynamic_cast<const CMFCPropertyGridPropertyCombo*>(&row)) return combo->FindPropertyOptionIndex();
  return -1;
}

}  // namespace kestrix
