// Reading and writing the per-user settings files of the measurement module. A file
// that fails its check is refused as a whole and kept beside itself as "<name>.bad",
// so the next write cannot replace the user's data for good; every file is written
// to a temporary file and renamed over the old one, so a failed write keeps it.
// The problems are collected and shown once, after the main window is up.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Larger settings files are refused before they are read.
inline constexpr int64_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

struct RefusedSettingsFile {
  QString path;
  QString kept_as;  // empty when the file could not be renamed
  QString reason;
};

struct UnwrittenSettingsFile {
  QString path;
  QString reason;
};

struct SettingsFileReport {
  std::vector<RefusedSettingsFile> refused;
  std::vector<UnwrittenSettingsFile> unwritten;
};

// The whole file, or nullopt when it does not exist or cannot be opened (no error:
// the defaults apply). A file above kMaxSettingsFileBytes is refused into `report`
// and also answers nullopt.
std::optional<std::string> ReadSettingsFile(const QString& path, SettingsFileReport* report);

// Refuses the file: renames it to "<path>.bad", replacing an older one, and records
// why. `report` may be null (nothing is renamed then either: the caller only checks).
void RefuseSettingsFile(const QString& path, const QString& reason, SettingsFileReport* report);

// Writes the whole file through a temporary file renamed over it. False (the old file
// unchanged) when that failed; the failure is recorded when `report` is given.
bool WriteSettingsFile(const QString& path, std::string_view bytes, SettingsFileReport* report);

// The text of the one warning about refused files; empty when none was refused.
QString RefusedSettingsFilesText(const SettingsFileReport& report);
// One line per file that could not be written, for the log or an error box.
QString UnwrittenSettingsFilesText(const SettingsFileReport& report);

}  // namespace kestrix
