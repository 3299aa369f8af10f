/*
 * Keeps the record of one product as four values in its own QSettings group. Each call opens a
 * fresh QSettings through Open(), which enters that group before a key is touched, so no settings
 * are held between calls. Reading checks only presence and type; the limits on the values are left
 * to AcceptRecord.
 */
#include "settings_record_store.h"

namespace kestrix::updater {
namespace {

// A comma-separated INI value arrives as a string list; it counts as missing instead of being
// converted.
std::optional<std::string> Text(const QSettings& s, const char* key) {
  const QVariant v = s.value(QLatin1String(key));
  if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString().toStdString();
}

std::optional<int64_t> Number(const QSettings& s, const char* key) {
  const QVariant v = s.value(QLatin1String(key));
  if (!v.isValid()) return std::nullopt;
  bool ok = false;
  // An INI file gives numbers back as text, so both forms are taken; "soon" leaves `ok` false.
  const qlonglong n = v.typeId() == QMetaType::QString ? v.toString().toLongLong(&ok, 10)
                                                       : v.toLongLong(&ok);
  return ok ? std::optional<int64_t>(n) : std::nullopt;
}

}  // namespace

SettingsRecordStore::SettingsRecordStore(std::string product, std::string settings_file)
    : product_(std::move(product)), file_(std::move(settings_file)) {}

std::unique_ptr<QSettings> SettingsRecordStore::Open() const {
  auto s = file_.empty()
               ? std::make_unique<QSettings>(QStringLiteral("Halvane"), QStringLiteral("patchwell"))
               : std::make_unique<QSettings>(QString::fromStdString(file_), QSettings::IniFormat);
  s->beginGroup(QString::fromStdString(product_));
  return s;
}

std::optional<StoredRecord> SettingsRecordStore::Read() {
  const auto s = Open();
  // One key is enough for a record with gaps, which the caller can then clear.
  if (s->childKeys().isEmpty()) return std::nullopt;
  return StoredRecord{Text(*s, "version"), Text(*s, "sha256"), Text(*s, "setup"), Number(*s, "time")};
}

bool SettingsRecordStore::Write(const UpdateRecord& r) {
  const auto s = Open();
  s->setValue(QStringLiteral("version"), QString::fromStdString(r.version));
  s->setValue(QStringLiteral("sha256"), QString::fromStdString(r.sha256));
  s->setValue(QStringLiteral("setup"), QString::fromStdString(r.setup));
  s->setValue(QStringLiteral("time"), static_cast<qlonglong>(r.time));
  // Flushes now, so that status() covers the file access too.
  s->sync();
  return s->status() == QSettings::NoError;
}

void SettingsRecordStore::Clear() {
  const auto s = Open();
  // Removes the whole group entered by Open(); other products' groups stay.
  s->remove(QString());
  s->sync();
}

}  // namespace kestrix::updater
