/*
 * Visits the labels and then the buttons below a widget, not the widget itself, and replaces texts
 * that exactly equal a table entry.
 */
#include "text_table_translate.h"

#include <QAbstractButton>
#include <QLabel>

#include "xlate_qt.h"

namespace {

template <class W>
void TranslateAll(QWidget* root, std::span<const EnglishTextKey> table) {
  for (W* w : root->findChildren<W*>()) {
    for (const EnglishTextKey& pair : table) {
      if (w->text() != QLatin1String(pair.english)) continue;
      const QString translation = xlate_qstring(pair.key);
      if (!translation.isEmpty()) w->setText(translation);
      // The first matching pair settles the widget; otherwise its new text could match a later
      // pair.
      break;
    }
  }
}

}  // namespace

void TranslateTextsByTable(QWidget* root, std::span<const EnglishTextKey> table) {
  if (!root) return;
  TranslateAll<QLabel>(root, table);
  TranslateAll<QAbstractButton>(root, table);
}
