/*
 * Copies text to the clipboard while a GUI application object exists; an empty, non-null text
 * still replaces the contents.
 */
#include "clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>

void CopyTextToClipboard(const QString& text, QWidget*) {
  if (text.isNull() || !qGuiApp) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}
