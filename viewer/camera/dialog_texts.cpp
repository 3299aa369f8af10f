#include "dialog_texts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace kestrix::camera {

QString ItemText(const QWidget* item) {
  if (const auto* label = qobject_cast<const QLabel*>(item)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(item)) return edit->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(item)) return button->text();
  return {};
}

void SetItemText(QWidget* item, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(item))
    label->setText(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(item))
    edit->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(item))
    button->setText(text);
}

void SetItemNumberIfChanged(QWidget* item, uint32_t value) {
  const QString text = QString::number(value);
  if (item != nullptr && ItemText(item) != text) SetItemText(item, text);
}

QString HundredthsText(uint16_t value) {
  // Whole hundredths, so no rounding of a binary fraction can show 0.01 as 0.00.
  return QStringLiteral("%1.%2").arg(value / 100).arg(value % 100, 2, 10, QLatin1Char('0'));
}

void ShowHundredths(QWidget* item, uint16_t value) { SetItemText(item, HundredthsText(value)); }

}  // namespace kestrix::camera
