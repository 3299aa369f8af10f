/*
 * Measures each title in the application font, starting from 64 pixels, which an empty list
 * therefore returns.
 */
#include "imaging/page_title_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

int GetPageTitleWidth(const QStringList& titles) {
  const QFontMetrics metrics(QApplication::font());
  int widest = 64;
  for (const QString& title : titles) widest = std::max(widest, metrics.horizontalAdvance(title));
  return widest;
}
