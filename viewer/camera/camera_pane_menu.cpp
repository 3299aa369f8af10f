#include "camera_pane_menu.h"

#include <QFile>

#include <cstdio>
#include <ctime>

namespace kestrix::camera {

std::string TemperatureCsvLine(const TemperatureEntry& entry) {
  const std::time_t t = std::time_t(entry.seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char line[96];
  // The process keeps the C locale: the decimal point is a point.
  std::snprintf(line, sizeof line, "\"%04d%02d%02dT%02d:%02d:%02d\", %.1f\n", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, entry.tenths / 10.0);
  return line;
}

bool WriteTemperatureCsv(const QString& path, const std::vector<TemperatureEntry>& log) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  for (const TemperatureEntry& entry : log) {
    const std::string line = TemperatureCsvLine(entry);
    if (file.write(line.data(), qint64(line.size())) != qint64(line.size())) return false;
  }
  return file.flush();
}

}  // namespace kestrix::camera
