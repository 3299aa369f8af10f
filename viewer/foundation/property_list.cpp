/*
 * Shows the properties of the host's selection in four groups and carries edits back to their
 * source. The subject is one object, one combination or a related pair; ShowSelection picks it,
 * and the Show methods ask for its rows, build them and keep the data in cache_. Refreshes fetch
 * new data and compare it with cache_, then update rows in place or rebuild a group when its
 * structure changed. A row's data number joins a kind and an index into the cached rows, which is
 * how OnPropertyChanged finds the entry to edit. The pane starts this over whenever it is shown.
 */
#include "property_list.h"

#include <algorithm>

#include "property_grid_font_property.h"
#include "property_grid_types.h"
#include "property_rows.h"
#include "viewer_globals.h"
#include "xlate_qt.h"

namespace {

// These two must equal the kinds CMFCPropertyGridPropertySegment::Fill accepts, since FillSegment
// passes a row's kind straight through.
constexpr int kSegmentLengths = 15;
constexpr int kSegmentAngles = 16;
// Event number the measurement side uses for a changed name or style.
constexpr int kEventStyleChanged = 16;
// A group's position here is its number; ClearAllGroups counts on there being four.
constexpr const char* kGroupKeys[] = {"ids_appearance", "ids_geometry", "ids_intensity", "ids_coordinates"};
// Key of the combination label's first item, the name, which belongs to no calculation.
constexpr const char* kNameKey = "name";

// Lets a segment row list the values of the object behind it.
class SegmentValuesOf final : public ISegmentValues {
 public:
  // Keeps the bare pointer, so the object must outlive the adapter; FillSegment uses one for a
  // single Fill call.
  explicit SegmentValuesOf(const IPropertyObject* o) : o_(o) {}
  int GetSegmentCount() const override { return o_->GetSegmentCount(); }
  bool GetSegmentLength(int i, double& v) const override { return o_->GetSegmentLength(i, v); }
  int GetAngleCount() const override { return o_->GetVertexAngleCount(); }
  bool GetSegmentAngle(int i, double& v) const override { return o_->GetVertexAngle(i, &v); }

 private:
  const IPropertyObject* o_;
};

bool Contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

int ClampToRow(int value, const CPropertyRow& row) {
  // The two ends may be stored in either order, while std::clamp needs the lower one first. With
  // second 10 and third 1, a value of 12 becomes 10.
  const int lo = std::min<int64_t>(row.second, row.third), hi = std::max<int64_t>(row.second, row.third);
  return std::clamp(value, lo, hi);
}

// Sets an integer property back to `value` when it shows another; true when it did.
bool SetBack(PropertyGridProperty* property, int value) {
  // An unchanged value is not set again, as setting it would restart an edit in progress on that
  // row.
  if (property->GetValue().toInt() == value) return false;
  property->SetValue(QVariant(value));
  return true;
}

// Strips the kind bits and leaves the index into the cached rows.
quint64 Index(quint64 data) { return data & ~CPropertyList::kDataKindMask; }

}  // namespace

CPropertyList::CPropertyList(PropertyListHost* host, QWidget* parent) : PropertyGridCtrl(parent), host_(host) {
  setObjectName(QStringLiteral("1"));
  SetBooleanLabels(xlate_qstring("ids_true"), xlate_qstring("ids_false"));
  for (const char* key : kGroupKeys) AddProperty(new CMFCPropertyGridProperty2(xlate_qstring(key)));
}

void CPropertyList::Relayout() {
  // Needed after rows were added or removed; where just values changed, the callers repaint the
  // viewport instead.
  doItemsLayout();
  viewport()->update();
}

void CPropertyList::ClearGroup(int group) {
  if (PropertyGridProperty* g = GroupProperty(group)) {
    // An edit inside the group has to end before its rows are removed, or the editor would be left
    // without its row.
    if (EditedProperty() != nullptr && EditedProperty()->GetParent() == g) EndEditItem(false);
    g->RemoveAllSubItems();
  }
}

void CPropertyList::ClearAllGroups() {
  for (int g = 0; g < 4; ++g) ClearGroup(g);
}

void CPropertyList::Clear() {
  // Forgets the subject but leaves the rows and cache_ as they are, so callers clear the groups
  // themselves.
  object_ = nullptr;
  relationA_ = relationB_ = nullptr;
  combination_ = CCombination();
}

// ---- Building ----

PropertyGridProperty* CPropertyList::MakeRowProperty(const CPropertyRow& row, quint64 data) {
  const RowKindInfo* info = RowKind(row.kind);
  // A kind without an entry gives no property. BuildAppearance skips it, yet its index stays used
  // up, so data numbers and positions in the group can differ.
  if (info == nullptr) return nullptr;
  const QString caption = RowCaption(row.kind);
  switch (info->rowClass) {
    case RowClass::Integer: {
      auto* p = new CMFCPropertyGridProperty2(caption, QVariant(row.value), data);
      p->EnableSpinControl(true, row.second, int(row.third));
      return p;
    }
    case RowClass::Colour: {
      auto* p = new CMFCPropertyGridColorProperty2(caption, COLORREF(row.value), data);
      // For a colour row the second number is the default colour, not the end of a range.
      p->EnableAutomaticButton(xlate_qstring("ids_default"), COLORREF(row.second));
      p->EnableOtherButton(xlate_qstring("ids_colorbuttonother"));
      return p;
    }
    case RowClass::LineStyle:
      return new CMFCPropertyGridPropertyLineStyle(caption, row.value, data);
    case RowClass::Boolean:
      return new CMFCPropertyGridProperty2(caption, QVariant(row.value != 0), data);
    case RowClass::Arrow6:
    case RowClass::Arrow2:
    case RowClass::Arrow3: {
      // The mode decides how many line ends are offered and how the value maps to an end type.
      const int mode = info->rowClass == RowClass::Arrow6 ? 0 : info->rowClass == RowClass::Arrow2 ? 1 : 2;
      return new CMFCPropertyGridPropertyLineArrow(mode, caption, row.value, data);
    }
    case RowClass::Font:
      return new PropertyGridFontProperty(caption, row.font, data);
    case RowClass::Combo: {
      auto* p = new CMFCPropertyGridPropertyCombo(caption, data);
      const QStringList options = RowOptions(row.kind);
      for (const QString& o : options) p->AddOption(o);
      p->AllowEdit(false);
      p->SetValue(QVariant(row.kind == 28 ? row.value : ClampToRow(row.value, row)));
      // Kind 28 is not clamped, because EditAppearance stores 255 there when no option matches,
      // and clamping could turn that into a real choice. The options have to be in place first, as
      // the index is resolved to a text.
      return p;
    }
    case RowClass::EditText:
    case RowClass::EditName: {
      auto* p = new CMFCPropertyGridPropertyEditDlg(caption, QVariant(row.text), data);
      // The message decides the route in event(): the name message runs EditName, the other opens
      // the object's own dialog.
      p->SetMessage(info->rowClass == RowClass::EditName ? Globals().MsgPropertyEditName : Globals().MsgPropertyEditDlg);
      p->AllowEdit(false);
      return p;
    }
    case RowClass::Label: {
      auto* p = new CMFCPropertyGridPropertyLabel(caption, data);
      FillLabel(*p, row);
      p->AllowEdit(false);
      // The text is formed from the checks, so FillLabel has to run before this.
      p->SetValue(QVariant(p->FormatProperty()));
      return p;
    }
  }
  return nullptr;
}

void CPropertyList::FillLabel(CMFCPropertyGridPropertyLabel& label, const CPropertyRow& row) {
  const std::vector<CalculationLabel> calculations = host_->CalculationLabels();
  if (!row.key.empty()) {  // a combination: its preset key
    label.AddItem(xlate_qstring("ids_name"), Contains(row.keys, kNameKey), kNameKey);
    // Without its preset a combination's label offers the name and nothing else.
    if (!host_->FindCombinationPreset(row.key)) return;
    for (const CalculationLabel& c : calculations)
      if (c.presetKey == row.key && !Caption(c).isEmpty()) label.AddItem(Caption(c), Contains(row.keys, c.key), c.key);
    return;
  }
  // These items carry no key. Their order is what links them to their bits later, when the row is
  // refreshed or edited.
  for (int bit : host_->GetLabelItemsForKind(row.second))
    label.AddItem(host_->LabelItemName(bit), bit >= 0 && bit < 64 && (row.third >> bit) & 1);
  for (const CalculationLabel& c : calculations)
    if (c.measureType == row.value && !Caption(c).isEmpty()) label.AddItem(Caption(c), Contains(row.keys, c.key), c.key);
}

void CPropertyList::BuildAppearance(const std::vector<CPropertyRow>& rows) {
  PropertyGridProperty* group = GroupProperty(kAppearanceGroup);
  bool added = false;
  // The row's index goes into its data number, so an edit finds its entry in cache_.rows.
  // AddSubItem stands before the "or", so it also runs once a row has been added.
  for (size_t i = 0; i < rows.size(); ++i)
    if (PropertyGridProperty* p = MakeRowProperty(rows[i], kAppearanceData + i)) added = group->AddSubItem(p) || added;
  if (added) group->Expand(true);
}

void CPropertyList::FillSegment(PropertyGridProperty* property, const ResultRow& row) {
  auto* segment = dynamic_cast<CMFCPropertyGridPropertySegment*>(property);
  if (segment == nullptr || row.object == nullptr) return;
  // May live on the stack, because Fill turns the values into option texts before it returns.
  const SegmentValuesOf values(row.object);
  segment->Fill(int(row.kind), &values, host_->DecimalsIndex(), host_->AngleUnit());
}

void CPropertyList::BuildResults(const std::vector<ResultRow>& rows) {
  PropertyGridProperty* group = GroupProperty(kGeometryGroup);
  for (size_t i = 0; i < rows.size(); ++i) {
    const ResultRow& row = rows[i];
    PropertyGridProperty* p = nullptr;
    // Segment rows stay enabled, since their list also offers the exports; the other result rows
    // are disabled.
    if ((row.kind == kSegmentLengths || row.kind == kSegmentAngles) && row.object != nullptr) {
      p = new CMFCPropertyGridPropertySegment(row.name, kResultData + i);
      FillSegment(p, row);
    } else {
      p = new CMFCPropertyGridProperty2(row.name, QVariant(row.value), kResultData + i);
      p->Enable(false);
    }
    // No row is skipped here, so a row's position equals its index. UpdateResultsInPlace depends
    // on that.
    group->AddSubItem(p);
  }
  if (!rows.empty()) group->Expand(true);
}

void CPropertyList::BuildIntensity(const std::vector<QString>& texts) {
  PropertyGridProperty* group = GroupProperty(kIntensityGroup);
  for (size_t i = 0; i < texts.size(); ++i) {
    const char* key = IntensityCaptionKey(int(i));
    auto* p = new CMFCPropertyGridProperty2(key != nullptr ? xlate_qstring(key) : QString(), QVariant(texts[i]),
                                            kResultData + i);
    p->Enable(false);
    group->AddSubItem(p);
  }
  if (!texts.empty()) group->Expand(true);
}

void CPropertyList::BuildCoordinates(const std::vector<CoordinateEntry>& entries) {
  PropertyGridProperty* group = GroupProperty(kCoordinateGroup);
  bool added = false;
  auto add = [&](const QString& caption, int value, char tag, quint64 data) {
    auto* p = new CMFCPropertyGridProperty2(caption, QVariant(value), data);
    // The rows of one entry share the same data number, so the tag is what tells them apart.
    p->tag = quint64(tag);
    group->AddSubItem(p);
    added = true;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const CoordinateEntry& e = entries[i];
    const quint64 data = kCoordinateData + i;
    if (e.kind == 0) {
      // An entry named "P" gives the rows "P.X" and "P.Y"; without a name they are plain "X" and
      // "Y".
      const QString prefix = e.name.isEmpty() ? QString() : e.name + QLatin1Char('.');
      add(prefix + QLatin1Char('X'), e.point.x(), 'X', data);
      add(prefix + QLatin1Char('Y'), e.point.y(), 'Y', data);
    } else if (e.kind == 1 && !e.points.empty()) {
      // A point list gets one number row, counted from 1, and a single X and Y pair showing the
      // point of that number. An empty list gets no rows.
      add(xlate_qstring("ids_lnum"), 1, 'N', data);
      add(QStringLiteral("X"), e.points[0].x(), 'X', data);
      add(QStringLiteral("Y"), e.points[0].y(), 'Y', data);
    }
  }
  if (added) group->Expand(true);
}

// ---- Showing ----

void CPropertyList::ShowObject(IPropertyObject* object) {
  // Drops any other subject first, so just one kind is set at a time. The groups must already be
  // empty, because the build calls add to them.
  Clear();
  object_ = object;
  // Needs object_ to be set already, since AskObject queries that member.
  CPropertySet set = AskObject(CPropertySet::kAppearance | CPropertySet::kCoordinates | CPropertySet::kResults, false);
  BuildAppearance(set.rows);
  BuildResults(set.valueRows);
  BuildIntensity(set.intensityTexts);
  BuildCoordinates(set.coordinateRows);
  // Moved last, as the build calls above still read from the set.
  cache_ = std::move(set);
  Relayout();
}

void CPropertyList::AddCombinationRows(CPropertySet& set, CCombination& combination, bool useCachedValues) {
  // Without a key or members the set stays empty.
  if (!combination.HasKey() || combination.members.empty()) return;
  if (set.mode & CPropertySet::kAppearance) {
    // These four rows always come in this order, which lets RefreshAttributes update them by index
    // without comparing structures.
    set.AddTextRow(23, host_->AbbreviateText(combination.name));
    CPropertyRow label;
    label.kind = 17;
    label.key = combination.typeKey;
    label.keys = combination.labelKeys;
    set.rows.push_back(label);
    set.AddIntPairRow(38, int(combination.labelColor), int(host_->DefaultLabelColour()));
    set.AddIntRow(37, combination.bMemberLabels ? 1 : 0);
  }
  if (!(set.mode & CPropertySet::kResults)) return;
  for (const CalculationLabel& t : host_->CalculationLabels()) {
    if (t.presetKey != combination.typeKey || Caption(t).isEmpty()) continue;
    const auto cached = combination.valueCache.find(t.key);
    // A stored result is used when the caller allows it; otherwise the host evaluates the column.
    // A calculation that yields no value gets no row, so the number of rows can change between
    // refreshes.
    if (useCachedValues && cached != combination.valueCache.end()) {
      set.AddNameValueRow(Caption(t), cached->second.text, 29);
    } else if (std::optional<QString> value = host_->EvaluateLuaColumn(combination, t.key)) {
      set.AddNameValueRow(Caption(t), *value, 29);
    }
  }
}

void CPropertyList::ShowCombination(const CCombination& combination) {
  // Resets combination_ before the copy below, so the argument must not be that member itself.
  Clear();
  combination_ = combination;
  CPropertySet set;
  set.mode = CPropertySet::kAppearance | CPropertySet::kResults;
  AddCombinationRows(set, combination_, false);
  BuildAppearance(set.rows);
  BuildResults(set.valueRows);
  cache_ = std::move(set);
  Relayout();
}

void CPropertyList::ShowRelation(IPropertyObject* a, IPropertyObject* b) {
  Clear();
  relationA_ = a;
  relationB_ = b;
  CPropertySet set;
  set.mode = CPropertySet::kResults;
  // If the host reports failure, rows it may already have added are dropped.
  if (!host_->AddRelationRows(set, a, b)) set.valueRows.clear();
  BuildResults(set.valueRows);
  cache_ = std::move(set);
  Relayout();
}

void CPropertyList::ShowSelection() {
  setCurrentItem(nullptr);
  const std::vector<IPropertyObject*> selection = host_->Selection();
  const std::optional<CCombination> group = host_->FindGroupOfSelection();
  const bool one = selection.size() == 1;
  const bool pair = selection.size() == 2;
  // Expects empty groups. A combination goes before a pair, so two selected objects that form one
  // are shown as the combination.
  auto showGroupPairOrClear = [&] {
    if (group)
      ShowCombination(*group);
    else if (pair)
      ShowRelation(selection[0], selection[1]);
    else
      Clear();
  };
  if (object_ != nullptr) {
    if (one) {
      // The same object keeps its rows and is merely laid out again; new values come through the
      // refresh methods.
      if (selection[0] != object_) {
        ClearAllGroups();
        ShowObject(selection[0]);
      }
      Relayout();
      return;
    }
    ClearAllGroups();
    showGroupPairOrClear();
  } else if (combination_.HasKey()) {
    if (one) {
      ClearAllGroups();
      ShowObject(selection[0]);
      return;
    }
    if (group) {
      // The same combination stays as it is, which spares evaluating its columns again.
      if (!group->SameAs(combination_)) {
        ClearAllGroups();
        ShowCombination(*group);
      }
    } else if (pair) {
      ClearAllGroups();
      ShowRelation(selection[0], selection[1]);
    } else {
      ClearAllGroups();
      Clear();
    }
  } else if (relationA_ != nullptr) {
    if (one) {
      ClearAllGroups();
      ShowObject(selection[0]);
      return;
    }
    if (group) {
      ClearAllGroups();
      ShowCombination(*group);
    } else if (pair) {
      // The order counts: the same two objects selected the other way round are shown anew.
      if (selection[0] != relationA_ || selection[1] != relationB_) {
        ClearAllGroups();
        ShowRelation(selection[0], selection[1]);
      }
    } else {
      ClearAllGroups();
      Clear();
    }
  } else {
    // With no subject set, the groups are still cleared, so no rows of an earlier one remain.
    ClearAllGroups();
    if (one) {
      ShowObject(selection[0]);
      return;
    }
    showGroupPairOrClear();
  }
  Relayout();
}

// ---- Refreshing ----

void CPropertyList::UpdateAppearanceInPlace(const std::vector<CPropertyRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const CPropertyRow& row = rows[i];
    // Looked up by data number, not position: if the second of three rows has an unknown kind, the
    // third sits at position 1 but carries index 2.
    PropertyGridProperty* p = FindInGroup(kAppearanceGroup, kAppearanceData + i);
    const RowKindInfo* info = RowKind(row.kind);
    if (p == nullptr || info == nullptr) continue;
    switch (info->rowClass) {
      case RowClass::Integer:
      case RowClass::LineStyle:
      case RowClass::Arrow6:
      case RowClass::Arrow2:
      case RowClass::Arrow3:
        p->SetValue(QVariant(row.value));
        break;
      case RowClass::Colour:
        p->SetValue(QVariant(ToQColor(COLORREF(row.value))));
        break;
      case RowClass::Boolean:
        p->SetValue(QVariant(row.value != 0));
        break;
      case RowClass::Combo:
        p->SetValue(QVariant(row.kind == 28 ? row.value : ClampToRow(row.value, row)));
        break;
      case RowClass::EditText:
      case RowClass::EditName:
        p->SetValue(QVariant(row.text));
        break;
      case RowClass::Label:
        if (auto* label = dynamic_cast<CMFCPropertyGridPropertyLabel*>(p)) {
          // A combination's items all have keys, so it needs no bits.
          const std::vector<int> bits = row.key.empty() ? host_->GetLabelItemsForKind(row.second) : std::vector<int>{};
          size_t bitItem = 0;
          for (size_t i = 0; i < label->Items().size(); ++i) {
            const LabelItem& item = label->Items()[i];
            // Items with a key are checked by that key. Those without take the next bit in turn,
            // in the order FillLabel added them.
            if (!item.key.empty()) {
              label->SetItemCheckAt(i, Contains(row.keys, item.key));
            } else if (bitItem < bits.size()) {
              const int bit = bits[bitItem++];
              label->SetItemCheckAt(i, bit >= 0 && bit < 64 && (row.third >> bit) & 1);
            }
          }
          // Calls the grid's base version, so an open check list is not closed and reopened by the
          // update.
          label->PropertyGridProperty::SetValue(QVariant(label->FormatProperty()));
        }
        break;
      case RowClass::Font:
        if (auto* font = dynamic_cast<PropertyGridFontProperty*>(p); font != nullptr && font->GetLogFont() != row.font)
          font->SetLogFont(row.font);
        break;
    }
  }
}

void CPropertyList::UpdateResultsInPlace(const std::vector<ResultRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    // Position and index agree as long as the structure is unchanged, which TakeResultRows checks
    // first.
    PropertyGridProperty* p = GroupProperty(kGeometryGroup)->GetSubItem(int(i));
    if (p == nullptr) continue;
    if (p->GetName() != rows[i].name) p->SetName(rows[i].name);
    // A segment row is refilled as a whole, because its values are option texts; it then shows its
    // first entry again.
    if (dynamic_cast<CMFCPropertyGridPropertySegment*>(p) != nullptr)
      FillSegment(p, rows[i]);
    else if (p->GetValue().toString() != rows[i].value)
      p->SetValue(QVariant(rows[i].value));
  }
}

void CPropertyList::UpdateIntensityInPlace(const std::vector<QString>& texts) {
  PropertyGridProperty* group = GroupProperty(kIntensityGroup);
  // Stops at the shorter of the two, the rows or the texts.
  for (int i = 0; i < group->GetSubItemsCount() && i < int(texts.size()); ++i)
    if (group->GetSubItem(i)->GetValue().toString() != texts[size_t(i)])
      group->GetSubItem(i)->SetValue(QVariant(texts[size_t(i)]));
}

void CPropertyList::UpdateCoordinatesInPlace(const std::vector<CoordinateEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const CoordinateEntry& e = entries[i];
    const quint64 data = kCoordinateData + i;
    PropertyGridProperty* x = CoordinateSibling(data, 'X');
    PropertyGridProperty* y = CoordinateSibling(data, 'Y');
    // Entries that were given no rows are passed over.
    if (x == nullptr || y == nullptr) continue;
    QPoint point = e.point;
    if (e.kind == 1) {
      if (e.points.empty()) continue;
      PropertyGridProperty* n = CoordinateSibling(data, 'N');
      // Keeps the point the user was looking at where possible. If number 5 was shown and 3 points
      // remain, the number row goes back to 3 and X and Y show the third point.
      const int number = std::clamp(n != nullptr ? n->GetValue().toInt() : 1, 1, int(e.points.size()));
      if (n != nullptr) SetBack(n, number);
      point = e.points[size_t(number - 1)];
    }
    x->SetValue(QVariant(point.x()));
    y->SetValue(QVariant(point.y()));
  }
}

static bool CoordinateStructureDiffers(const std::vector<CoordinateEntry>& a, const std::vector<CoordinateEntry>& b) {
  if (a.size() != b.size()) return true;
  // The number of points is left out on purpose of layout: a list growing from 3 to 5 points keeps
  // its three rows. A list turning empty, or no longer empty, does need a rebuild.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].points.empty() != b[i].points.empty()) return true;
  return false;
}

bool CPropertyList::RefreshResultRows(bool useCachedValues) {
  CPropertySet set;
  set.mode = CPropertySet::kResults;
  if (combination_.HasKey())
    AddCombinationRows(set, combination_, useCachedValues);
  else if (relationA_ != nullptr && !host_->AddRelationRows(set, relationA_, relationB_))
    set.valueRows.clear();
  // The result tells the caller whether rows were replaced and a new layout is due.
  return TakeResultRows(std::move(set.valueRows));
}

void CPropertyList::RefreshGeometry(bool useCachedValues) {
  if (object_ != nullptr) {
    CPropertySet set = AskObject(CPropertySet::kCoordinates | CPropertySet::kResults, useCachedValues);
    bool rebuilt = false;
    // Compared before cache_ takes the new entries below, since the cache describes the rows now
    // on screen.
    if (CoordinateStructureDiffers(cache_.coordinateRows, set.coordinateRows)) {
      ClearGroup(kCoordinateGroup);
      BuildCoordinates(set.coordinateRows);
      rebuilt = true;
    } else {
      UpdateCoordinatesInPlace(set.coordinateRows);
    }
    // The call stands before the "or", so the results are taken even when the coordinates were
    // already rebuilt.
    rebuilt = TakeResultRows(std::move(set.valueRows)) || rebuilt;
    // The captions depend on the index alone, so the count is all that can change the structure.
    if (cache_.intensityTexts.size() != set.intensityTexts.size()) {
      ClearGroup(kIntensityGroup);
      BuildIntensity(set.intensityTexts);
      rebuilt = true;
    } else {
      UpdateIntensityInPlace(set.intensityTexts);
    }
    // The appearance rows were not asked for, so cache_.rows keeps its content.
    cache_.coordinateRows = std::move(set.coordinateRows);
    cache_.intensityTexts = std::move(set.intensityTexts);
    if (rebuilt) Relayout(); else viewport()->update();
    return;
  }
  if (combination_.HasKey() || relationA_ != nullptr) {
    if (RefreshResultRows(useCachedValues)) Relayout(); else viewport()->update();
  }
}

void CPropertyList::RefreshResults() {
  if (object_ == nullptr) return;
  // Of the answer, the intensity texts are used; the geometry rows and their cache stay untouched.
  CPropertySet set = AskObject(CPropertySet::kResults, false);
  if (set.intensityTexts.size() != cache_.intensityTexts.size()) {
    ClearGroup(kIntensityGroup);
    BuildIntensity(set.intensityTexts);
    cache_.intensityTexts = std::move(set.intensityTexts);
    Relayout();
    return;
  }
  // Equal texts need neither an update nor a repaint.
  if (set.intensityTexts == cache_.intensityTexts) return;
  UpdateIntensityInPlace(set.intensityTexts);
  cache_.intensityTexts = std::move(set.intensityTexts);
  viewport()->update();
}

CPropertySet CPropertyList::AskObject(uint32_t mode, bool useCachedValues) {
  CPropertySet set;
  set.mode = mode;
  // When the object fails to build its properties, a partly filled set is replaced by an empty one
  // with the same mode. object_ must not be null here.
  if (!object_->BuildProperties(set, useCachedValues)) set = CPropertySet{mode, {}, {}, {}, {}};
  return set;
}

void CPropertyList::TakeAppearanceRows(std::vector<CPropertyRow>&& rows) {
  // Compares against the rows on screen, so it has to run before cache_.rows is replaced. Equal
  // rows cause no work at all.
  switch (CompareAppearance(cache_.rows, rows)) {
    case AppearanceDiff::Structure:
      // A grid never shows rows that no longer exist.
      ClearGroup(kAppearanceGroup);
      BuildAppearance(rows);
      cache_.rows = std::move(rows);
      Relayout();
      break;
    case AppearanceDiff::Values:
      UpdateAppearanceInPlace(rows);
      cache_.rows = std::move(rows);
      viewport()->update();
      break;
    case AppearanceDiff::Equal:
      break;
  }
}

bool CPropertyList::TakeResultRows(std::vector<ResultRow>&& rows) {
  // Either way the new rows end up in the cache, so later edits and comparisons use them. The
  // layout is left to the caller.
  const bool rebuild = ResultStructureDiffers(cache_.valueRows, rows);
  if (rebuild) {
    ClearGroup(kGeometryGroup);
    BuildResults(rows);
  } else {
    UpdateResultsInPlace(rows);
  }
  cache_.valueRows = std::move(rows);
  return rebuild;
}

void CPropertyList::RefreshAfterUnitChange() {
  constexpr int kScaleBarKind = 15;
  // For this kind the appearance rows are fetched again after a unit change; other objects get new
  // result rows.
  if (object_ != nullptr && object_->GetKind() == kScaleBarKind) {
    TakeAppearanceRows(AskObject(CPropertySet::kAppearance, false).rows);
  } else if (object_ != nullptr) {
    if (TakeResultRows(AskObject(CPropertySet::kResults, false).valueRows)) Relayout(); else viewport()->update();
  } else {
    // Reached without an object, so this serves a combination or a pair and does nothing when
    // neither is shown. Cached values are not used.
    RefreshGeometry(false);
  }
}

void CPropertyList::RefreshAttributes() {
  if (object_ != nullptr) {
    TakeAppearanceRows(AskObject(CPropertySet::kAppearance, false).rows);
    return;
  }
  // Without members no rows would come back, and the cache would be emptied while the rows are
  // still shown.
  if (combination_.HasKey() && !combination_.members.empty()) {
    CPropertySet set;
    set.mode = CPropertySet::kAppearance;
    AddCombinationRows(set, combination_, false);
    UpdateAppearanceInPlace(set.rows);
    cache_.rows = std::move(set.rows);
    viewport()->update();
  }
}

// ---- Edits ----

PropertyGridProperty* CPropertyList::FindInGroup(int group, quint64 data) const {
  PropertyGridProperty* g = GroupProperty(group);
  for (int i = 0; i < g->GetSubItemsCount(); ++i)
    if (g->GetSubItem(i)->GetData() == data) return g->GetSubItem(i);
  return nullptr;
}

PropertyGridProperty* CPropertyList::CoordinateSibling(quint64 data, char tag) const {
  PropertyGridProperty* group = GroupProperty(kCoordinateGroup);
  for (int i = 0; i < group->GetSubItemsCount(); ++i) {
    auto* p = dynamic_cast<CMFCPropertyGridProperty2*>(group->GetSubItem(i));
    // Both have to match: the data number names the entry, the tag its X, Y or number row.
    if (p != nullptr && p->GetData() == data && p->tag == quint64(tag)) return p;
  }
  return nullptr;
}

void CPropertyList::ApplyCombinationRow(const CPropertyRow& row) {
  // The shown copy follows the stored combination, so a later refresh shows the edit.
  if (row.kind == 17) combination_.labelKeys = row.keys;
  if (row.kind == 38) combination_.labelColor = uint32_t(row.value);
  if (row.kind == 37) combination_.bMemberLabels = row.value != 0;
  // The host gets the updated copy along with the changed row.
  host_->ApplyCombinationRow(combination_, row);
}

void CPropertyList::ApplyRow(const CPropertyRow& row) {
  if (combination_.HasKey())
    ApplyCombinationRow(row);
  else if (object_ != nullptr)
    object_->ApplyPropertyEdit(row);
}

void CPropertyList::EditAppearance(PropertyGridProperty* property, size_t index) {
  if (index >= cache_.rows.size()) return;
  // A reference into the cache: the new value is stored there and compared with the old one, so an
  // edit that changes nothing is not applied.
  CPropertyRow& row = cache_.rows[index];
  const RowKindInfo* info = RowKind(row.kind);
  if (info == nullptr) return;
  switch (info->rowClass) {
    case RowClass::Integer:
    case RowClass::LineStyle:
    case RowClass::Arrow6:
    case RowClass::Arrow2:
    case RowClass::Arrow3: {
      const int clamped = ClampToRow(property->GetValue().toInt(), row);
      // With a range of 1 to 10, typing 15 puts 10 back into the row. It is applied only if the
      // row did not hold 10 before.
      if (SetBack(property, clamped)) viewport()->update();
      if (clamped != row.value) {
        row.value = clamped;
        ApplyRow(row);
      }
      break;
    }
    case RowClass::Colour: {
      const COLORREF colour = ToColorRef(property->GetValue().value<QColor>());
      if (colour != COLORREF(row.value)) {
        row.value = int32_t(colour);
        ApplyRow(row);
      }
      break;
    }
    case RowClass::Combo: {
      auto* combo = dynamic_cast<CMFCPropertyGridPropertyCombo*>(property);
      const int chosen = combo != nullptr ? combo->FindPropertyOptionIndex() : -1;
      // When the text matches no option, kind 28 stores 255, while other kinds clamp -1 to the low
      // end of their range.
      const int value = row.kind == 28 ? (chosen < 0 ? 255 : uint8_t(chosen)) : ClampToRow(chosen, row);
      if (value != row.value) {
        row.value = value;
        ApplyRow(row);
      }
      break;
    }
    case RowClass::Boolean: {
      const bool on = property->GetValue().toBool();
      if (on != (row.value != 0)) {
        row.value = on ? 1 : 0;
        ApplyRow(row);
      }
      break;
    }
    case RowClass::Label: {
      auto* label = dynamic_cast<CMFCPropertyGridPropertyLabel*>(property);
      if (label == nullptr) break;
      std::vector<std::string> keys;
      if (combination_.HasKey()) {
        // A missing name item gives -1 and therefore counts as checked. The name key goes first
        // and the others follow in item order; the comparison below depends on that order.
        if (label->GetItemCheck(kNameKey) != 0) keys.push_back(kNameKey);
        for (const LabelItem& item : label->Items())
          if (item.checked && !item.key.empty() && item.key != kNameKey) keys.push_back(item.key);
        if (keys != row.keys) {
          row.keys = keys;
          ApplyCombinationRow(row);
        }
        break;
      }
      // The reverse of FillLabel: keyless items are matched to the bits in turn. With bits 0, 1
      // and 2 and the first and third items checked, the mask becomes 5.
      const std::vector<int> bits = host_->GetLabelItemsForKind(row.second);
      int64_t mix = 0;
      size_t bitItem = 0;
      for (const LabelItem& item : label->Items()) {
        if (!item.key.empty()) {
          if (item.checked) keys.push_back(item.key);
        } else if (bitItem < bits.size()) {
          const int bit = bits[bitItem++];
          // The one is widened before the shift, so bits above 31 are kept.
          if (item.checked && bit >= 0 && bit < 64) mix |= int64_t(1) << bit;
        }
      }
      if (mix != row.third || keys != row.keys) {
        row.third = mix;
        row.keys = keys;
        if (object_ != nullptr) object_->ApplyPropertyEdit(row);
      }
      break;
    }
    case RowClass::Font: {
      auto* font = dynamic_cast<PropertyGridFontProperty*>(property);
      if (font == nullptr || font->GetLogFont() == row.font) break;
      row.font = font->GetLogFont();
      if (object_ != nullptr) object_->ApplyPropertyEdit(row);
      break;
    }
    // Nothing to store here: these rows are edited through the event their button posts.
    case RowClass::EditText:
    case RowClass::EditName:
      break;
  }
}

void CPropertyList::EditCoordinate(PropertyGridProperty* property, size_t index) {
  auto* p = dynamic_cast<CMFCPropertyGridProperty2*>(property);
  if (p == nullptr || object_ == nullptr || index >= cache_.coordinateRows.size()) return;
  CoordinateEntry& entry = cache_.coordinateRows[index];
  const QRect bounds = host_->ImageRect(object_);
  const char tag = char(p->tag);
  auto clampCoordinate = [&](int v) {
    // QRect's right and bottom are the last pixels inside, so an image 512 wide starting at 0
    // allows 0 to 511.
    return tag == 'X' ? std::clamp(v, bounds.left(), bounds.right()) : std::clamp(v, bounds.top(), bounds.bottom());
  };
  bool repaint = false;
  if (entry.kind == 0 && (tag == 'X' || tag == 'Y')) {
    const int v = clampCoordinate(p->GetValue().toInt());
    repaint = SetBack(p, v);
    // Refers to the cached entry, so the entry passed to ApplyPointEdit already holds the new
    // coordinate.
    int& stored = tag == 'X' ? entry.point.rx() : entry.point.ry();
    if (v != stored) {
      stored = v;
      object_->ApplyPointEdit(int(index), entry);
      repaint = true;
    }
  } else if (entry.kind == 1 && !entry.points.empty()) {
    const int count = int(entry.points.size());
    // Changing the number picks which point is shown and leaves the object alone.
    if (tag == 'N') {
      const int number = std::clamp(p->GetValue().toInt(), 1, count);
      repaint = SetBack(p, number);
      const QPoint& shown = entry.points[size_t(number - 1)];
      // SetBack stands before the "or", so X and Y are both updated even when a repaint is already
      // due.
      if (PropertyGridProperty* x = CoordinateSibling(p->GetData(), 'X')) repaint = SetBack(x, shown.x()) || repaint;
      if (PropertyGridProperty* y = CoordinateSibling(p->GetData(), 'Y')) repaint = SetBack(y, shown.y()) || repaint;
    } else if (tag == 'X' || tag == 'Y') {
      PropertyGridProperty* n = CoordinateSibling(p->GetData(), 'N');
      const int number = n != nullptr ? n->GetValue().toInt() : 0;
      // A missing number row counts as 0, which fails this test, so the edit is ignored instead of
      // reaching a wrong point.
      if (number >= 1 && number <= count) {
        const int v = clampCoordinate(p->GetValue().toInt());
        repaint = SetBack(p, v);
        QPoint& point = entry.points[size_t(number - 1)];
        int& stored = tag == 'X' ? point.rx() : point.ry();
        if (v != stored) {
          stored = v;
          object_->ApplyPointEdit(int(index), entry);
          repaint = true;
        }
      }
    }
  }
  if (repaint) viewport()->update();
}

void CPropertyList::EditResult(PropertyGridProperty* property, size_t index) {
  auto* segment = dynamic_cast<CMFCPropertyGridPropertySegment*>(property);
  if (segment == nullptr || index >= cache_.valueRows.size()) return;
  const ResultRow& row = cache_.valueRows[index];
  const int chosen = segment->FindPropertyOptionIndex();
  const int first = segment->FirstExportOption();
  // With 3 values the exports start at 3, so picking entry 4 passes 1 as the export choice.
  // Picking a plain value exports nothing.
  if (first >= 0 && chosen >= first && row.object != nullptr)
    host_->ExportObjectValues(row.object, row.kind == kSegmentLengths, chosen - first);
  // The list works like a menu: after any choice the row returns to its first entry.
  segment->SetValue(QVariant(0));
  viewport()->update();
}

void CPropertyList::OnPropertyChanged(PropertyGridProperty* property) {
  PropertyGridCtrl::OnPropertyChanged(property);
  // Rows of a related pair, or of no subject, have nothing to write to.
  if (object_ == nullptr && !combination_.HasKey()) return;
  const quint64 data = property->GetData();
  switch (data & kDataKindMask) {
    case kAppearanceData:
      EditAppearance(property, size_t(Index(data)));
      break;
    case kCoordinateData:
      EditCoordinate(property, size_t(Index(data)));
      break;
    case kResultData:
      EditResult(property, size_t(Index(data)));
      break;
    default:
      break;
  }
}

void CPropertyList::EditName() {
  if (object_ != nullptr) {
    QString name = object_->GetName();
    const QString before = name;
    // The dialog works on a copy, so a cancelled or unchanged name leaves the object alone.
    if (host_->RunLayerNameDlg(name) && name != before) {
      object_->SetName(name);
      object_->Invalidate();
      object_->NotifyStyleChanged(kEventStyleChanged);
    }
    return;
  }
  if (!combination_.HasKey()) return;
  QString name = combination_.name;
  if (!host_->RunLayerNameDlg(name) || name == combination_.name) return;
  // The shown copy is renamed as well, because the refresh below builds its rows from it.
  combination_.name = name;
  host_->RenameCombination(combination_, name);
  // The name is already stored at this point; just the refresh and the event are skipped.
  if (host_->MeasurementsLoading() || host_->NoMeasurementModules()) return;
  if (isVisible()) RefreshAttributes();
  host_->MeasurementEventHook(kEventStyleChanged);
}

bool CPropertyList::event(QEvent* event) {
  if (event->type() == Globals().MsgPropertyEditDlg) {
    // The event counts as handled even without an object.
    if (object_ != nullptr) object_->EditInDialog();
    return true;
  }
  if (event->type() == Globals().MsgPropertyEditName) {
    EditName();
    return true;
  }
  return PropertyGridCtrl::event(event);
}

// ---- Pane ----

CPropertyPane::CPropertyPane(PropertyListHost* host, QWidget* parent)
    : QDockWidget(xlate_qstring("ids_measurement"), parent), list_(new CPropertyList(host, this)) {
  // Qt's saved window state identifies a dock by its object name, so a new name would not match a
  // layout stored under the old one.
  setObjectName(QStringLiteral("535"));
  setWidget(list_);
}

void CPropertyPane::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  // The subject is forgotten along with the rows. Otherwise ShowSelection could find the same
  // object still set, keep its rows and leave the emptied groups blank.
  list_->ClearAllGroups();
  list_->ForgetObject();
  list_->Clear();
  list_->ShowSelection();
}

void CPropertyPane::hideEvent(QHideEvent* event) {
  QDockWidget::hideEvent(event);
  // A hidden pane holds no rows; showEvent builds them again from the selection at that time.
  list_->ClearAllGroups();
  list_->ForgetCache();
}
