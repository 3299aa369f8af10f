/*
 * Each read or write opens its own short-lived QSettings for the owner passed in, so calls share
 * no settings object.
 */
#include "settings_group.h"

#include <QSettings>

#include <mutex>

#include "engine_state.h"

namespace vgrab {
namespace {

// QSettings cannot be copied or moved, so the unnamed result is built directly in the caller.
QSettings open(const SettingsOwner& owner) {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(owner.company),
                   QString::fromStdString(owner.product));
}

// The slash makes the group: "gain" becomes "vgrab/gain".
QString path(const char* key) { return QStringLiteral("vgrab/") + QLatin1String(key); }

}  // namespace

int64_t read_setting(const SettingsOwner& owner, const char* key, int64_t fallback) {
  if (owner.empty()) return fallback;
  const QVariant v = open(owner).value(path(key));
  bool ok = false;
  // `ok` is false for an absent value as well as for text such as "abc"; "12" gives 12.
  const qlonglong n = v.toLongLong(&ok);
  return ok ? n : fallback;
}

void write_setting(const SettingsOwner& owner, const char* key, int64_t value) {
  if (owner.empty()) return;
  QSettings s = open(owner);
  s.setValue(path(key), QVariant::fromValue<qlonglong>(value));
  s.sync();
}

std::string read_text_setting(const SettingsOwner& owner, const char* key, const std::string& fallback) {
  if (owner.empty()) return fallback;
  const QVariant v = open(owner).value(path(key));
  if (!v.isValid() || !v.canConvert<QString>()) return fallback;
  return v.toString().toStdString();
}

void write_text_setting(const SettingsOwner& owner, const char* key, const std::string& value) {
  if (owner.empty()) return;
  QSettings s = open(owner);
  s.setValue(path(key), QString::fromStdString(value));
  s.sync();
}

SettingsOwner engine_settings_owner() {
  Engine& e = engine();
  // The copy is complete before the lock is released, so callers can use it without holding the
  // mutex.
  std::lock_guard lock(e.mutex);
  return e.owner;
}

}  // namespace vgrab
