/*
 * Builds the paths of the per-user files and of the shipped ones. GetAppDataFilePath and
 * FindAppDataFiles join the same three parts into one folder, but the first creates it and the
 * second only reads it. Shipped files go through ProgramDataFolder, then GetModuleDataFilePath,
 * then FindHelpDocument, each built on the one before. Nothing is cached, so a changed environment
 * variable or a new file counts from the next call.
 */
#include "app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrix {

QString UserDataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString GetAppDataFilePath(const QString& home, const QString& company, const QString& product,
                           const QString& extension) {
  if (home.isEmpty() || company.isEmpty() || product.isEmpty()) return {};
  const QString folder = home + QLatin1Char('/') + company + QLatin1Char('/') + product;
  // mkpath also succeeds when the folder is already there, so later calls pass.
  if (!QDir().mkpath(folder)) return {};
  return folder + QStringLiteral("/kestrix.") + extension;
}

QStringList FindAppDataFiles(const QString& home, const QString& company, const QString& product,
                             const QString& pattern) {
  if (home.isEmpty() || company.isEmpty() || product.isEmpty()) return {};
  const QDir folder(home + QLatin1Char('/') + company + QLatin1Char('/') + product);
  // Hidden files and links are left out.
  return folder.entryList({pattern}, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
}

QString ProgramDataFolder(const QString& program_dir) {
  const QString env = qEnvironmentVariable("KESTRIX_DATA_DIR");
  // A variable that is set but empty counts as unset.
  if (!env.isEmpty()) return QDir::cleanPath(env);
  return QDir::cleanPath(program_dir + QStringLiteral("/../share/kestrix"));
}

QString GetModuleDataFilePath(const QString& program_dir, const QString& name) {
  const QString in_data = ProgramDataFolder(program_dir) + QLatin1Char('/') + name;
  if (QFileInfo::exists(in_data)) return in_data;
  const QString beside = QDir::cleanPath(program_dir) + QLatin1Char('/') + name;
  // The returned path may name no file, so callers check it, as FindHelpDocument does.
  return QFileInfo::exists(beside) ? beside : in_data;
}

}  // namespace kestrix

namespace kestrix {

QString FindHelpDocument(const QString& program_dir, const QString& language) {
  QStringList codes{QStringLiteral("en")};
  // "de" gives de, en; "en" or an empty language gives en alone, so no file is tried twice.
  if (!language.isEmpty() && language != QLatin1String("en")) codes.prepend(language);
  for (const QString& code : codes) {
    const QString path = GetModuleDataFilePath(program_dir, QStringLiteral("help/%1.pdf").arg(code));
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

}  // namespace kestrix
