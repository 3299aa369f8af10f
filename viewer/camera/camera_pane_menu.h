// The camera pane's temperature history and its export as CSV.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix::camera {

struct TemperatureEntry {
  int64_t seconds;  // since 1970
  int16_t tenths;   // of a degree Celsius
};

// One CSV line: the local time and the temperature in degrees, with its newline.
std::string TemperatureCsvLine(const TemperatureEntry& entry);
// Writes every entry; false when the file cannot be written (nothing is reported).
bool WriteTemperatureCsv(const QString& path, const std::vector<TemperatureEntry>& log);

}  // namespace kestrix::camera
