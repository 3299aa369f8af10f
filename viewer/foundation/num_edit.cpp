/*
 * Checks, steps and formats the number held in a line edit. CheckText turns text into a check code
 * and, when valid, a float; Verify, IsValid, GetValue and the key handler go through it and hand
 * the code to Report, which shows a message only when the clear-invalid flag is set. SetValue is
 * the way back from number to text, and the count of decimals it prints with only grows during the
 * life of the control.
 */
#include "num_edit.h"

#include <QKeyEvent>
#include <algorithm>
#include <QRegularExpression>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "message_box_sink.h"

const char* const CNumEdit::kOutOfRangeText = "Given value is out of range.\n";
const char* const CNumEdit::kNotANumberText = "Characters must be a number.\n";

bool ParseDecimalNumber(const QString& text, double* value) {
  // from_chars also accepts "inf" and "nan" and stops quietly at the first character that does not
  // fit, so the whole text has to match this pattern first.
  static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString trimmed = text.trimmed();
  if (!kDecimal.match(trimmed).hasMatch()) return false;
  std::string digits = trimmed.toStdString();
  const bool negative = digits[0] == '-';
  // from_chars refuses a leading plus. The minus goes too and is applied to the result at the end.
  if (digits[0] == '+' || digits[0] == '-') digits.erase(0, 1);
  double v = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (error == std::errc::result_out_of_range) {
    // A finite decimal beyond double: larger than any range, or as good as zero.
    // (the sign is gone, so a minus can only be the exponent's).
    v = std::strchr(digits.c_str(), '-') ? 0.0 : DBL_MAX;
  } else if (error != std::errc() || end != digits.data() + digits.size()) {
    return false;
  }
  *value = negative ? -v : v;
  return true;
}

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent), minimum_(-FLT_MAX), maximum_(FLT_MAX) {}

void CNumEdit::ChangeAmount(int steps) {
  // Invalid text counts as the minimum here. The sum is clamped, so a step past the end lands on
  // it: 0.0999 plus 0.0001 with maximum 0.0999 stays 0.0999.
  const double wanted = double(GetValue()) + double(steps) * step_;
  SetValue(float(std::clamp(wanted, double(minimum_), double(maximum_))));
}

float CNumEdit::GetDelta() const { return step_; }
void CNumEdit::SetDelta(float step) { step_ = step; }

void CNumEdit::GetRange(float& minimum, float& maximum) const {
  minimum = minimum_;
  maximum = maximum_;
}

void CNumEdit::SetRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

int CNumEdit::GetClearInvalid() const { return clearInvalid_; }
void CNumEdit::SetClearInvalid(int flag) { clearInvalid_ = flag; }

int CNumEdit::CheckText(const QString& text, float* number) const {
  if (text == QLatin1String("+") || text == QLatin1String("-")) return SignOnly;
  double v = 0;
  if (!ParseDecimalNumber(text, &v)) return NotANumber;
  // Compared as the float the control keeps, so a shown maximum checks valid.
  if (std::fabs(v) > FLT_MAX) return OutOfRange;
  // Converting a double beyond the float range is undefined, so the magnitude test has to stand
  // before this line.
  const float f = float(v);
  if (f > maximum_ || f < minimum_) return OutOfRange;
  // Written only for a valid text, so callers can preset their fallback.
  if (number) *number = f;
  return Valid;
}

int CNumEdit::Report(int code) {
  if (clearInvalid_ && code == OutOfRange) ShowMessageBox(this, QString::fromLatin1(kOutOfRangeText), MessageIcon::Error);
  if (clearInvalid_ && code == NotANumber) ShowMessageBox(this, QString::fromLatin1(kNotANumberText), MessageIcon::Error);
  return code;
}

int CNumEdit::Verify(const QString& text) { return Report(CheckText(text, nullptr)); }

int CNumEdit::IsValid() { return Verify(text()); }

void CNumEdit::UpdateDecimals(float value) {
  char printed[64];
  // %G drops trailing zeros: 0.25 gives "0.25" and two decimals, 3 gives "3", which has no point
  // and changes nothing.
  std::snprintf(printed, sizeof printed, "%G", double(value));
  const char* dot = std::strchr(printed, '.');
  if (!dot) return;
  const size_t candidate = std::strlen(dot + 1);
  if (candidate > decimals_) decimals_ = uint8_t(std::min<size_t>(candidate, 255));
}

QByteArray CNumEdit::ConstructFormat(float value) {
  UpdateDecimals(value);
  return QByteArray("%.") + QByteArray::number(decimals_) + 'f';
}

bool CNumEdit::SetValue(float value) {
  // Put as a negated test so that NaN, which fails both comparisons, is refused too.
  if (!(value >= minimum_ && value <= maximum_)) return false;
  UpdateDecimals(value);
  setText(QString::asprintf("%.*f", int(decimals_), double(value)));
  return true;
}

float CNumEdit::GetValue() {
  float number = minimum_;
  return Report(CheckText(text(), &number)) == Valid ? number : minimum_;
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Keys that produce no text, such as the arrows, go straight to the base class without a check.
  if (typed.isEmpty()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (typed == QLatin1String(" ")) {
    event->accept();
    return;
  }
  // Remembered quietly: the user is told about what the key made, not about
  // the text before it.
  float remembered = minimum_;
  if (CheckText(text(), &remembered) != Valid) remembered = minimum_;
  QLineEdit::keyPressEvent(event);
  float now = 0;
  const int code = Report(CheckText(text(), &now));
  // SignOnly matches neither branch: a lone minus stays, and the next digit can complete it.
  if (code == Valid) {
    UpdateDecimals(now);
  } else if (code == OutOfRange || code == NotANumber) {
    // With maximum 100, typing 5 after 12 makes 125, and 12 is printed again. It is selected, so
    // the next key replaces it.
    SetValue(remembered);
    selectAll();
  }
}
