/*
 * Asks for a grid spacing and checks it before the dialog may close. The constructor fills the
 * unit list and a parallel list of ratios, and accept uses the chosen index to decide between
 * whole pixels and a length. ReadDivideInput does the parsing and range checks without any
 * widgets, and only a valid result is copied into count and length. A bad entry shows a message
 * and leaves the dialog open.
 */
#include "view/divide_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>

#include "message_box_sink.h"
#include "view/number_text.h"
#include "units_table.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {


DivideInput ReadDivideInput(const QString& rawText, bool integerMode, double unitRatio) {
  DivideInput in;
  const QString text = rawText.trimmed();
  if (text.isEmpty()) return in.errorKey = "ids_inputv", in;
  if (integerMode) {
    long long number = 0;
    // The assignment is intended: a null key means the number was read.
    if ((in.errorKey = ReadWholeNumber(text, number))) return in;
    if (number < 2 || number > 32767) return in.errorKey = "ids_outofrange", in;
    in.count = int(number);
    return in;
  }
  double number = 0;
  if ((in.errorKey = ReadWholeNumber(text, number))) return in;
  // With 1,000 units to the metre, an entry of 250 becomes 0.25 metres.
  const double length = number / unitRatio;
  // Also refuses 0, negative lengths and a unit without a length (a NaN or infinity).
  if (!(length < FLT_MAX && length > FLT_MIN)) return in.errorKey = "ids_outofrange", in;
  in.length = length;
  return in;
}

CDivideDlg::CDivideDlg(bool pixelsOnly_, Edition edition, const UnitSettings* units, QWidget* parent)
    : QDialog(parent), pixelsOnly(pixelsOnly_) {
  setObjectName(QStringLiteral("IDD_DIVIDE"));
  setWindowTitle(QStringLiteral("Divide"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("1039"));
  units_ = new QComboBox(this);
  units_->setObjectName(QStringLiteral("1143"));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* row = new QHBoxLayout;
  row->addWidget(edit_);
  row->addWidget(units_);
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDivideDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDivideDlg::reject);
  connect(edit_, &QLineEdit::textChanged, this, &CDivideDlg::EvaluateOk);
  xlate_dialog(this, "IDD_DIVIDE");

  // Only restricts what can be typed; the real limits of 2 to 32767 are applied on accept.
  const auto numbersOnly = [this] { edit_->setValidator(new QIntValidator(0, 999999999, edit_)); };
  if (edition == Edition::kAstronomy) {
    // No units: whole pixels only, the edit alone in the row.
    units_->hide();
    row->setAlignment(edit_, Qt::AlignHCenter);
    numbersOnly();
    // The unit list stays empty here, so accept must not look for a selected unit.
    this->pixelsOnly = true;
  } else {
    if (pixelsOnly) numbersOnly();
    const int last = pixelsOnly ? 1 : kUnitCount;
    // Stops at the first entry not in use instead of skipping it, so list index, table index and
    // ratio index stay the same.
    for (int i = 0; units && i < last && units->table[size_t(i)].inUse; ++i) {
      const UnitEntry& u = units->table[size_t(i)];
      units_->addItem(QStringLiteral("%1 (%2)").arg(u.name, u.abbreviation));
      ratios_.push_back(u.ratio);
    }
    if (units_->count() == 0) {  // no table: pixels
      units_->addItem(QString::fromUtf8(xlate_string("ids_pixel")));
      // The 0 is never divided by, because the first entry is read as whole pixels.
      ratios_.push_back(0);
    }
    const int current = units && !pixelsOnly ? units->CurrentUnit : 0;
    // A current unit outside the filled entries falls back to pixels.
    units_->setCurrentIndex(current >= 0 && current < units_->count() ? current : 0);
  }
  // No text change has been signalled yet, so the button's first state is set by hand.
  EvaluateOk();
}

void CDivideDlg::EvaluateOk() { ok_->setEnabled(!edit_->text().trimmed().isEmpty()); }

void CDivideDlg::Fail(const char* key) {
  ShowMessageBox(this, QString::fromUtf8(xlate_string(key)), MessageIcon::Error);
  edit_->setFocus();
}

void CDivideDlg::accept() {
  if (!ok_->isEnabled()) return;
  double ratio = 0;
  if (!pixelsOnly) {
    const int selection = units_->currentIndex();
    if (selection < 0) {
      ok_->setEnabled(false);
      return;
    }
    // The first entry is the pixel; the others are lengths. With pixels only, the mode keeps its
    // initial true.
    integerMode = selection == 0;
    ratio = ratios_[size_t(selection)];
  }
  const DivideInput in = ReadDivideInput(edit_->text(), integerMode, ratio);
  if (in.errorKey) return Fail(in.errorKey);
  count = in.count;
  length = in.length;
  QDialog::accept();
}

}  // namespace kestrix
