/*
 * Builds the bar and Cancel button shared by progress dialogs and keeps Enter from reaching
 * QDialog's key handling.
 */
#include "job_progress_dialog.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/screen_dpi.h"

namespace kestrix {

void JobProgressDialog::BuildProgressCancel(int templateId, int progressId, int cancelId, const QString& title) {
  setObjectName(QString::number(templateId));
  setWindowTitle(title);
  resize(ScaleX(260), ScaleY(80));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QString::number(progressId));
  progress_->setGeometry(ScaleX(8), ScaleY(12), ScaleX(244), ScaleY(18));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(cancelId));
  cancel->setAutoDefault(false);
  cancel->setGeometry(ScaleX(94), ScaleY(44), ScaleX(72), ScaleY(23));
  // reject() is virtual, so a click runs the subclass's override.
  connect(cancel, &QPushButton::clicked, this, &JobProgressDialog::reject);
}

void JobProgressDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event stops it here; QDialog would otherwise click a default button. Other
    // keys go on to QDialog, where Escape calls reject().
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kestrix
