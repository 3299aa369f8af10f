/*
 * Both ways of ending an edit meet in PostDone, which queues the event, so the parent handles it
 * after the current key or focus event.
 */
#include "focus_edit.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "private_events.h"

CFocusEdit::CFocusEdit(QWidget* parent) : QLineEdit(parent) {}

void CFocusEdit::PostDone() {
  // The event queue takes ownership of the new event.
  if (QWidget* parent = parentWidget()) QCoreApplication::postEvent(parent, new QEvent(EventFocusEditDone));
}

void CFocusEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  PostDone();
}

void CFocusEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    PostDone();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}
