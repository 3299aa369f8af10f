/*
 * Moves the connection settings between the profile, the password store and the records used by
 * dialogs and connections. Init fills a dialog's record against the usable drivers, and Save
 * writes it back trimmed. LoadDbConnectValues serves connections made without a dialog, with
 * StoredDbValuesRefusal as the check on its result. Passwords are looked up by driver, server,
 * user and database together, so loading must use the same four texts as saving.
 */
#include "db_connect_settings.h"

#include <string>

#include "profile_store.h"
#include "sql_text.h"

namespace {

constexpr char kSection[] = "Db";

// Without a profile the fallback is returned, so callers need no check of their own.
QString ReadText(const DbSettingsPlace& place, const char* key, const char* fallback = "") {
  if (!place.profile) return QString::fromUtf8(fallback);
  return QString::fromStdString(place.profile->GetProfileString(kSection, key, fallback));
}

void WriteText(const DbSettingsPlace& place, const char* key, const QString& value) {
  if (place.profile) place.profile->WriteProfileString(kSection, key, value.toStdString());
}

QString ReadPassword(const DbSettingsPlace& place, const QString& driver, const QString& server,
                     const QString& user, const QString& database) {
  const QString stored = ReadText(place, "Password");
  // An empty marker means no password was kept, and the store is not asked.
  if (stored.isEmpty() || !place.passwords) return {};
  return place.passwords->Load(DbPasswordKey(driver, server, user, database), stored);
}

}  // namespace

void DbConnectSettings::Init(QStringList usable_drivers, const DbSettingsPlace& place) {
  drivers = std::move(usable_drivers);
  const QString source = ReadText(place, "Source");
  // With the drivers "MySQL ODBC" and "SQLite3", a stored "sqlite3" gives 1, nothing stored gives
  // 1 through the SQLite search, and a stored name that is not listed gives 0. An empty list
  // leaves -1.
  selected = -1;
  for (qsizetype i = 0; i < drivers.size() && !source.isEmpty(); ++i)
    if (drivers[i].compare(source, Qt::CaseInsensitive) == 0) selected = int(i);
  if (selected < 0 && source.isEmpty())
    for (qsizetype i = 0; i < drivers.size() && selected < 0; ++i)
      if (DetectDbDialect(drivers[i]) == kDbSqlite) selected = int(i);
  if (selected < 0 && !drivers.isEmpty()) selected = 0;
  server = ReadText(place, "Host", "localhost");
  user = ReadText(place, "User");
  database = ReadText(place, "Db", "DIMAGE");
  // Uses the stored driver name, not the selected one: the password was saved under that name,
  // even if the driver is no longer listed.
  password = ReadPassword(place, source, server, user, database);
  auto_connect = place.profile && place.profile->GetProfileInt(kSection, "AutoConnect", 0) != 0;
}

// Tests trimmed texts because Values passes on trimmed ones.
bool DbConnectSettings::Validate() const {
  return selected >= 0 && selected < drivers.size() && !server.trimmed().isEmpty() &&
         IsValidDbIdentifier(database.trimmed());
}

DbConnectValues DbConnectSettings::Values(const DbSettingsPlace& place) const {
  // Filled by position, so the order must follow the members of DbConnectValues; `true` is
  // with_database.
  return {Driver(), server.trimmed(), user.trimmed(), password.trimmed(), database.trimmed(), true,
          place.sqlite_folder};
}

void DbConnectSettings::SaveAutoConnect(const DbSettingsPlace& place) const {
  if (place.profile) place.profile->WriteProfileInt(kSection, "AutoConnect", auto_connect ? 1 : 0);
}

bool DbConnectSettings::Save(const DbSettingsPlace& place) const {
  // The trimmed values go both into the profile and into the password key. A server typed as " db1
  // " is written and keyed as "db1", so a later load builds the same key.
  const DbConnectValues v = Values(place);
  WriteText(place, "Source", v.driver);
  WriteText(place, "Host", v.server);
  WriteText(place, "User", v.user);
  WriteText(place, "Db", v.database);
  // Starts as a present but empty marker, so an empty password clears the profile's value and
  // counts as success. Only nullopt, from a missing or refusing store, makes the result false.
  std::optional<QString> stored = QString();
  if (!v.password.isEmpty())
    stored = place.passwords ? place.passwords->Save(DbPasswordKey(v.driver, v.server, v.user, v.database), v.password)
                             : std::nullopt;
  // Never the password itself: with no store taking it the value stays empty.
  WriteText(place, "Password", stored.value_or(QString()));
  return stored.has_value();
}

DbConnectValues LoadDbConnectValues(const DbSettingsPlace& place) {
  DbConnectValues v;
  // Taken as stored, without matching it to the usable drivers.
  v.driver = ReadText(place, "Source");
  v.server = ReadText(place, "Host", "localhost");
  v.user = ReadText(place, "User");
  v.database = ReadText(place, "Db");
  v.password = ReadPassword(place, v.driver, v.server, v.user, v.database);
  v.sqlite_folder = place.sqlite_folder;
  return v;
}

// Gives the first reason that applies, in the order driver, server, database name. The name is
// tested untrimmed, since these values are used as they stand.
QString StoredDbValuesRefusal(const DbConnectValues& values, const QStringList& usable_drivers) {
  if (!usable_drivers.contains(values.driver, Qt::CaseInsensitive))
    return QStringLiteral("The saved database driver \"%1\" is not installed.").arg(values.driver);
  if (values.server.trimmed().isEmpty()) return QStringLiteral("The saved database server is empty.");
  if (!IsValidDbIdentifier(values.database))
    return QStringLiteral("The saved database name \"%1\" is not a name of letters and digits.").arg(values.database);
  return {};
}
