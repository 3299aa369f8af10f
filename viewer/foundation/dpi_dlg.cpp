/*
 * Edits one DPI number in a line edit, with a spin box beside it that serves as its arrows. exec()
 * fills both through OnInitDialog before the modal loop starts. A change of the spin box is copied
 * into the edit, and OnOK reads the edit alone.
 */
#include "dpi_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "message_box_sink.h"
#include "xlate_qt.h"

CDpiDlg::CDpiDlg(int dpi, QWidget* parent)
    : QDialog(parent), dpi_(dpi), edit_(new QLineEdit(this)), upDown_(new QSpinBox(this)) {
  setWindowTitle(QStringLiteral("DPI"));
  edit_->setObjectName(QStringLiteral("1039"));
  upDown_->setObjectName(QStringLiteral("1149"));
  // The up-down control is only its arrows; the edit shows the number.
  upDown_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // As wide as it is high, which leaves room for little more than the arrows.
  upDown_->setFixedWidth(upDown_->sizeHint().height());
  // The pattern also matches an empty text and sets no upper limit, so OnOK still has to check
  // both.
  edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  auto* row = new QHBoxLayout;
  row->addWidget(edit_);
  row->addWidget(upDown_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDpiDlg::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(upDown_, &QSpinBox::valueChanged, edit_, [this](int v) { edit_->setText(QString::number(v)); });
}

int CDpiDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CDpiDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_DPI");
  upDown_->setRange(0, std::numeric_limits<int>::max());
  upDown_->setValue(std::max(0, dpi_));
  // setValue can write to the edit through valueChanged, so the edit gets its text last.
  edit_->setText(QString::number(dpi_));
}

void CDpiDlg::OnOK() {
  bool ok = false;
  // Parsed in 64 bits so that 2147483648 is read correctly and then refused by the range check; a
  // number too long even for that clears ok.
  const qulonglong value = edit_->text().trimmed().toULongLong(&ok);
  // The DPI is signed 32-bit: a larger number would turn negative.
  if (!ok || value > qulonglong(std::numeric_limits<int>::max())) {
    edit_->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_integerinvalid"), MessageIcon::Information);
    return;
  }
  dpi_ = int(value);
  accept();
}
