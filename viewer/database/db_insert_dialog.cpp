/*
 * Shows a property grid with one row per user column, checks the entries on OK and returns them as
 * field values. MakeRow picks the row type from the column's kind and DbInsertInitialValue its
 * first value, so both must agree on the type held in the variant. On OK, accept runs Validate,
 * which takes the rows in order through TakeValue; only a complete result reaches StoreLastInput
 * and closes the dialog. Rows, user_columns_ and result_ share one numbering that starts after the
 * three fixed columns.
 */
#include "db_insert_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "db_records.h"
#include "db_setup_range.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace {

// The first user column has index 3, so a date column there gets control id 1000.
constexpr int kDateControlBase = 997;  // + the column's index in the column list

bool IsIntegerKind(int16_t kind) {
  return kind == kDbKindSmallInt || kind == kDbKindInt32 || kind == kDbKindInt64;
}
bool IsFloatingKind(int16_t kind) { return kind == kDbKindFloat || kind == kDbKindFixed; }
bool IsDateKind(int16_t kind) { return kind == kDbKindDateTime || kind == kDbKindDate; }
// The kinds that may carry a default and a value list.
bool IsValueKind(int16_t kind) { return IsIntegerKind(kind) || IsFloatingKind(kind) || kind == kDbKindText; }

// Without a profile, or without an entry for the column, this gives empty text.
QString LastInput(const ProfileStore* profile, const QString& column) {
  if (!profile) return {};
  return QString::fromStdString(profile->GetProfileString(kDbLastInputSection, column.toStdString(), ""));
}

QString RowName(const DbColumn& column) {
  return column.display_name.isEmpty() ? column.name : column.display_name;
}

// A text row; with a value list its values are offered, and typing is allowed only
// when the list is not the only choice.
class ValueProperty final : public PropertyGridProperty {
 public:
  ValueProperty(const QString& name, const QString& value, const QStringList& options, bool typing)
      : PropertyGridProperty(name, QVariant(value)) {
    for (const QString& option : options) AddOption(option);
    AllowEdit(typing);
  }
  QComboBox* CreateCombo(QWidget* parent) override {
    auto* combo = new QComboBox(parent);
    combo->setEditable(IsAllowEdit());
    return combo;
  }
  bool OnEdit() override {
    const bool editing = PropertyGridProperty::OnEdit();
    // A typed value that is not among the options stays in the edit field.
    if (QComboBox* combo = InPlaceCombo(); combo && combo->isEditable()) combo->setEditText(FormatProperty());
    return editing;
  }
};

// A file row: the path typed or chosen through "...", initially empty.
class FileProperty final : public PropertyGridProperty {
 public:
  FileProperty(const QString& name, DbChooseFile choose)
      : PropertyGridProperty(name, QVariant(QString())), choose_(std::move(choose)) {}
  bool HasButton() const override { return true; }
  void OnClickButton(const QPoint&) override {
    QWidget* owner = GetGrid() ? GetGrid()->window() : nullptr;
    const QString path = choose_ ? choose_(owner) : QFileDialog::getOpenFileName(owner);
    if (path.isEmpty()) return;
    // While the row is being edited, the path goes into the line edit and EndEditItem takes it
    // over like typed text. Otherwise the value is set directly, and NotifyChanged has to report
    // the change.
    if (auto* line = qobject_cast<QLineEdit*>(InPlaceEdit())) {
      line->setText(path);
      GetGrid()->EndEditItem(true);
    } else {
      SetValue(QVariant(path));
      NotifyChanged();
    }
  }

 private:
  DbChooseFile choose_;
};

// std::get throws when the variant holds another type, so `initial` has to come from
// DbInsertInitialValue for the same column: a QDateTime for date kinds, a bool for bool, text for
// the rest.
PropertyGridProperty* MakeRow(const DbColumn& column, size_t column_index, const decltype(DbFieldValue::value)& initial,
                              int date_format, const DbChooseFile& choose) {
  const QString name = RowName(column);
  if (IsDateKind(column.kind))
    return new CPropertyGridDateTimeProperty(name, std::get<QDateTime>(initial), column.kind,
                                             kDateControlBase + int(column_index), date_format);
  if (column.kind == kDbKindFile) return new FileProperty(name, choose);
  if (column.kind == kDbKindBool) return new PropertyGridProperty(name, QVariant(std::get<bool>(initial)));
  const QStringList options = IsValueKind(column.kind) ? SplitValueList(column.value_list) : QStringList();
  return new ValueProperty(name, std::get<QString>(initial), options, !column.exclusive);
}

}  // namespace

decltype(DbFieldValue::value) DbInsertInitialValue(const DbColumn& column, const ProfileStore* profile,
                                                   const QDateTime& now) {
  if (IsDateKind(column.kind)) return now;
  if (column.kind == kDbKindFile) return QString();
  const QString proposed =
      column.default_value == kDbLastInputDefault ? LastInput(profile, column.name) : column.default_value;
  // Just the exact text "0" gives false; empty text, as from a column with no remembered input,
  // gives true.
  if (column.kind == kDbKindBool) return proposed != QLatin1String("0");
  // With the values a and b and the proposed text zzz, the row starts at a. An empty list has no
  // first value to take, so the proposed text stays.
  if (IsValueKind(column.kind) && column.exclusive) {
    const QStringList values = SplitValueList(column.value_list);
    if (!values.isEmpty() && !values.contains(proposed)) return values.front();
  }
  return proposed;
}

QString DbDateEditFormat(int date_format, bool timestamp) {
  // The order has to match what FormatOleDate writes for the same index, or a date would change
  // its look when its row is opened for editing.
  static constexpr const char* kFormats[] = {"yyyy-MM-dd", "yyyy/MM/dd", "yy-MM-dd", "yy/MM/dd", "MM/dd/yyyy",
                                             "MM/dd/yy",   "yyyy.MM.dd", "yy.MM.dd", "yy.MM.dd"};
  // The clamp keeps a stray index inside the table: -1 gives yyyy-MM-dd and 20 gives the last
  // entry, yy.MM.dd.
  const QString date = QLatin1String(kFormats[std::clamp(date_format, 0, int(std::size(kFormats)) - 1)]);
  return timestamp ? date + QLatin1String(" HH:mm:ss") : date;
}

// ---- CPropertyGridDateTimeProperty ----

CPropertyGridDateTimeProperty::CPropertyGridDateTimeProperty(const QString& name, const QDateTime& value,
                                                             int16_t kind, int control_id, int date_format)
    : PropertyGridProperty(name, QVariant(value)), kind_(kind), control_id_(control_id), date_format_(date_format) {}

// The cast gives null both when no editor is open and when the open widget is of another class.
CDateTimePropertyCtrl* CPropertyGridDateTimeProperty::Editor() const {
  return qobject_cast<CDateTimePropertyCtrl*>(InPlaceEdit());
}

QString CPropertyGridDateTimeProperty::FormatProperty() const {
  const QDateTime value = GetValue().toDateTime();
  if (!value.isValid()) return {};
  // A date column still holds a full QDateTime; the time is left out of the text only, not of the
  // value.
  return kind_ == kDbKindDateTime ? FormatOleDateTime(value, date_format_) : FormatOleDate(value.date(), date_format_);
}

QWidget* CPropertyGridDateTimeProperty::CreateInPlaceEdit(QWidget* parent) {
  auto* editor = new CDateTimePropertyCtrl(*this, parent);
  editor->setDisplayFormat(DbDateEditFormat(date_format_, kind_ == kDbKindDateTime));
  return editor;
}

bool CPropertyGridDateTimeProperty::OnUpdateValue() {
  // Only a valid date in the editor replaces the value.
  CDateTimePropertyCtrl* editor = Editor();
  // Returning before the base call leaves the row's stored value as it was.
  if (!editor || !editor->dateTime().isValid()) return true;
  return PropertyGridProperty::OnUpdateValue();
}

CDateTimePropertyCtrl::CDateTimePropertyCtrl(const CPropertyGridDateTimeProperty& property, QWidget* parent)
    : QDateTimeEdit(parent) {
  setObjectName(QString::number(property.ControlId()));
  setCalendarPopup(true);
  if (property.GetGrid()) setFont(property.GetGrid()->font());
  const QDateTime value = property.GetValue().toDateTime();
  // An invalid value opens the editor at the current time; the property itself is not changed by
  // that.
  setDateTime(value.isValid() ? value : QDateTime::currentDateTime());
}

// ---- CDbPropertyGridCtrl ----

CDbPropertyGridCtrl::CDbPropertyGridCtrl(QWidget* parent) : PropertyGridCtrl(parent) {
  setObjectName(QStringLiteral("1548"));
}

void CDbPropertyGridCtrl::resizeEvent(QResizeEvent* event) {
  PropertyGridCtrl::resizeEvent(event);
  // Runs after the base class has handled the resize, so the viewport has its new width; 326
  // pixels give a name column of 97. The open editor is placed last, because the edge of the value
  // cell has just moved.
  setColumnWidth(0, viewport()->width() * 30 / 100);
  LayoutInPlaceControls();
}

// ---- CDbInserDlg ----

CDbInserDlg::CDbInserDlg(const std::vector<DbColumn>& columns, DbInsertDialogPlace place, QWidget* parent)
    : CResizableDialog(parent), place_(std::move(place)) {
  setObjectName(QStringLiteral("1704"));
  setWindowTitle(QStringLiteral("Insert into database"));
  resize(ScaleX(340), ScaleY(320));
  grid_ = new CDbPropertyGridCtrl(this);
  grid_->setGeometry(ScaleX(7), ScaleY(7), ScaleX(326), ScaleY(272));
  AnchorControl(grid_, {0, 0}, QPoint(100, 100));
  const struct {
    int id;
    const char* text;
    int x;
  } kButtons[] = {{1, "OK", 94}, {2, "Cancel", 174}};
  // The id decides the default button, the slot and the `ok_` pointer as well as the object name,
  // so the OK entry has to keep id 1.
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::number(b.id));
    button->setDefault(b.id == 1);
    button->setGeometry(ScaleX(b.x), ScaleY(287), ScaleX(72), ScaleY(23));
    AnchorControl(button, QPoint(50, 100));
    connect(button, &QPushButton::clicked, this, b.id == 1 ? &CDbInserDlg::accept : &CDbInserDlg::reject);
    if (b.id == 1) ok_ = button;
  }
  grid_->SetBooleanLabels(xlate_qstring("ids_true"), xlate_qstring("ids_false"));
  xlate_dialog(this, "IDD_DBINSERT");
  FixInitialLayout();

  const int date_format = place_.date_format ? place_.date_format() : 0;
  // One reading of the clock serves all rows, so the date columns of a record propose the same
  // time.
  QDateTime now = QDateTime::currentDateTime();
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));  // the editors show seconds
  // The three fixed columns get no row. With no column after them the grid stays empty, and OK
  // returns an empty result.
  for (size_t i = 3; i < columns.size(); ++i) {
    const DbColumn& column = columns[i];
    user_columns_.push_back(column);
    // MakeRow gets the index in the full list, which the control id is built from, while the row's
    // data is the user column index: the first user column passes 3 and stores 0.
    PropertyGridProperty* row =
        MakeRow(column, i, DbInsertInitialValue(column, place_.profile, now), date_format, place_.choose_file);
    row->SetData(i - 3);
    grid_->AddProperty(row);
  }
}

PropertyGridProperty* CDbInserDlg::Row(size_t index) const { return grid_->GetProperty(int(index)); }

// Reads one row and brings its entry into the form the insert takes: numbers stay text but are
// trimmed, and empty ones become 0.0 or 0. After a false return `value` may be partly filled, so
// the caller must drop it.
bool CDbInserDlg::TakeValue(size_t index, DbFieldValue& value) {
  PropertyGridProperty* row = Row(index);
  const int16_t kind = user_columns_[index].kind;
  const QVariant entry = row->GetValue();
  const auto refuse = [&](const char* id) {
    grid_->setCurrentItem(row->Item());
    ShowMessageBox(this, xlate_qstring(id), MessageIcon::Warning);
    return false;
  };
  if (IsFloatingKind(kind)) {
    const QString text = entry.toString().trimmed();
    bool ok = text.isEmpty();
    if (!ok) ok = std::isfinite(text.toDouble(&ok)) && ok;
    if (!ok) return refuse("ids_inputv");
    value.value = text.isEmpty() ? QStringLiteral("0.0") : text;
  } else if (IsIntegerKind(kind)) {
    const QString text = entry.toString().trimmed();
    if (!text.isEmpty()) {
      bool ok = false;
      // Text beyond 64 bits already fails here, such as 9223372036854775808. 70000 passes, and
      // CheckIntegerRange then refuses it for a small integer.
      const qlonglong n = text.toLongLong(&ok, 10);
      if (!ok) return refuse("ids_integerinvalid");
      // The row is selected before the check because CheckIntegerRange shows its own message, so
      // the user sees which entry it refers to.
      grid_->setCurrentItem(row->Item());
      if (!CheckIntegerRange(kind, n, this)) return false;
    }
    value.value = text.isEmpty() ? QStringLiteral("0") : text;
  } else if (kind == kDbKindFile) {
    const QString path = entry.toString();
    // A path of blanks counts as no file, but a real path is kept untrimmed, as a file name may
    // begin or end with a space.
    value.value = path.trimmed().isEmpty() ? QString() : path;
    if (path.trimmed().isEmpty()) return true;  // an empty record
    grid_->setCurrentItem(row->Item());
    const DbNotices notices{[this](const QString& message) { ShowMessageBox(this, message, MessageIcon::Warning); },
                            {}};
    if (!ReadFileToBuffer(value.file, path, notices)) return false;
    value.file.file_name = QFileInfo(path).fileName();
  } else if (IsDateKind(kind)) {
    value.value = entry.toDateTime();
  } else if (kind == kDbKindBool) {
    value.value = entry.toBool();
  } else {
    value.value = entry.toString();
  }
  return true;
}

bool CDbInserDlg::Validate() {
  // Takes over the cell still being edited; without this the loop would read that row's former
  // value.
  grid_->EndEditItem(true);
  result_.clear();
  for (size_t i = 0; i < user_columns_.size(); ++i) {
    DbFieldValue value;
    // The first refusal ends the pass, so later rows are not checked until the next OK. The result
    // is emptied rather than left with the rows taken so far.
    if (!TakeValue(i, value)) {
      result_.clear();
      return false;
    }
    result_.push_back(std::move(value));
  }
  return true;
}

// Keeps the text as TakeValue returned it, so a number left empty is proposed as 0 next time.
// Booleans are written as 1 or 0, the form DbInsertInitialValue reads back.
void CDbInserDlg::StoreLastInput() const {
  if (!place_.profile) return;
  for (size_t i = 0; i < result_.size() && i < user_columns_.size(); ++i) {
    const DbColumn& column = user_columns_[i];
    if (column.default_value != kDbLastInputDefault) continue;
    QString kept;
    if (const auto* text = std::get_if<QString>(&result_[i].value))
      kept = *text;
    else if (const auto* on = std::get_if<bool>(&result_[i].value))
      kept = *on ? QStringLiteral("1") : QStringLiteral("0");
    else
      continue;  // dates always start at the current time
    place_.profile->WriteProfileString(kDbLastInputSection, column.name.toStdString(), kept.toStdString());
  }
}

void CDbInserDlg::accept() {
  if (!Validate()) return;
  // Comes after the full check, so a refused OK leaves the profile as it was, even for the rows
  // that passed.
  StoreLastInput();
  CResizableDialog::accept();
}

DbAskInsertValues MakeDbInsertDialogStep(DbInsertDialogPlace place, std::function<QWidget*()> owner) {
  // The callable holds its own copies of `place` and `owner`, but the profile inside is a plain
  // pointer and must outlive it. The owner is asked anew at each run.
  return [place = std::move(place),
          owner = std::move(owner)](const std::vector<DbColumn>& columns) -> std::optional<std::vector<DbFieldValue>> {
    CDbInserDlg dialog(columns, place, owner ? owner() : nullptr);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Copies the values out, since the dialog and its result end with this call.
    return dialog.Result();
  };
}
