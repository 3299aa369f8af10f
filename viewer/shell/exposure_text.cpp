#include "exposure_text.h"

#include <cstdio>

#include "xlate_qt.h"

namespace kestrix {

namespace {

// The microseconds below a millisecond as decimals: one, two or three digits,
// whichever loses no precision.
QString Decimals(uint32_t us) {
  char text[12];  // room for any uint32_t, though `us` is below 1000
  if (us % 100 == 0) {
    std::snprintf(text, sizeof text, "%u", us / 100);
  } else if (us % 10 == 0) {
    std::snprintf(text, sizeof text, "%02u", us / 10);
  } else {
    std::snprintf(text, sizeof text, "%03u", us);
  }
  return QString::fromLatin1(text);
}

}  // namespace

QString FormatExposureTime(uint32_t microseconds) {
  const uint32_t s = microseconds / 1000000;
  const uint32_t ms = (microseconds % 1000000) / 1000;
  const uint32_t us = microseconds % 1000;
  const QString seconds = s != 0 ? QString::number(s) + QLatin1Char('s') : QString();
  if (us == 0) {
    // Whole milliseconds; with seconds, a zero millisecond part is left out.
    if (s != 0 && ms == 0) return seconds;
    return seconds + QString::number(ms) + QLatin1String("ms");
  }
  // Without seconds the millisecond part is always written ("0.5ms"); with
  // seconds a zero one is not ("1s.5ms").
  const QString whole = (s == 0 || ms != 0) ? QString::number(ms) : QString();
  return seconds + whole + QLatin1Char('.') + Decimals(us) + QLatin1String("ms");
}

void ShowExposureRangeError(uint32_t minimum, uint32_t maximum, MessageIcon icon, QWidget* parent) {
  const std::string text = xlate_format("ids_exptimeoutofrange", FormatExposureTime(minimum).toStdString(),
                                        FormatExposureTime(maximum).toStdString());
  ShowMessageBox(parent, QString::fromStdString(text), icon);
}

}  // namespace kestrix
