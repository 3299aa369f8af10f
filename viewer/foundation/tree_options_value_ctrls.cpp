/*
 * Builds two editors, a date edit with a drop-down calendar and a row of four number fields that
 * together hold one 32-bit address. SetAddress and GetAddress use the same shift, 24 - 8 * i, so
 * field 0 carries the top byte in both directions. The static formatters need no widget.
 */
#include "tree_options_value_ctrls.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

CTreeOptionsDateCtrl::CTreeOptionsDateCtrl(QWidget* parent) : QDateEdit(parent) {
  setObjectName(QStringLiteral("105"));
  setCalendarPopup(true);
  setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

QString CTreeOptionsDateCtrl::FormatDate(const QDate& date, const QLocale& locale) {
  return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : QString();
}

bool CTreeOptionsDateCtrl::IsOwnWindow(const QWidget* window) const {
  // Climbs the parent chain, so a child widget nested at any depth inside the calendar counts too;
  // a null window gives false.
  for (const QWidget* w = window; w != nullptr; w = w->parentWidget())
    if (w == this || w == calendarWidget()) return true;
  return false;
}

CTreeOptionsIPAddressCtrl::CTreeOptionsIPAddressCtrl(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("106"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) layout->addWidget(new QLabel(QStringLiteral("."), this));
    fields_[i] = new QLineEdit(this);
    // An empty field can still stand despite the validator, so GetAddress checks each text again.
    fields_[i]->setValidator(new QIntValidator(0, 255, fields_[i]));
    fields_[i]->setAlignment(Qt::AlignCenter);
    layout->addWidget(fields_[i]);
  }
}

QString CTreeOptionsIPAddressCtrl::FormatAddress(quint32 address) {
  return QString::asprintf("%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 0xFF), int((address >> 8) & 0xFF),
                           int(address & 0xFF));
}

void CTreeOptionsIPAddressCtrl::SetAddress(quint32 address) {
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

int CTreeOptionsIPAddressCtrl::GetAddress(quint32& address) const {
  address = 0;
  int filled = 0;
  for (size_t i = 0; i < fields_.size(); ++i) {
    bool ok = false;
    const int v = fields_[i]->text().toInt(&ok);
    // A field that fails leaves its byte zero: 10, blank, 0, 1 gives 0x0A000001 and returns 3, so
    // only a result of 4 means a complete address.
    if (ok && v >= 0 && v <= 255) {
      ++filled;
      address |= quint32(v) << (24 - 8 * i);
    }
  }
  return filled;
}

bool CTreeOptionsIPAddressCtrl::IsOwnWindow(const QWidget* window) const {
  for (const QWidget* w = window; w != nullptr; w = w->parentWidget())
    if (w == this) return true;
  return false;
}
