/*
 * Converts typed text to 32-bit numbers and back, and builds two modal dialogs on these
 * conversions. Each dialog fills its controls in the constructor, and its accept() parses them
 * again; on a refused text it shows a message and returns before QDialog::accept(), so nothing is
 * stored. The network dialog holds the caller's record by reference, so the record must outlive
 * it.
 */
#include "address_dialog.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include "ctrl_anchor_layout.h"
#include "dialog_template.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {

std::optional<uint32_t> ParseAddress(const QString& typed) {
  const QString text = typed.trimmed();
  int base = 10;
  QStringView digits(text);
  if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    digits = digits.mid(2);
  }
  if (digits.isEmpty()) return std::nullopt;
  uint64_t value = 0;
  for (const QChar c : digits) {
    int digit = -1;
    // Only ASCII digits count; QChar::isDigit() would also let digits of other scripts through.
    if (c >= u'0' && c <= u'9') digit = c.unicode() - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c.unicode() - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c.unicode() - u'A' + 10;
    if (digit < 0) return std::nullopt;
    // No 64-bit overflow is possible: value is at most 0xFFFFFFFF before each step, so the largest
    // result is 0xFFFFFFFF * 16 + 15. Leading zeros cost nothing.
    value = value * uint64_t(base) + uint64_t(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;  // never wraps to another address
  }
  return uint32_t(value);
}

CAddressDlg::CAddressDlg(QWidget* parent) : QDialog(parent) {
  BuildModalDialog(*this, kTemplateAddress);
  Control<QLineEdit>(*this, 1039)->setText(QStringLiteral("0x0"));
}

void CAddressDlg::accept() {
  const std::optional<uint32_t> value = ParseAddress(Control<QLineEdit>(*this, 1039)->text());
  if (!value) {
    ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Warning);
    return;
  }
  value_ = *value;
  QDialog::accept();
}

// The caller keeps offset + 3 below 49, since operator[] does not check. Each byte is widened
// before its shift, because a promoted int could not hold 0xC0 << 24.
uint32_t RecordAddress(const NetworkRecord& record, size_t offset) {
  return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
         uint32_t(record[offset + 3]) << 24;
}

void PutRecordAddress(NetworkRecord& record, size_t offset, uint32_t address) {
  for (size_t i = 0; i < 4; ++i) record[offset + i] = uint8_t(address >> (8 * i));
}

std::optional<uint32_t> ParseDottedAddress(const QString& text, bool* blank) {
  if (blank != nullptr) *blank = false;
  const QStringList fields = text.split(u'.');
  bool empty = true;
  uint32_t address = 0;
  // Three dots with nothing between them make four empty fields, the blank form. An empty string
  // is one field and leaves here with *blank still false.
  if (fields.size() != 4) return std::nullopt;
  for (const QString& field : fields) {
    const QString f = field.trimmed();
    uint32_t value = 0;
    if (!f.isEmpty()) {
      empty = false;
      bool ok = false;
      value = f.toUInt(&ok);
      if (!ok || value > 255) return std::nullopt;
    }
    address = address << 8 | value;
  }
  if (blank != nullptr) *blank = empty;
  if (empty) return std::nullopt;
  return address;
}

QString DottedAddress(uint32_t a) {
  return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 255).arg((a >> 8) & 255).arg(a & 255);
}

CGigenetDlg::CGigenetDlg(NetworkRecord& record, QWidget* parent) : QDialog(parent), record_(record) {
  BuildModalDialog(*this, kTemplateGigenet);
  Control<QRadioButton>(*this, record[0] == kNetworkManual ? 1207 : 1197)->setChecked(true);
  if (const uint32_t address = RecordAddress(record, 1)) Control<QLineEdit>(*this, 2003)->setText(DottedAddress(address));
  if (const uint32_t mask = RecordAddress(record, 33)) Control<QLineEdit>(*this, 2004)->setText(DottedAddress(mask));
}

void CGigenetDlg::accept() {
  QLineEdit* addressEdit = Control<QLineEdit>(*this, 2003);
  bool blank = false;
  const std::optional<uint32_t> address = ParseDottedAddress(addressEdit->text(), &blank);
  bool maskBlank = false;
  const std::optional<uint32_t> mask = ParseDottedAddress(Control<QLineEdit>(*this, 2004)->text(), &maskBlank);
  // A field above 255 is no address at all; a blank address is the address 0.
  if (address.value_or(0) == 0 || (!mask && !maskBlank)) {
    addressEdit->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Information);
    return;
  }
  // Starting from zeros clears the bytes that have no control, and leaves the mask 0 when it was
  // blank.
  NetworkRecord result{};
  result[0] = Control<QRadioButton>(*this, 1207)->isChecked() ? kNetworkManual : 0;
  PutRecordAddress(result, 1, *address);
  if (mask) PutRecordAddress(result, 33, *mask);
  record_ = result;
  QDialog::accept();
}

}  // namespace kestrix::camera
