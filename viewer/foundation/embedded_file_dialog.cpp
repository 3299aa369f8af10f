/*
 * Turns Qt's file dialog into an embeddable child and puts acceptCheck ahead of the normal accept,
 * reaching Qt's inner widgets by their object names.
 */
#include "embedded_file_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

EmbeddedFileDialog::EmbeddedFileDialog(QWidget* parent) : QFileDialog(parent) {
  // A native dialog would have none of the child widgets that the lookups below search for.
  setOption(QFileDialog::DontUseNativeDialog);
  setWindowFlags(Qt::Widget);
  setSizeGripEnabled(false);
}

QLineEdit* EmbeddedFileDialog::FileNameEdit() const {
  return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QWidget* EmbeddedFileDialog::AcceptButton() const {
  auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  return box ? box->button(acceptMode() == AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open) : nullptr;
}

QWidget* EmbeddedFileDialog::RejectButton() const {
  auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  return box ? box->button(QDialogButtonBox::Cancel) : nullptr;
}

void EmbeddedFileDialog::accept() {
  if (acceptCheck && fileMode() != Directory) {
    // Only the first path is asked about; directory mode skips the check.
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && !acceptCheck(chosen.first())) return;
  }
  QFileDialog::accept();
}
