/*
 * Runs a small modal dialog around one line edit and keeps the public name in step with the
 * trimmed text. A change of text goes through EvaluateOk, which stores the name and switches OK on
 * or off; accept then looks only at the button's state. The edit is filled by OnInitDialog, so
 * DoModal and showEvent both run it if it has not run yet.
 */
#include "name_dlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "screen_dpi.h"
#include "xlate_qt.h"

CNameDlg::CNameDlg(const QString& initialName, int maxLength_, int nameRequired_, QWidget* parent)
    : QDialog(parent), name(initialName), maxLength(maxLength_), nameRequired(nameRequired_) {
  setWindowTitle(QStringLiteral("Name"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("1039"));
  edit_->setMinimumWidth(ScaleX(390));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("2"));
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->setCenterButtons(true);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CNameDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CNameDlg::reject);
  connect(edit_, &QLineEdit::textChanged, this, &CNameDlg::EvaluateOk);
}

void CNameDlg::OnInitDialog() {
  initialised_ = true;
  // Translating may set the edit's text, which re-reads the name: keep it first.
  const QString initial = name;
  xlate_dialog(this, "IDD_NAME");
  edit_->setText(initial);
  // setText emits no signal when the text stays the same, as with an empty initial name, so OK is
  // evaluated here as well.
  EvaluateOk();
}

int CNameDlg::DoModal() {
  if (!initialised_) OnInitDialog();
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CNameDlg::showEvent(QShowEvent* event) {
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

void CNameDlg::EvaluateOk() {
  name = edit_->text().trimmed();
  bool acceptable;
  // For a required name, blanks alone count as empty and the validator is not asked.
  if (nameRequired && name.isEmpty())
    acceptable = false;
  else
    acceptable = !validator || validator(name);
  ok_->setEnabled(acceptable);
}

void CNameDlg::ReadTrimmedName() {
  name = edit_->text().trimmed();
  // With maxLength 64 a name of 64 characters or more is cut to 63; zero or less means no cut.
  if (maxLength > 0 && name.size() >= maxLength) name.truncate(maxLength - 1);
}

// Calls the base class directly, because the overriding accept would run OnOK again.
void CNameDlg::CloseWithOk() { QDialog::accept(); }

void CNameDlg::OnOK() { CloseWithOk(); }

void CNameDlg::accept() {
  // Enter reaches accept even while OK is disabled; only an enabled OK confirms.
  if (ok_->isEnabled()) OnOK();
}
