/*
 * Runs the dialog that takes the name, scale factor and symbol of a new unit. CheckNewUnit serves
 * two callers: EvaluateOk uses it without a table on every edit to enable OK, and accept uses it
 * with the table to find duplicates as well. The results are stored in name, symbol and ratio only
 * once all checks have passed, so they are meant to be read after DoModal returns IDOK.
 */
#include "add_unit_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "message_box_sink.h"
#include "name_dlg.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The numbers serve as the widgets' object names and tell accept which field to focus.
constexpr int kNameControl = 1039, kRatioControl = 1041, kSymbolControl = 1050;

}  // namespace

std::optional<double> ParseUnitRatio(const QString& text, QChar decimal_separator) {
  QString trimmed = text.trimmed();
  // std::from_chars knows only the dot, whatever the locale. With a comma as separator "2,54"
  // becomes "2.54", and a typed dot is accepted too.
  if (decimal_separator != QLatin1Char('.')) trimmed.replace(decimal_separator, QLatin1Char('.'));
  const std::string bytes = trimmed.toStdString();
  if (bytes.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  // The whole text has to be a number: "2.5x" stops at the x and is refused, as are a leading plus
  // sign and a value too large for a double.
  if (error != std::errc() || end != bytes.data() + bytes.size()) return std::nullopt;
  // The comparisons are false for NaN as well.
  if (!(value > kMinUnitRatio && value < kMaxUnitRatio)) return std::nullopt;
  return value;
}

// Returns the first problem found, with its message key and the control at fault, or nothing when
// the input is fine. Without a table the search for duplicates is left out.
std::optional<NewUnitProblem> CheckNewUnit(const QString& name, const QString& symbol, const QString& ratio,
                                           QChar decimal_separator, const UnitTable* table) {
  if (name.isEmpty()) return NewUnitProblem{"ids_errnullname", kNameControl};
  // The limit itself is already too long. The edit field accepts that many characters, so a
  // completely filled field still fails here; the symbol works the same way.
  if (name.size() >= kAddUnitNameLimit) return NewUnitProblem{"ids_nametolong", kNameControl};
  if (symbol.isEmpty()) return NewUnitProblem{"ids_unitsymbol", kSymbolControl};
  if (symbol.size() >= kAddUnitSymbolLimit) return NewUnitProblem{"ids_symboltolong", kSymbolControl};
  if (!ParseUnitRatio(ratio, decimal_separator)) return NewUnitProblem{"ids_invalidratio", kRatioControl};
  if (!table) return std::nullopt;
  for (const UnitEntry& entry : *table) {
    // The first unused entry ends the search, so entries in use must stand together at the front
    // of the table.
    if (!entry.inUse) break;
    // Case is ignored: "Inch" clashes with "inch".
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return NewUnitProblem{"ids_sameunit", kNameControl};
    if (entry.abbreviation.compare(symbol, Qt::CaseInsensitive) == 0)
      return NewUnitProblem{"ids_samesymbol", kSymbolControl};
  }
  return std::nullopt;
}

CAddunitDlg::CAddunitDlg(const UnitTable& table, QChar decimal_separator, QWidget* parent)
    : QDialog(parent), table_(table), decimal_separator_(decimal_separator) {
  setWindowTitle(QStringLiteral("Add Unit"));
  const auto edit = [this](int control, int limit) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(control));
    // 0 stands for no limit, as used for the scale factor.
    if (limit > 0) e->setMaxLength(limit);
    e->setMinimumWidth(ScaleX(180));
    // EvaluateOk touches all three fields and the OK button, so no text may be set before they all
    // exist.
    connect(e, &QLineEdit::textChanged, this, &CAddunitDlg::EvaluateOk);
    return e;
  };
  name_ = edit(kNameControl, kAddUnitNameLimit);
  ratio_ = edit(kRatioControl, 0);
  symbol_ = edit(kSymbolControl, kAddUnitSymbolLimit);
  explanation_ = new QLabel(this);
  explanation_->setObjectName(QStringLiteral("1141"));
  explanation_->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name:"), name_);
  form->addRow(QStringLiteral("Scale Factor:"), ratio_);
  form->addRow(QStringLiteral("Symbol:"), symbol_);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAddunitDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CAddunitDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(explanation_);
  layout->addWidget(buttons);
  // The fields start empty, which is no valid unit.
  ok_->setEnabled(false);
}

// Runs once, from DoModal or from the first show event, whichever comes first.
void CAddunitDlg::OnInitDialog() {
  initialised_ = true;
  xlate_dialog(this, "IDD_ADDUNIT");
  explanation_->setText(xlate_qstring("ids_addunit"));
  EvaluateOk();
}

int CAddunitDlg::DoModal() {
  if (!initialised_) OnInitDialog();
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CAddunitDlg::showEvent(QShowEvent* event) {
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

// Any number other than the name's or the ratio's leads to the symbol field.
QLineEdit* CAddunitDlg::EditOf(int control) const {
  return control == kNameControl ? name_ : control == kRatioControl ? ratio_ : symbol_;
}

// Duplicates are not looked for here, so OK stays enabled for them and accept reports them in a
// message box.
void CAddunitDlg::EvaluateOk() {
  ok_->setEnabled(!CheckNewUnit(name_->text().trimmed(), symbol_->text().trimmed(), ratio_->text(),
                                decimal_separator_, nullptr));
}

void CAddunitDlg::accept() {
  // Enter reaches accept even while OK is disabled.
  if (!ok_->isEnabled()) return;
  const QString trimmed_name = name_->text().trimmed(), trimmed_symbol = symbol_->text().trimmed();
  const std::optional<NewUnitProblem> problem =
      CheckNewUnit(trimmed_name, trimmed_symbol, ratio_->text(), decimal_separator_, &table_);
  if (!problem) {
    name = trimmed_name;
    symbol = trimmed_symbol;
    // CheckNewUnit has just parsed this same text with the same separator, so the optional holds a
    // value.
    ratio = *ParseUnitRatio(ratio_->text(), decimal_separator_);
    QDialog::accept();
    return;
  }
  ShowMessageBox(this, xlate_qstring(problem->key), MessageIcon::Information);
  // Shows the texts as they were checked, without outer spaces. The dialog stays open with the
  // focus on the field at fault.
  name_->setText(trimmed_name);
  symbol_->setText(trimmed_symbol);
  EditOf(problem->control)->setFocus();
}

}  // namespace kestrix
