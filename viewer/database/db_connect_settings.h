// The connection settings behind the connect dialog and the wizard's first page, and
// their place in the profile section "Db". The password never goes into the profile:
// the password store keeps it and the profile holds its marker.
#pragma once

#include <QString>
#include <QStringList>

#include "db_dialect.h"
#include "db_password.h"

class ProfileStore;

// Where the settings live: the user's profile, the password store, and the folder
// of SQLite database files (the per-user data folder).
struct DbSettingsPlace {
  ProfileStore* profile = nullptr;
  DbPasswordStore* passwords = nullptr;
  QString sqlite_folder;
};

struct DbConnectSettings {
  QStringList drivers;  // the usable drivers, in the driver manager's order
  int selected = -1;    // -1: none
  QString server;
  QString user;
  QString password;
  QString database;
  bool auto_connect = false;

  // The stored values: the stored driver when listed (ignoring case), else with no
  // stored driver the SQLite driver when listed, else the first; "Host" defaults to
  // "localhost" and "Db" to "DIMAGE".
  void Init(QStringList usable_drivers, const DbSettingsPlace& place);
  // A driver is selected and the trimmed server and database name are given, the
  // name a valid identifier.
  bool Validate() const;
  QString Driver() const { return selected >= 0 && selected < drivers.size() ? drivers[selected] : QString(); }
  // The values for a connection, trimmed as the dialog reads them.
  DbConnectValues Values(const DbSettingsPlace& place) const;
  // "AutoConnect" from the check box (written when the fields are read).
  void SaveAutoConnect(const DbSettingsPlace& place) const;
  // "Source", "Host", "User", "Password" (its marker) and "Db". False when no password
  // store took a non-empty password: the profile then holds an empty value.
  bool Save(const DbSettingsPlace& place) const;
};

// The values stored in the profile for an automatic connection or a reconnection (the
// password read from its store; no default database name).
DbConnectValues LoadDbConnectValues(const DbSettingsPlace& place);
// Why stored values may not be used for an automatic connection (empty: they may): the
// profile is a file anyone with the user's rights can edit, so its values pass the
// connect dialog's rules first (a listed driver, a server, a database name of letters
// and digits) before they reach a driver or a file name.
QString StoredDbValuesRefusal(const DbConnectValues& values, const QStringList& usable_drivers);
