// Dialects recognised from the ODBC driver's name, the usable-driver rule and the
// connection string each dialect gets. Pure functions: no driver manager involved.
#pragma once

#include <QString>

#include "sql_text.h"

// The first row whose text occurs in the name (ignoring case) decides; SQLite after
// the server rows, so a name holding a server's text keeps that server's dialect.
DbDialect DetectDbDialect(const QString& driver_name);

// A driver offered in the connect dialog: it matches a dialect row, is not exactly the
// built-in "SQL Server" driver, and is no " ANSI" variant.
bool IsListedDbDriver(const QString& driver_name);

// The account used when the user name is empty ("" with dialect 0 and SQLite).
QString DefaultDbUser(DbDialect dialect);

struct DbConnectValues {
  QString driver;
  QString server;
  QString user;
  QString password;
  QString database;
  bool with_database = true;
  // SQLite keeps its database as <sqlite_folder>/<database>.sqlite3 (the per-user
  // data folder); the server text is kept in the profile and ignored.
  QString sqlite_folder;
};

// The file of an SQLite database; the database name has passed IsValidDbIdentifier,
// so it stays one plain file name.
QString SqliteDatabasePath(const QString& folder, const QString& database);

// The connection string. It holds the password: never trace, log or show it.
QString ComposeDbConnectionString(const DbConnectValues& values);
