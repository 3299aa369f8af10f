/*
 * Moves whole settings files between disk and memory and turns what goes wrong into report
 * entries. Loaders call ReadSettingsFile, check the bytes themselves and pass a failed file to
 * RefuseSettingsFile, which the size check here uses too. Writers go through WriteSettingsFile.
 * The two text functions later turn the collected entries into messages.
 */
#include "settings_files.h"

#include <QFile>
#include <QFileInfo>

#include "replace_file.h"

namespace kestrix {

std::optional<std::string> ReadSettingsFile(const QString& path, SettingsFileReport* report) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  if (file.size() > kMaxSettingsFileBytes) {
    // Closed before the refusal renames it, as some platforms do not rename an open file.
    file.close();
    RefuseSettingsFile(path, QStringLiteral("larger than %1 bytes").arg(kMaxSettingsFileBytes), report);
    return std::nullopt;
  }
  // Asks for one byte above the limit, so a file that grew after the size check is noticed instead
  // of being silently cut.
  const QByteArray bytes = file.read(kMaxSettingsFileBytes + 1);
  if (bytes.size() > kMaxSettingsFileBytes) {
    file.close();
    RefuseSettingsFile(path, QStringLiteral("larger than %1 bytes").arg(kMaxSettingsFileBytes), report);
    return std::nullopt;
  }
  return bytes.toStdString();
}

void RefuseSettingsFile(const QString& path, const QString& reason, SettingsFileReport* report) {
  if (!report) return;
  const QString bad = path + QStringLiteral(".bad");
  // QFile::rename does not overwrite, so an older ".bad" file has to go first.
  QFile::remove(bad);
  const bool kept = QFile::rename(path, bad);
  report->refused.push_back({path, kept ? bad : QString(), reason});
}

bool WriteSettingsFile(const QString& path, std::string_view bytes, SettingsFileReport* report) {
  // An empty path fails without touching the disk and gets its own reason below.
  if (!path.isEmpty() && ReplaceFileWith(path.toStdString(), bytes)) return true;
  if (report) {
    report->unwritten.push_back(
        {path, path.isEmpty() ? QStringLiteral("no settings folder") : QStringLiteral("the file could not be written")});
  }
  return false;
}

QString RefusedSettingsFilesText(const SettingsFileReport& report) {
  if (report.refused.empty()) return {};
  QString text = QStringLiteral(
      "These settings files could not be read and were left aside; the defaults are used instead:\n");
  for (const RefusedSettingsFile& f : report.refused) {
    text += QStringLiteral("\n%1: %2").arg(QFileInfo(f.path).fileName(), f.reason);
    text += f.kept_as.isEmpty() ? QStringLiteral(" (it could not be kept)")
                                : QStringLiteral(" (kept as %1)").arg(f.kept_as);
  }
  return text;
}

QString UnwrittenSettingsFilesText(const SettingsFileReport& report) {
  QString text;
  for (const UnwrittenSettingsFile& f : report.unwritten) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QStringLiteral("The settings file \"%1\" was not saved (%2); the previous one is kept.")
                .arg(f.path, f.reason);
  }
  return text;
}

}  // namespace kestrix
