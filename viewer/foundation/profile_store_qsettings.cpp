#include "profile_store_qsettings.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace {

QString Path(std::string_view section, std::string_view value) {
  return QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') +
         QString::fromUtf8(value.data(), qsizetype(value.size()));
}

}  // namespace

QSettingsProfileStore::QSettingsProfileStore(const QString& company, const QString& product)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, company, product)) {}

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
