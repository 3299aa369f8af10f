/*
 * Reads single values from a system-wide INI file through QSettings, each under a "section/value"
 * key, and returns the caller's fallback, or no value for binary data, when the key is missing.
 */
#include "system_profile.h"

#include <QSettings>

namespace kestrix {
namespace {

QString Key(std::string_view section, std::string_view value) {
  return QString::fromUtf8(section.data(), qsizetype(section.size())) + QLatin1Char('/') +
         QString::fromUtf8(value.data(), qsizetype(value.size()));
}

}  // namespace

SystemProfileStore::SystemProfileStore(const QString& company, const QString& product)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope, company,
                                            product)) {
  // Without this, a key missing from the product's file would be looked up in the company-wide one
  // as well.
  settings_->setFallbacksEnabled(false);
}

SystemProfileStore::~SystemProfileStore() = default;

int SystemProfileStore::GetProfileInt(std::string_view section, std::string_view value,
                                      int fallback) const {
  const QVariant v = settings_->value(Key(section, value));
  if (!v.isValid()) return fallback;
  bool ok = false;
  const QString text = v.toString().trimmed();
  // Hex goes through unsigned so that all 32 bits fit: "0xFFFFFFFF" gives -1, while decimal
  // "4294967295" overflows int and gives the fallback, as do "12abc" and a bare "0x".
  const int number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                         ? int(text.mid(2).toUInt(&ok, 16))
                         : text.toInt(&ok, 10);
  return ok ? number : fallback;
}

std::string SystemProfileStore::GetProfileString(std::string_view section, std::string_view value,
                                                 std::string_view fallback) const {
  const QVariant v = settings_->value(Key(section, value));
  return v.isValid() ? v.toString().toStdString() : std::string(fallback);
}

std::optional<std::vector<uint8_t>> SystemProfileStore::GetProfileBinary(std::string_view section,
                                                                         std::string_view value) const {
  const QVariant v = settings_->value(Key(section, value));
  // A missing key and a plain text both fail this type test; a stored but empty byte array passes
  // and gives an empty vector.
  if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
  const QByteArray bytes = v.toByteArray();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace kestrix
