/*
 * Turns typed exposure times and gains into whole numbers within a given range. The constructors
 * build a form from its template, write the range label and fill the fields; where a spin control
 * is connected, its position is copied into the edit field. accept() reads the edit fields and not
 * the spin controls. If a text is refused it shows a message and returns before QDialog::accept,
 * so the dialog stays open and value is unchanged. Otherwise it sets value first and then closes
 * the dialog.
 */
#include "exposure_entry_dialogs.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "dialog_template.h"
#include "exposure_text.h"
#include "message_box_sink.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// The whole of `text` as an unsigned number in `base`; nothing for a sign, other
// characters or a value beyond 64 bits.
std::optional<uint64_t> ParseUnsigned(const std::string& text, int base) {
  if (text.empty() || !std::isalnum(static_cast<unsigned char>(text.front()))) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The number must use up the whole text: "12a" in base 10 and "0x10" in base 16 both stop at a
  // letter and are refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void Refuse(QWidget& dialog, QLineEdit* field, const char* key) {
  // The field may be null; then only the message is shown.
  if (field != nullptr) field->setFocus();
  ShowMessageBox(&dialog, xlate_qstring(key), MessageIcon::Information);
}

// "Range: [0.100, 1000.000] ms": the range text names its limits in milliseconds.
QString RangeText(const QString& min, const QString& max, const char* unit) {
  return QStringLiteral("%1: [%2, %3]%4").arg(xlate_qstring("ids_range"), min, max, QString::fromLatin1(unit));
}

CUpDownCtrl* Spin(const QWidget& dialog, int id) { return Control<CUpDownCtrl>(dialog, id); }
QLineEdit* Edit(const QWidget& dialog, int id) { return Control<QLineEdit>(dialog, id); }

// Typed milliseconds as whole microseconds, checked against min..max before any
// conversion: refused texts keep the dialog open.
std::optional<uint32_t> ReadMilliseconds(QDialog& dialog, uint32_t min, uint32_t max) {
  QLineEdit* edit = Edit(dialog, 1039);
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) {
    Refuse(dialog, edit, "ids_exptimeempty");
    return std::nullopt;
  }
  const std::optional<double> value = ParseDecimalNumber(text);
  if (!value) {
    Refuse(dialog, edit, "ids_exptimeinvalid");
    return std::nullopt;
  }
  // Anything below a microsecond is dropped: 1.2345 ms gives 1234.5 and so 1234. The comparison
  // stays in double because converting a number too large for uint32_t, such as 5,000,000 ms,
  // would be undefined.
  const double us = std::trunc(*value * 1000.0);
  if (us < double(min) || us > double(max)) {
    edit->setFocus();
    ShowExposureRangeError(min, max, MessageIcon::Information, &dialog);
    return std::nullopt;
  }
  return uint32_t(us);
}

}  // namespace

QString FormatDouble(const char* format, double value) {
  // A result longer than 63 characters would be cut, not overflow the buffer.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return QString::fromLatin1(text);
}

std::optional<double> ParseDecimalNumber(const QString& typed) {
  const std::string text = Trimmed(typed);
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Only digits, one point and a leading minus: no exponent, "inf", "nan" or "0x".
  if (text.empty()) return std::nullopt;
  // At least one digit is needed, so a lone "." or "-" is no number.
  bool digit = false;
  for (const char* p = begin; p != end; ++p) {
    if (*p >= '0' && *p <= '9') digit = true;
    else if (!(*p == '.' || (*p == '-' && p == begin))) return std::nullopt;
  }
  if (!digit) return std::nullopt;
  double value = 0;
  // The loop lets a second point through, but parsing "1.2.3" stops at it, before the end, and the
  // text is refused. from_chars ignores the locale, so the decimal sign is the point in every
  // language.
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// An empty field counts as 0 and succeeds. On failure the message has already been shown and
// *value is untouched, so callers just return.
bool ReadShortField(QWidget& dialog, int id, uint16_t* value, int base) {
  QLineEdit* edit = Edit(dialog, id);
  const std::string text = Trimmed(edit->text());
  if (text.empty()) {
    *value = 0;
    return true;
  }
  const std::optional<uint64_t> number = ParseUnsigned(text, base);
  // Checked before narrowing: 65536 would otherwise become 0.
  if (!number || *number > std::numeric_limits<uint16_t>::max()) {
    Refuse(dialog, edit, "ids_inputv");
    return false;
  }
  *value = uint16_t(*number);
  return true;
}

// An empty field gives 0 without the lo..hi check, so 0 can come back even when lo is above it. On
// failure *value keeps what it had.
bool ReadUIntFieldInRange(QWidget& dialog, int id, uint32_t* value, uint32_t lo, uint32_t hi) {
  QLineEdit* edit = Edit(dialog, id);
  const std::string text = Trimmed(edit->text());
  if (text.empty()) {
    *value = 0;
    return true;
  }
  // Digits alone are a number, however many: a long one is out of range, not text.
  const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    Refuse(dialog, edit, "ids_inputv");
    return false;
  }
  const std::optional<uint64_t> number = ParseUnsigned(text, 10);
  if (!number || *number < lo || *number > hi) {
    Refuse(dialog, edit, "ids_outofrange");
    return false;
  }
  *value = uint32_t(*number);
  return true;
}

CExposureTimeDlg::CExposureTimeDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent)
    : CExposureTimeDlg(kTemplateExposureTime, min, max, current, parent) {
  CUpDownCtrl* spin = Spin(*this, 1149);
  spin->SetRange(min, max);
  spin->SetPos(current);
  QLineEdit* edit = Edit(*this, 1039);
  Control<QLabel>(*this, 1410)->setText(RangeText(FormatDouble("%.3f", min / 1000.0), FormatDouble("%.3f", max / 1000.0), " ms"));
  edit->setText(FormatDouble("%.3f", current / 1000.0));
  // Position 0 does not overwrite the text.
  connect(spin, &CUpDownCtrl::positionChanged, this, [edit](int64_t position) {
    if (position != 0) edit->setText(FormatDouble("%.3f", double(position) / 1000.0));
  });
  // textEdited comes from the user's typing and not from setText, so text written by the spin
  // control does not come back here. Unfinished or out-of-range text leaves the spin control where
  // it is; 12.5 moves it to 12500.
  connect(edit, &QLineEdit::textEdited, this, [this, spin](const QString& text) {
    const std::optional<double> value = ParseDecimalNumber(text);
    if (!value) return;
    const double us = std::trunc(*value * 1000.0);
    if (us >= double(min_) && us <= double(max_)) spin->SetPos(int64_t(us));
  });
}

// Builds the form and stores the limits but fills and connects nothing, so that a derived dialog
// with another template can show the values its own way and still use accept().
CExposureTimeDlg::CExposureTimeDlg(int templateId, uint32_t min, uint32_t max, uint32_t current, QWidget* parent)
    : QDialog(parent), min_(min), max_(max) {
  (void)current;  // the forms show it in their own way
  BuildModalDialog(*this, templateId);
}

void CExposureTimeDlg::accept() {
  const std::optional<uint32_t> entered = ReadMilliseconds(*this, min_, max_);
  if (!entered) return;
  value = *entered;
  QDialog::accept();
}

CExposureTimeSecDlg::CExposureTimeSecDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent)
    : QDialog(parent), min_(min), max_(max) {
  BuildModalDialog(*this, kTemplateExposureTimeSec);
  Control<QLabel>(*this, 1410)->setText(RangeText(FormatExposureTime(min), FormatExposureTime(max), ""));
  struct Field {
    int edit, spin;
    int64_t top, value;
  };
  // The current time is split over three fields: 2,345,678 microseconds show as 2 s, 345 ms and
  // 678 us. The lower two accept up to 999,999, so 1500 ms need not be carried into seconds.
  const Field fields[] = {{1434, 1431, max / 1'000'000, current / 1'000'000},
                          {1039, 1149, 999'999, (current % 1'000'000) / 1000},
                          {1435, 1154, 999'999, current % 1000}};
  for (const Field& f : fields) {
    QLineEdit* edit = Edit(*this, f.edit);
    CUpDownCtrl* spin = Spin(*this, f.spin);
    // Six digits are just enough for 999,999.
    edit->setMaxLength(6);
    spin->SetRange(0, f.top);
    spin->SetPos(f.value);
    edit->setText(QString::number(f.value));
    connect(spin, &CUpDownCtrl::positionChanged, edit, [edit](int64_t p) { edit->setText(QString::number(p)); });
  }
}

// Adds up the three fields in microseconds. Empty fields add nothing, so three empty fields make
// 0, which then has to pass the range check like any other total.
void CExposureTimeSecDlg::accept() {
  double total = 0;
  struct Field {
    int edit;
    double scale;
    bool whole;
  };
  // Microseconds must be whole, while the other two may have decimals: 1.5 s and 250 ms make
  // 1,750,000. The fields are checked in this order, and the first bad one gets the focus.
  for (const Field& f : {Field{1435, 1, true}, Field{1039, 1000, false}, Field{1434, 1'000'000, false}}) {
    QLineEdit* edit = Edit(*this, f.edit);
    const std::string text = Trimmed(edit->text());
    if (text.empty()) continue;
    std::optional<double> number;
    if (f.whole) {
      if (const std::optional<uint64_t> n = ParseUnsigned(text, 10)) number = double(*n);
    } else {
      number = ParseDecimalNumber(edit->text());
    }
    // A negative part is refused on its own, even if the other fields would bring the sum into
    // range.
    if (!number || *number < 0) {
      Refuse(*this, edit, "ids_exptimeinvalid");
      return;
    }
    total += *number * f.scale;
  }
  total = std::trunc(total);
  if (total < double(min_) || total > double(max_)) {
    ShowExposureRangeError(min_, max_, MessageIcon::Information, this);
    return;
  }
  value = uint32_t(total);
  QDialog::accept();
}

// Limits, current value and result are whole milliseconds here, not microseconds as in the other
// exposure dialogs.
CExposureTimeFbsHisDlg::CExposureTimeFbsHisDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent)
    : QDialog(parent), min_(min), max_(max) {
  BuildModalDialog(*this, kTemplateExposureTimeFbsHis);
  CUpDownCtrl* spin = Spin(*this, 1149);
  spin->SetRange(min, max);
  spin->SetPos(current);
  QLineEdit* edit = Edit(*this, 1039);
  Control<QLabel>(*this, 1410)->setText(RangeText(QString::number(min), QString::number(max), " ms"));
  edit->setText(QString::number(current));
  connect(spin, &CUpDownCtrl::positionChanged, edit, [edit](int64_t p) { edit->setText(QString::number(p)); });
}

void CExposureTimeFbsHisDlg::accept() {
  QLineEdit* edit = Edit(*this, 1039);
  const std::optional<uint64_t> ms = ParseUnsigned(Trimmed(edit->text()), 10);
  if (!ms) {
    Refuse(*this, edit, "ids_exptimeinvalid");
    return;
  }
  if (*ms < min_ || *ms > max_) {
    // Named in microseconds, as every exposure range is.
    const auto us = [](uint64_t v) { return uint32_t(std::min<uint64_t>(v * 1000, UINT32_MAX)); };
    // The conversion multiplies in 64 bits and stops at the largest uint32_t, so a limit of
    // 5,000,000 ms is passed as 4,294,967,295 instead of wrapping to a small number.
    ShowExposureRangeError(us(min_), us(max_), MessageIcon::Information, this);
    return;
  }
  value = uint32_t(*ms);
  QDialog::accept();
}

QString SamMilliseconds(uint32_t us) {
  // Whole milliseconds return early, since stripping the zeros of "2.000" would leave "2." behind.
  // Otherwise a non-zero decimal stops the stripping: 1050 gives "1.050" and then "1.05".
  if (us % 1000 == 0) return QString::number(us / 1000);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u", us / 1000, us % 1000);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  return QString::fromLatin1(shown);
}

// Takes over accept() from the base, so typed milliseconds still come back as microseconds; only
// the way the numbers are shown differs.
CExposureTimeSamDlg::CExposureTimeSamDlg(uint32_t min, uint32_t max, uint32_t current, QWidget* parent)
    : CExposureTimeDlg(kTemplateExposureTimeSam, min, max, current, parent) {
  Control<QLabel>(*this, 1410)->setText(RangeText(SamMilliseconds(min), SamMilliseconds(max), " ms"));
  Edit(*this, 1039)->setText(SamMilliseconds(current));
}

CGainDlg::CGainDlg(uint16_t min, uint16_t max, uint16_t current, QWidget* parent)
    : QDialog(parent), min_(min), max_(max) {
  BuildModalDialog(*this, kTemplateGain);
  CUpDownCtrl* spin = Spin(*this, 1149);
  spin->SetRange(min, max);
  spin->SetPos(current);
  QLineEdit* edit = Edit(*this, 1039);
  Control<QLabel>(*this, 1410)->setText(RangeText(QString::number(min), QString::number(max), ""));
  edit->setText(QString::number(current));
  connect(spin, &CUpDownCtrl::positionChanged, edit, [edit](int64_t p) { edit->setText(QString::number(p)); });
}

void CGainDlg::accept() {
  uint16_t entered = 0;
  // ReadShortField has already shown its message when it fails. An empty field arrives as 0 and is
  // refused below if the minimum is higher.
  if (!ReadShortField(*this, 1039, &entered, 10)) return;
  if (entered < min_ || entered > max_) {
    Refuse(*this, Edit(*this, 1039), "ids_outofrange");
    return;
  }
  this->value = entered;
  QDialog::accept();
}

}  // namespace kestrix::camera
