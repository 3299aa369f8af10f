#include "profile_store_qsettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QSettings takes '/' and '\\' in a key as group separators, so a value name holding
// them (a camera model's name) would become a group of its own. They are stored as
// the private-use characters U+F02F and U+F05C, which no typed name holds; names
// without them are stored as they were.
QString Path(std::string_view section, std::string_view value) {
  QString name = QString::fromUtf8(value.data(), qsizetype(value.size()));
  for (QChar& c : name) {
    if (c == u'/' || c == u'\\') c = QChar(0xF000 + c.unicode());
  }
  return QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') + name;
}

// The file lists the user's recent files and folders: it is the user's alone. QSettings
// replaces the file keeping its mode, so making it owner-only before the first write
// suffices; a file an older version made readable by others is narrowed too.
void MakeOwnerOnly(const QString& file) {
  QDir().mkpath(QFileInfo(file).path());
  const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
  ::close(fd);
}

}  // namespace

QSettingsProfileStore::QSettingsProfileStore(const QString& company, const QString& product)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, company, product)) {
  MakeOwnerOnly(settings_->fileName());
}

QString QSettingsProfileStore::FileName() const { return settings_->fileName(); }

QSettingsProfileStore::~QSettingsProfileStore() = default;

int QSettingsProfileStore::GetProfileInt(std::string_view section, std::string_view value, int fallback) const {
  const QVariant v = settings_->value(Path(section, value));
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? n : fallback;
}

std::string QSettingsProfileStore::GetProfileString(std::string_view section, std::string_view value,
                                                    std::string_view fallback) const {
  const QVariant v = settings_->value(Path(section, value));
  if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return std::string(fallback);
  return v.toString().toStdString();
}

std::optional<std::vector<uint8_t>> QSettingsProfileStore::GetProfileBinary(std::string_view section,
                                                                            std::string_view value) const {
  const QVariant v = settings_->value(Path(section, value));
  if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
  const QByteArray bytes = v.toByteArray();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool QSettingsProfileStore::WriteProfileInt(std::string_view section, std::string_view value, int data) {
  settings_->setValue(Path(section, value), data);
  return settings_->status() == QSettings::NoError;
}

bool QSettingsProfileStore::WriteProfileString(std::string_view section, std::string_view value,
                                               std::string_view data) {
  settings_->setValue(Path(section, value), QString::fromUtf8(data.data(), qsizetype(data.size())));
  return settings_->status() == QSettings::NoError;
}

bool QSettingsProfileStore::WriteProfileBinary(std::string_view section, std::string_view value,
                                               const std::vector<uint8_t>& data) {
  settings_->setValue(Path(section, value),
                      QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
  return settings_->status() == QSettings::NoError;
}

bool QSettingsProfileStore::DeleteProfileValue(std::string_view section, std::string_view value) {
  settings_->remove(Path(section, value));
  return settings_->status() == QSettings::NoError;
}

bool QSettingsProfileStore::Sync() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}
