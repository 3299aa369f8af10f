/*
 * Tells the chosen window about Return synchronously and before QLineEdit handles the key, so the
 * receiver acts ahead of returnPressed.
 */
#include "edit_with_return.h"

#include <QCoreApplication>
#include <QKeyEvent>

CMFCEditWithReturn::CMFCEditWithReturn(QEvent::Type message, bool notifyDirectParent, QWidget* parent)
    : QLineEdit(parent), message_(message), notifyDirectParent_(notifyDirectParent) {}

void CMFCEditWithReturn::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QWidget* target = parentWidget();
  if (!notifyDirectParent_ && target) target = target->parentWidget();
  // Without such a parent the notice is just skipped.
  if (target) {
    // sendEvent does not take ownership, so the event can live on the stack.
    QEvent message(message_);
    QCoreApplication::sendEvent(target, &message);
  }
  QLineEdit::keyPressEvent(event);
  event->accept();  // the dialog's default button does not see it
}
