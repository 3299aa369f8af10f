#pragma once
#include <QString>

class QWidget;

// Puts the text on the clipboard as plain text; nothing for a null text.
void CopyTextToClipboard(const QString& text, QWidget* owner);
