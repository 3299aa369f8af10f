/*
 * Prompts for one line of text with an OK/Cancel pair: OK copies the trimmed text into url and
 * closes, while Cancel closes and leaves url as it was.
 */
#include "open_url_dlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "screen_dpi.h"

COpenurlDlg::COpenurlDlg(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(this)) {
  // Its texts are not translated.
  setWindowTitle(QStringLiteral("Open Url"));
  edit_->setObjectName(QStringLiteral("1039"));
  edit_->setMinimumWidth(ScaleX(528));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &COpenurlDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void COpenurlDlg::accept() {
  // Set before the base call, since QDialog::accept emits accepted, whose handlers may already
  // read url.
  url = edit_->text().trimmed();
  QDialog::accept();
}
