// The private db-secret file on arbitrary bytes (another program or a damaged disk
// may have written it): never a crash; what parses writes back to the same secrets, and
// the file store reads exactly what the parser finds.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "db_password.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString folder = [] {
    const QString f = QDir::tempPath() + QStringLiteral("/db_secret_file_fuzz.") + QString::number(::getpid());
    QDir().mkpath(f);
    ::chmod(QFile::encodeName(f).constData(), 0700);
    return f;
  }();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QMap<QString, QString> secrets = ParseDbSecretText(bytes);
  if (ParseDbSecretText(DbSecretText(secrets)) != secrets) std::abort();

  FileSecretStore store(folder);
  QFile file(store.Path());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(bytes);
  file.close();
  ::chmod(QFile::encodeName(store.Path()).constData(), 0600);
  const QString key = secrets.isEmpty() ? QStringLiteral("absent") : secrets.firstKey();
  const std::optional<QString> read = store.Read(key);
  if (read != (secrets.contains(key) ? std::optional(secrets.value(key)) : std::nullopt)) std::abort();
  return 0;
}
