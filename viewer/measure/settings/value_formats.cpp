#include "value_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kestrix {

QString FormatValue(double value, int decimals, QChar separator) {
  if (!std::isfinite(value)) return QString::number(value);
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, kMaxDecimals));
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  if (separator != QLatin1Char('.')) text.replace(QLatin1Char('.'), separator);
  return text;
}

QString FormatPoint(double x, double y, int decimals, QChar separator) {
  const QString parting = separator == QLatin1Char(',') ? QStringLiteral("; ") : QStringLiteral(", ");
  return QLatin1Char('(') + FormatValue(x, decimals, separator) + parting + FormatValue(y, decimals, separator) +
         QLatin1Char(')');
}

}  // namespace kestrix
