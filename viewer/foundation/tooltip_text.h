#pragma once
// Answers a tooltip request with our own text: shown at the hover position, or
// any tooltip hidden when the text is empty.
#include <QHelpEvent>
#include <QToolTip>

inline void ShowTooltipText(const QHelpEvent* help, const QString& text, QWidget* widget) {
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), text, widget);
}
