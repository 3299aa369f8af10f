/*
 * Implements property grid rows that pick their value from a list, draw it as a line sample, or
 * hand the edit to a pop-up or dialog. SetValue of the shared base row checks the type and
 * restarts an edit in progress; the combo row adds index-to-text conversion on top, and the
 * segment and label rows build on that. The label row keeps its check state in items_, and its
 * value text is derived from there. The edit-dialog row posts an event to the grid, while the
 * colour row stays tied to its pop-up as a listener until one of the two goes away.
 */
#include "property_grid_types.h"

#include <QCoreApplication>
#include <QPainter>
#include <array>
#include <cmath>

#include "color_bar_ex.h"
#include "color_popup_menu_ex.h"
#include "control_metrics.h"
#include "line_samples.h"
#include "owner_draw_combo_box.h"
#include "xlate_qt.h"

namespace {

// Factors from radians to the angle units: radian, degree, half-turn.
constexpr std::array<double, 3> kAngleFactors = {1.0, 57.29577951308232, 0.3183098861837907};
// Caps the value entries, not the whole list: "..." and the export entries come on top.
constexpr int kMaxListedSegments = 10;
// The order matters: an entry's distance from firstExport_ is the number handed on as the export
// choice.
constexpr std::array<const char*, 3> kSegmentExportKeys = {"ids_expseglen0", "ids_expseglen1", "ids_expseglen2"};
// Option counts of the line-end modes.
constexpr std::array<int, 3> kArrowOptionCounts = {6, 2, 3};

// Makes the texts "0" to count - 1, so an option's index and its number are the same.
void AddNumberOptions(PropertyGridProperty& property, int count) {
  for (int i = 0; i < count; ++i) property.AddOption(QString::number(i));
}

// Falls back to black while the row is not in a grid; GridBackground does the same with white.
COLORREF GridInk(const PropertyGridProperty& p) {
  return ToColorRef(p.GetGrid() != nullptr ? p.GetGrid()->TextColor() : QColor(Qt::black));
}

COLORREF GridBackground(const PropertyGridProperty& p) {
  return ToColorRef(p.GetGrid() != nullptr ? p.GetGrid()->BackgroundColor() : QColor(Qt::white));
}

template <class Combo>
Combo* WithDropDownHeight(Combo* combo) {
  SetDropDownHeight(combo, GetOwnerDrawItemHeight(combo));
  return combo;
}

}  // namespace

// ---- CMFCPropertyGridProperty2 ----

void CMFCPropertyGridProperty2::SetValue(const QVariant& value) {
  // A value of another type is dropped without notice. A row that holds no valid value yet takes
  // any type.
  if (GetValue().isValid() && value.typeId() != ValueType()) return;
  PropertyGridCtrl* grid = GetGrid();
  if (grid == nullptr || !IsInPlaceEditing()) {
    PropertyGridProperty::SetValue(value);
    return;
  }
  // The editor is closed before the value changes and opened again afterwards, so it starts from
  // the new value instead of holding the old one.
  grid->EndEditItem(false);
  PropertyGridProperty::SetValue(value);
  grid->EditItem(this);
}

// ---- CMFCPropertyGridPropertyCombo ----

CMFCPropertyGridPropertyCombo::CMFCPropertyGridPropertyCombo(const QString& name, quint64 data)
    : CMFCPropertyGridProperty2(name, QVariant(QString()), data) {}

void CMFCPropertyGridPropertyCombo::SetValue(const QVariant& value) {
  // With options "A" and "B", 1 stores "B". An index outside the list, such as 5, falls through to
  // the base, which refuses an integer because this row holds text.
  if (value.typeId() == QMetaType::Int && value.toInt() >= 0 && value.toInt() < GetOptionCount()) {
    CMFCPropertyGridProperty2::SetValue(QVariant(GetOption(value.toInt())));
    return;
  }
  CMFCPropertyGridProperty2::SetValue(value);
}

int CMFCPropertyGridPropertyCombo::FindPropertyOptionIndex() const {
  const QString text = GetValue().toString();
  // The first match wins, so of several options with equal text the lowest index is returned.
  for (int i = 0; i < GetOptionCount(); ++i)
    if (GetOption(i) == text) return i;
  return -1;
}

QComboBox* CMFCPropertyGridPropertyCombo::CreateCombo(QWidget* parent) {
  return WithDropDownHeight(new QComboBox(parent));
}

// ---- CMFCPropertyGridPropertySegment ----

void CMFCPropertyGridPropertySegment::Fill(int kind, const ISegmentValues* object, int decimals, int angleUnit) {
  RemoveAllOptions();
  // Reset before the early return, so a refused call leaves an empty list without export entries.
  firstExport_ = -1;
  if (object == nullptr || (kind != kResultSegmentLengths && kind != kResultSegmentAngles)) return;
  const bool angles = kind == kResultSegmentAngles;
  const int count = angles ? object->GetAngleCount() : object->GetSegmentCount();
  const int places = std::clamp(decimals, 0, 6);
  // Angles arrive in radians and are scaled here: 1.5708 with unit 1 and two decimals is listed as
  // "90.00". Lengths keep the factor 1. The clamp keeps the table index within 0 to 2.
  const double factor = angles ? kAngleFactors[size_t(std::clamp(angleUnit, 0, 2))] : 1.0;
  for (int i = 0; i < std::min(count, kMaxListedSegments); ++i) {
    double v = 0;
    // A value the object cannot give still takes an entry with empty text, so later values keep
    // their index.
    const bool known = angles ? object->GetSegmentAngle(i, v) : object->GetSegmentLength(i, v);
    // Equal texts still get their own entry, so the export entries stay where expected.
    AddOption(known ? QString::asprintf("%.*f", places, v * factor) : QString(), false);
  }
  // With 12 values the list holds ten texts at 0 to 9, "..." at 10 and the exports at 11 to 13, so
  // firstExport_ becomes 11. With 3 values it becomes 3.
  if (count > kMaxListedSegments) AddOption(QStringLiteral("..."), false);
  firstExport_ = GetOptionCount();
  for (const char* key : kSegmentExportKeys) AddOption(xlate_qstring(key), false);
  AllowEdit(false);
  // Must come after the options are added, since index 0 is turned into the text of the first
  // option.
  SetValue(QVariant(0));
}

// ---- CMFCPropertyGridPropertyLabel ----

bool CMFCPropertyGridPropertyLabel::AddItem(const QString& text, bool checked, const std::string& key) {
  if (!AddOption(text)) return false;
  // Recorded only once the option was accepted, so optionIndex names the row this item has in the
  // drop-down list.
  items_.push_back(LabelItem{GetOptionCount() - 1, key, checked});
  return true;
}

void CMFCPropertyGridPropertyLabel::SetItemCheck(const std::string& key, bool checked) {
  // Changes the first item with the key and leaves the value text alone. Items added without a key
  // share the empty one, so they are reached by position through SetItemCheckAt.
  for (LabelItem& item : items_)
    if (item.key == key) {
      item.checked = checked;
      return;
    }
}

int CMFCPropertyGridPropertyLabel::GetItemCheck(const std::string& key) const {
  for (const LabelItem& item : items_)
    if (item.key == key) return item.checked ? 1 : 0;
  return -1;
}

bool CMFCPropertyGridPropertyLabel::HasItem(const std::string& key) const { return GetItemCheck(key) >= 0; }

QString CMFCPropertyGridPropertyLabel::FormatProperty() const {
  QStringList texts;
  for (const LabelItem& item : items_)
    if (item.checked) texts << GetOption(item.optionIndex);
  return texts.isEmpty() ? xlate_qstring("ids_none") : texts.join(QStringLiteral("; "));
}

QComboBox* CMFCPropertyGridPropertyLabel::CreateCombo(QWidget* parent) {
  auto* combo = WithDropDownHeight(new CCheckComboBox(parent));
  // The combo is the connection's context, so the connection ends with it; the captured row has to
  // outlive the combo.
  QObject::connect(combo, &CCheckComboBox::selectionChanged, combo, [this](int) { OnSelectCombo(); });
  return combo;
}

bool CMFCPropertyGridPropertyLabel::OnEdit() {
  // The base call has to come first, because the checks are copied into the in-place combo.
  // Unchecked items are not written, which relies on a new list starting with no checks.
  if (!CMFCPropertyGridPropertyCombo::OnEdit()) return false;
  if (auto* list = qobject_cast<CCheckComboBox*>(InPlaceCombo())) {
    for (const LabelItem& item : items_)
      if (item.checked) list->SetCheck(item.optionIndex, true);
    list->SetDisplayText(FormatProperty());
  }
  return true;
}

bool CMFCPropertyGridPropertyLabel::OnUpdateValue() {
  auto* list = qobject_cast<CCheckComboBox*>(InPlaceCombo());
  if (list == nullptr) return false;
  for (LabelItem& item : items_) item.checked = false;
  // The list's checks replace all stored ones. Rows are matched through optionIndex, not by
  // position in items_.
  for (int row = 0; row < list->count(); ++row)
    if (list->GetCheck(row))
      for (LabelItem& item : items_)
        if (item.optionIndex == row) item.checked = true;
  const QString text = FormatProperty();
  // Goes past the override in the base row, which would close and reopen the list at each click.
  PropertyGridProperty::SetValue(QVariant(text));
  // The list still shows the text from before the click. If "Name" was shown and "Area" is now
  // checked too, "Name; Area" differs and the change is reported; once the display text is
  // updated, a further call with the same checks reports nothing.
  if (list->DisplayText() != text) NotifyChanged();
  return true;
}

void CMFCPropertyGridPropertyLabel::OnSelectCombo() {
  if (!OnUpdateValue()) return;
  // Updates the display text after OnUpdateValue, which compares against the old one. The combo is
  // looked up again because the change notification runs in between.
  if (auto* list = qobject_cast<CCheckComboBox*>(InPlaceCombo())) list->SetDisplayText(FormatProperty());
  if (GetGrid() != nullptr) GetGrid()->viewport()->update(GetRect());
}

// ---- Line style and line arrow ----

CMFCPropertyGridPropertyLineStyle::CMFCPropertyGridPropertyLineStyle(const QString& name, int style, quint64 data)
    : CMFCPropertyGridProperty2(name, QVariant(style), data) {
  AddNumberOptions(*this, 5);
  AllowEdit(false);
}

void CMFCPropertyGridPropertyLineStyle::OnDrawValue(QPainter& painter, const QRect& rect) const {
  DrawLineStyleSample(painter, rect, GridInk(*this), GridBackground(*this), GetValue().toInt());
}

QComboBox* CMFCPropertyGridPropertyLineStyle::CreateCombo(QWidget* parent) {
  return WithDropDownHeight(new CComboBoxLineStyle(GetGrid(), parent));
}

CMFCPropertyGridPropertyLineArrow::CMFCPropertyGridPropertyLineArrow(int mode, const QString& name, int arrow,
                                                                     quint64 data)
    : CMFCPropertyGridProperty2(name, QVariant(arrow), data), mode_(std::clamp(mode, 0, 2)) {
  AddNumberOptions(*this, kArrowOptionCounts[size_t(mode_)]);
  AllowEdit(false);
}

// Mode 1 has no "none" entry, so its values 0 and 1 stand for the end types 1 and 2.
int CMFCPropertyGridPropertyLineArrow::EndType() const { return GetValue().toInt() + (mode_ == 1 ? 1 : 0); }

void CMFCPropertyGridPropertyLineArrow::OnDrawValue(QPainter& painter, const QRect& rect) const {
  DrawLineArrowSample(painter, rect, GridInk(*this), GridBackground(*this), EndType());
}

QComboBox* CMFCPropertyGridPropertyLineArrow::CreateCombo(QWidget* parent) {
  return WithDropDownHeight(new CComboBoxLineArrow(GetGrid(), mode_, parent));
}

// ---- Edit-dialog row ----

void CMFCPropertyGridPropertyEditDlg::OnClickButton(const QPoint&) {
  if (GetGrid() == nullptr || message_ == QEvent::None) return;
  // Posted rather than sent, so the click is finished before the grid handles the event. Qt's
  // event queue owns the event from here on.
  QCoreApplication::postEvent(GetGrid(), new PropertyGridEvent(message_, this));
}

// ---- Colour row with the program's pop-up ----

CMFCPropertyGridColorProperty2::~CMFCPropertyGridColorProperty2() {
  if (popup_ != nullptr) {
    // Detached before the delete, so the pop-up cannot call back into a row that is being
    // destroyed.
    popup_->GetMenuBar()->SetListener(nullptr);
    delete popup_.data();
  }
}

void CMFCPropertyGridColorProperty2::OnClickButton(const QPoint&) {
  PropertyGridCtrl* grid = GetGrid();
  // A click while the pop-up is open does nothing. The button stays pressed until
  // OnColorBarDestroyed releases it.
  if (grid == nullptr || popup_ != nullptr) return;
  if (InPlaceButton() != nullptr) InPlaceButton()->setDown(true);
  popup_ = new CMFCColorPopupMenuEx(nullptr, Colors(), GetColor(), AutomaticLabel(), OtherLabel(), QString(), {},
                                    Columns(), AutomaticColor(), grid);
  popup_->GetMenuBar()->SetListener(this);
  // At the value column's left edge, just below the row.
  const QRect row = GetRect();
  // With the name column starting at 0 and 120 wide, and the row's bottom at 59, the pop-up opens
  // at (121, 60) in the viewport, mapped to the screen below.
  const QPoint at(grid->columnViewportPosition(0) + grid->NameColumnWidth() + 1, row.bottom() + 1);
  popup_->Popup(grid->viewport()->mapToGlobal(at));
  popup_->GetMenuBar()->setFocus();
}

void CMFCPropertyGridColorProperty2::OnColorChosen(COLORREF colour) { TakeChosenColor(colour); }

void CMFCPropertyGridColorProperty2::OnColorBarDestroyed() {
  // Lets the next click open a new pop-up.
  popup_ = nullptr;
  if (InPlaceButton() != nullptr) InPlaceButton()->setDown(false);
}
