/*
 * Turns numbers into fixed-point text and joins one or two of them into the form asked for. A
 * small table says what stands around and between the numbers, and each number passes through the
 * same single-value formatter.
 */
#include "value_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kestrix {

namespace {

// What surrounds the numbers of each form; the parting goes between two numbers or
// after the one number of a list item.
struct ValueFormRow {
  ValueForm form;
  const char* open;
  int numbers;
  bool parted_after;
  const char* close;
};

constexpr ValueFormRow kValueForms[] = {
    {.form = ValueForm::kSingle, .open = "", .numbers = 1, .parted_after = false, .close = ""},
    {.form = ValueForm::kPoint, .open = "(", .numbers = 2, .parted_after = false, .close = ")"},
    {.form = ValueForm::kPair, .open = "", .numbers = 2, .parted_after = false, .close = ""},
    {.form = ValueForm::kListItem, .open = "", .numbers = 1, .parted_after = true, .close = ""},
};

}  // namespace

QString FormatValue(double value, int decimals, QChar separator) {
  // Infinities and NaN have no decimals and skip the separator step.
  if (!std::isfinite(value)) return QString::number(value);
  // The longest text, -DBL_MAX at six decimals, takes 1 + 309 + 1 + 6 = 317 characters. to_chars
  // adds no terminating zero, so the length comes from the returned pointer.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, kMaxDecimals));
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  if (separator != QLatin1Char('.')) text.replace(QLatin1Char('.'), separator);
  return text;
}

QString FormatValues(ValueForm form, double first, double second, int decimals, QChar separator) {
  const auto row = std::ranges::find(kValueForms, form, &ValueFormRow::form);
  // A value outside the enumeration has no row and gives an empty string.
  if (row == std::end(kValueForms)) return {};
  const QString parting = separator == QLatin1Char(',') ? QStringLiteral("; ") : QStringLiteral(", ");
  QString text = QString::fromLatin1(row->open) + FormatValue(first, decimals, separator);
  if (row->numbers == 2) text += parting + FormatValue(second, decimals, separator);
  if (row->parted_after) text += parting;
  return text + QString::fromLatin1(row->close);
}

}  // namespace kestrix
