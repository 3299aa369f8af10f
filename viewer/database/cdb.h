// One connected image database: its connection, dialect and name, and where its errors
// are shown. The widgets give the notices (message boxes); tests collect them.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "db_dialect.h"
#include "db_schema.h"
#include "odbc.h"

struct DbNotices {
  // A database error: the driver's message only (never the connection string).
  std::function<void(const QString& message)> error;
  // A warning by its translation id (for instance "ids_dbver").
  std::function<void(const QString& id)> warning;
};

// Shows the driver's message of a database error through the notices.
void ShowDbError(const DbError& error, const DbNotices& notices);

class CDb {
 public:
  explicit CDb(DbNotices notices);

  // Connects with the values (without the database attribute when with_database is
  // false); a failure is shown and answers false, leaving the object unconnected.
  bool Connect(const DbConnectValues& values);
  // Connects only when the driver, the server and the database name are all given;
  // otherwise stays unconnected and shows nothing.
  bool ConnectFromSettings(const DbConnectValues& values);
  void Disconnect();
  bool IsConnected() const { return connection_ && connection_->IsOpen(); }

  // True when the database holds the current schema's version row; otherwise the
  // error or the "ids_dbver" warning is shown.
  bool CheckSchemaVersion();
  // Rebuilds the column descriptions from the record table's result columns, their
  // configuration rows and the catalogue's indexes; false when the version check fails.
  bool LoadColumns();
  // LoadColumns; on the MySQL family then raises the packet limit to 1 GiB (a refusal,
  // for lack of the privilege, is ignored).
  bool Prepare();
  const std::vector<DbColumn>& Columns() const { return columns_; }
  std::vector<DbColumn>& Columns() { return columns_; }

  DbConnection& Connection() { return *connection_; }
  DbDialect Dialect() const { return dialect_; }
  const QString& DatabaseName() const { return name_; }
  int64_t SchemaVersion() const { return version_; }
  const DbNotices& Notices() const { return notices_; }

 private:
  DbNotices notices_;
  std::unique_ptr<DbConnection> connection_;
  DbDialect dialect_ = kDbUnknown;
  QString name_;
  int64_t version_ = 0;
  std::vector<DbColumn> columns_;

  void ReadResultColumns();
  void ReadColumnConfig(DbColumn& column, bool fixed);
  bool HasIndex(const DbColumn& column);
  int32_t SqliteDeclaredScale(const DbColumn& column);
};

// Creates the database named in the values on its server, connecting to the server's
// default database first. An existing database counts as success; SQLite and Oracle
// have nothing to create. Other failures (and a name that is not a valid identifier)
// are shown and answer false.
bool CreateDatabaseOnServer(const DbConnectValues& values, const DbNotices& notices);
