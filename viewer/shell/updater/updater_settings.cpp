#include "updater_settings.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kestrix::updater {

UpdaterConfig LoadUpdaterConfig(const QSettings& system, const std::string& product,
                                const std::string& current_version) {
  UpdaterConfig c;
  c.product = product;
  c.current_version = current_version;
  const QVariant keys = system.value(QStringLiteral("Updater/PublisherKeys"));
  // A list holds one key per entry; a single text may hold several PEM blocks.
  for (const QString& k : keys.toStringList()) {
    if (!k.trimmed().isEmpty()) c.publisher_keys.push_back(k.toStdString());
  }
  c.ca_file = system.value(QStringLiteral("Updater/CaFile")).toString().toStdString();
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  c.setup_folder = QDir(data).filePath(QStringLiteral("patchwell/") + QString::fromStdString(product))
                       .toStdString();
  c.now = [] { return QDateTime::currentSecsSinceEpoch(); };
  return c;
}

std::string UpdateLogPath(const std::string& product) {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(docs).filePath(QString::fromStdString(product) + QStringLiteral("/patchwell.log"))
      .toStdString();
}

}  // namespace kestrix::updater
