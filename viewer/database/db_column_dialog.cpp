#include "db_column_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "db_setup_range.h"
#include "db_sheet_wizard.h"
#include "message_box_sink.h"
#include "sql_text.h"
#include "xlate_qt.h"

namespace {

constexpr int kMaxColumnDecimals = 20;
// The value-name edit holds at most this many characters (and the terminator).
constexpr int kValueNameLength = 260;
constexpr char16_t kLastInput[] = u"~";

void Warn(QWidget* parent, const char* id, MessageIcon icon = MessageIcon::Warning) {
  ShowMessageBox(parent, xlate_qstring(id), icon);
}

// "OK" and "Cancel" at the bottom; OK's enabled state is the dialog's to keep.
QPushButton* AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(Qt::Horizontal);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Only a button inside the dialog can become its default: Return is OK, not the
  // first button of the dialog ("Define...", "Add...").
  ok->setDefault(true);
  return ok;
}

template <class W>
W* Named(W* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

bool ReadsAsInteger(const QString& text, int64_t& value) {
  bool ok = false;
  value = text.toLongLong(&ok, 10);
  return ok;
}

bool ReadsAsNumber(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok && std::isfinite(value);
}

}  // namespace

bool IsDbIntegerKind(int16_t kind) {
  return kind == kDbKindSmallInt || kind == kDbKindInt32 || kind == kDbKindInt64;
}
bool IsDbNumberKind(int16_t kind) { return IsDbIntegerKind(kind) || kind == kDbKindFloat || kind == kDbKindFixed; }
bool IsDbValueKind(int16_t kind) { return IsDbNumberKind(kind) || kind == kDbKindText; }

bool CheckDbKindValue(int16_t kind, const QString& text, QWidget* parent) {
  if (IsDbIntegerKind(kind)) {
    int64_t value = 0;
    if (!ReadsAsInteger(text, value)) {
      Warn(parent, "ids_integerinvalid");
      return false;
    }
    return CheckIntegerRange(kind, value, parent);
  }
  if (IsDbNumberKind(kind) && !ReadsAsNumber(text)) {
    Warn(parent, "ids_inputv");
    return false;
  }
  return true;
}

CDbColumnDlg::CDbColumnDlg(const std::vector<DbColumn>& columns, int index, bool add, DbColumn& column,
                           QWidget* parent)
    : QDialog(parent), columns_(columns), index_(add ? -1 : index), column_(column), work_(column) {
  setObjectName(QStringLiteral("1699"));
  setWindowTitle(QStringLiteral("Column"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  identifier_ = Named(new QLineEdit, 1039);
  form->addRow(QStringLiteral("ID:"), identifier_);
  auto* hint = new QLabel(QStringLiteral("Alphabets (A~Z, a~z) or digits (0~9); cannot begin width digits."));
  hint->setWordWrap(true);
  form->addRow(hint);
  display_name_ = Named(new QLineEdit, 1041);
  form->addRow(QStringLiteral("Display name:"), display_name_);
  kind_ = Named(new QComboBox, 1143);
  define_ = Named(new QPushButton(QStringLiteral("Define...")), 1092);
  auto* kind_row = new QHBoxLayout;
  kind_row->addWidget(kind_, 1);
  kind_row->addWidget(define_);
  form->addRow(QStringLiteral("Data type:"), kind_row);
  decimals_ = Named(new QLineEdit, 1050);
  decimals_->setMaxLength(2);
  decimals_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), decimals_));
  decimals_spin_ = Named(new QSpinBox, 1149);
  decimals_spin_->setRange(0, kMaxColumnDecimals);
  decimals_spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  decimals_spin_->setFixedWidth(decimals_spin_->sizeHint().height());
  auto* decimals_row = new QHBoxLayout;
  decimals_row->addWidget(decimals_, 1);
  decimals_row->addWidget(decimals_spin_);
  form->addRow(QStringLiteral("Decimal places:"), decimals_row);
  default_ = Named(new QComboBox, 1147);
  default_->setEditable(true);
  default_->setInsertPolicy(QComboBox::NoInsert);
  form->addRow(QStringLiteral("Default value:"), default_);
  index_box_ = Named(new QCheckBox(QStringLiteral("Create index to speed up searches and sort")), 1059);
  form->addRow(index_box_);
  layout->addLayout(form);
  ok_ = AddOkCancel(this, layout);
  xlate_dialog(this, "IDD_DBCOLUMN");

  for (int16_t kind : DbColumnKinds()) kind_->addItem(ColumnKindName(kind), int(kind));
  kind_->setCurrentIndex(0);
  default_->addItem(QStringLiteral("[%1]").arg(xlate_qstring("ids_lastinput")));
  if (index_ < 0) {
    decimals_->setText(QStringLiteral("2"));
    default_->setCurrentIndex(0);
  } else {
    identifier_->setText(work_.name);
    if (work_.display_name != work_.name) display_name_->setText(work_.display_name);
    index_box_->setChecked(work_.indexed);
    if (!IsFixedColumn()) {
      const int entry = kind_->findData(int(work_.kind));
      if (entry >= 0) kind_->setCurrentIndex(entry);
      if (!IsDbValueKind(work_.kind))
        default_->setCurrentIndex(-1);
      else if (work_.default_value == kLastInput)
        default_->setCurrentIndex(0);
      else
        default_->setEditText(work_.default_value);
      identifier_->setEnabled(false);
      kind_->setEnabled(false);
      decimals_->setText(QString::number(work_.kind == kDbKindFixed ? work_.decimals : 2));
    } else {
      for (QWidget* w : std::initializer_list<QWidget*>{identifier_, kind_, default_, index_box_, define_,
                                                        decimals_, decimals_spin_})
        w->setEnabled(false);
    }
  }
  // The up-down control and the edit show the same number.
  decimals_spin_->setValue(decimals_->text().toInt());
  connect(decimals_spin_, &QSpinBox::valueChanged, this, [this](int v) {
    if (decimals_->text().toInt() != v || decimals_->text().isEmpty()) decimals_->setText(QString::number(v));
  });
  connect(decimals_, &QLineEdit::textChanged, this, [this](const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok && v <= kMaxColumnDecimals) {
      const QSignalBlocker block(decimals_spin_);
      decimals_spin_->setValue(v);
    }
  });
  connect(kind_, &QComboBox::currentIndexChanged, this, &CDbColumnDlg::UpdateControls);
  connect(identifier_, &QLineEdit::textChanged, this, &CDbColumnDlg::UpdateControls);
  connect(display_name_, &QLineEdit::textChanged, this, &CDbColumnDlg::UpdateControls);
  connect(define_, &QPushButton::clicked, this, &CDbColumnDlg::DefineValues);
  value_dialog = [this](QStringList& values, int16_t kind, bool& exclusive) {
    CDbValueDlg dialog(values, kind, exclusive, this);
    return dialog.exec() == QDialog::Accepted;
  };
  UpdateControls();
  (index_ < 0 ? static_cast<QWidget*>(identifier_) : static_cast<QWidget*>(ok_))->setFocus();
}

int16_t CDbColumnDlg::SelectedKind() const {
  // A modified column keeps its kind (the list is disabled and may not hold it).
  return index_ >= 0 ? work_.kind : int16_t(kind_->currentData().toInt());
}

void CDbColumnDlg::UpdateControls() {
  if (!IsFixedColumn()) {
    const int16_t kind = SelectedKind();
    define_->setEnabled(IsDbValueKind(kind));
    default_->setEnabled(IsDbValueKind(kind));
    index_box_->setEnabled(kind != kDbKindFile);
    decimals_->setEnabled(kind == kDbKindFixed);
    decimals_spin_->setEnabled(kind == kDbKindFixed);
  }
  ok_->setEnabled(IsValidDbIdentifier(identifier_->text().trimmed()));
}

bool CDbColumnDlg::Taken(const QString& text, QString DbColumn::*field) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (int(i) != index_ && QString::compare(columns_[i].*field, text, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool CDbColumnDlg::Refuse(const char* id, QWidget* focus) {
  Warn(this, id);
  focus->setFocus();
  return false;
}

void CDbColumnDlg::DefineValues() {
  const int16_t kind = SelectedKind();
  if (!IsDbValueKind(kind) || IsFixedColumn()) return;
  QStringList values = SplitValueList(work_.value_list);
  bool exclusive = work_.exclusive;
  if (!value_dialog(values, kind, exclusive)) return;
  work_.value_list = JoinValueList(values);
  work_.exclusive = exclusive;
}

void CDbColumnDlg::accept() {
  if (!ok_->isEnabled()) return;
  const QString identifier = identifier_->text().trimmed();
  if (identifier.isEmpty()) return;
  if (Taken(identifier, &DbColumn::name)) {
    Refuse("ids_errsameid", identifier_);
    return;
  }
  QString display = display_name_->text().trimmed();
  if (display.isEmpty()) display = identifier;
  if (Taken(display, &DbColumn::display_name)) {
    Refuse("ids_errsamename", display_name_);
    return;
  }
  const int16_t kind = SelectedKind();
  int32_t decimals = work_.decimals;
  if (kind == kDbKindFixed && !IsFixedColumn()) {
    int64_t value = 0;
    if (!ReadsAsInteger(decimals_->text().trimmed(), value)) {
      Refuse("ids_integerinvalid", decimals_);
      return;
    }
    if (value < 0 || value > kMaxColumnDecimals) {
      Refuse("ids_outofrange", decimals_);
      return;
    }
    decimals = int32_t(value);
  }
  QString default_value = work_.default_value, value_list = work_.value_list;
  if (!IsFixedColumn()) {
    if (!IsDbValueKind(kind)) {
      value_list.clear();
      default_value = QString::fromUtf16(kLastInput);
    } else if (default_->currentIndex() == 0 && default_->currentText() == default_->itemText(0)) {
      default_value = QString::fromUtf16(kLastInput);
    } else {
      default_value = default_->currentText().trimmed();
      if (!default_value.isEmpty()) {
        if (!CheckDbKindValue(kind, default_value, this)) {
          default_->setFocus();
          return;
        }
        if (work_.exclusive && !SplitValueList(value_list).contains(default_value)) {
          Refuse("ids_inputv", default_);
          return;
        }
      }
    }
  }
  column_ = work_;
  column_.name = identifier;
  column_.display_name = display;
  column_.kind = kind;
  column_.decimals = decimals;
  column_.default_value = default_value;
  column_.value_list = value_list;
  column_.indexed = kind != kDbKindFile && index_box_->isChecked();
  QDialog::accept();
}

CDbValueDlg::CDbValueDlg(QStringList& values, int16_t kind, bool& exclusive, QWidget* parent)
    : QDialog(parent), values_(values), exclusive_(exclusive), kind_(kind) {
  setObjectName(QStringLiteral("1706"));
  setWindowTitle(QStringLiteral("Value"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  list_ = Named(new QListWidget, 1136);
  row->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  auto* add = Named(new QPushButton(QStringLiteral("Add...")), 1092);
  auto* remove = Named(new QPushButton(QStringLiteral("Delete")), 1101);
  side->addWidget(add);
  side->addWidget(remove);
  side->addStretch();
  row->addLayout(side);
  layout->addLayout(row);
  enum_box_ = Named(new QCheckBox(QStringLiteral("Enum type")), 1059);
  layout->addWidget(enum_box_);
  ok_ = AddOkCancel(this, layout);
  xlate_dialog(this, "IDD_DBVALUE");
  list_->addItems(values_);
  enum_box_->setChecked(exclusive_);
  ask_value = [this](int16_t k, const QStringList& current) -> std::optional<QString> {
    CDbValueNameDlg dialog(k, current, this);
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.name;
  };
  connect(add, &QPushButton::clicked, this, &CDbValueDlg::AddValue);
  connect(remove, &QPushButton::clicked, this, &CDbValueDlg::DeleteValue);
  connect(enum_box_, &QCheckBox::toggled, this, &CDbValueDlg::UpdateOk);
  UpdateOk();
}

void CDbValueDlg::UpdateOk() { ok_->setEnabled(!(enum_box_->isChecked() && values_.isEmpty())); }

void CDbValueDlg::AddValue() {
  const std::optional<QString> value = ask_value(kind_, values_);
  if (!value) return;
  values_.append(*value);
  list_->addItem(*value);
  UpdateOk();
}

void CDbValueDlg::DeleteValue() {
  const int row = list_->currentRow();
  if (row < 0 || row >= values_.size() || !list_->currentItem()->isSelected()) return;
  values_.removeAt(row);
  delete list_->takeItem(row);
  UpdateOk();
}

void CDbValueDlg::accept() {
  if (!ok_->isEnabled()) return;
  exclusive_ = enum_box_->isChecked();
  QDialog::accept();
}

CDbValueNameDlg::CDbValueNameDlg(int16_t kind, QStringList values, QWidget* parent)
    : CNameDlg(QString(), kValueNameLength, 1, parent), kind_(kind), values_(std::move(values)) {
  OnInitDialog();
  setWindowTitle(xlate_qstring("ids_enum"));
}

void CDbValueNameDlg::OnOK() {
  ReadTrimmedName();
  if (!CheckDbKindValue(kind_, name, this)) {
    Edit()->setFocus();
    return;
  }
  // The stored form writes a ";" as "$$": a value holding "$$" itself (or a "$" before
  // a ";") would come back changed, so it is refused rather than silently altered.
  if (SplitValueList(JoinValueList({name})) != QStringList{name}) {
    Warn(this, "ids_dbvaluelist");
    Edit()->setFocus();
    return;
  }
  if (values_.contains(name)) {
    Warn(this, "ids_errsamename", MessageIcon::Information);
    Edit()->setFocus();
    return;
  }
  CloseWithOk();
}

void InstallDbColumnDialog() {
  TheDbColumnEditor() = [](QWidget* owner, DbColumn& column, const std::vector<DbColumn>& columns) {
    // The wizard adds with an empty name and edits a column of the list.
    int index = -1;
    for (size_t i = 0; i < columns.size() && !column.name.isEmpty(); ++i)
      if (columns[i].name == column.name) index = int(i);
    CDbColumnDlg dialog(columns, index, index < 0, column, owner);
    return dialog.exec() == QDialog::Accepted;
  };
}
