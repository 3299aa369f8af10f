// A thin layer over the driver manager's wide API (SQLWCHAR is UTF-16 here, so QString
// passes straight through). Everything runs on the user-interface thread; each object
// owns its handle and frees it in its destructor. Failures throw DbError.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "db_error.h"
#include "sql_text.h"

// The diagnostics of a handle after a failed call.
DbError MakeDbError(SQLSMALLINT handle_type, SQLHANDLE handle, SQLRETURN code);

// A registered driver: its name and the library its registration names (empty when
// it names none).
struct DbDriverEntry {
  QString name;
  QString library;
};

// An ODBC 3 environment.
class DbEnvironment {
 public:
  DbEnvironment();  // throws DbError when the driver manager offers no environment
  ~DbEnvironment();
  DbEnvironment(const DbEnvironment&) = delete;
  DbEnvironment& operator=(const DbEnvironment&) = delete;
  SQLHENV Handle() const { return env_; }

  // The installed driver names in the driver manager's order; the listing ends at the
  // first call that does not succeed outright. A failing first call throws.
  QStringList DriverNames() const;
  // The same, each with its library.
  std::vector<DbDriverEntry> Drivers() const;

 private:
  SQLHENV env_ = SQL_NULL_HENV;
};

// The drivers the connect dialog offers, in the driver manager's order. Without a
// driver manager the list is empty and there is no error; a failing first listing
// call gives its error (OdbcDiagnosticMessages) and an empty list.
struct DbDriverList {
  QStringList names;
  std::optional<DbError> error;
};
DbDriverList ListUsableDbDrivers();

// Whether a driver's library is there: an absolute path as it stands, a bare name in
// one of the folders. An empty name counts as there.
bool DbDriverLibraryInstalled(const QString& library, const QStringList& driver_folders);
// Where the driver manager looks for a driver given by its bare name.
QStringList DbDriverFolders();

class DbConnection {
 public:
  // Logins wait up to this many seconds (the driver may take long to reach a server).
  static constexpr SQLUINTEGER kLoginTimeoutSeconds = 8000;

  DbConnection();
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Opens the connection without any prompt. The string holds the password and is
  // never kept, traced or put into an error.
  void Open(const QString& connection_string);
  void Close();
  bool IsOpen() const { return open_; }
  SQLHDBC Handle() const { return dbc_; }

  bool SupportsTransactions() const;
  void BeginTransaction();  // manual commit until Commit or Rollback
  void Commit();
  void Rollback();  // never throws: it runs while another error is handled

  // A statement without parameters or results.
  void Execute(const SqlText& sql);

 private:
  DbEnvironment env_;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool open_ = false;
  bool in_transaction_ = false;
  void EndTransaction(SQLSMALLINT how);
};

// One statement group: begun when the driver offers transactions, committed by
// Commit, rolled back when it ends without (an error thrown out of the group).
// Without transactions the statements simply take effect one by one.
class DbTransaction {
 public:
  explicit DbTransaction(DbConnection& connection);
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;
  void Commit();
  bool Guarded() const { return active_; }

 private:
  DbConnection& connection_;
  bool active_ = false;
};

struct DbNull {
  SQLSMALLINT sql_type = SQL_VARCHAR;  // the type the column expects
  bool operator==(const DbNull&) const = default;
};

// One bound parameter value. Long binary is sent at execution in one piece.
using DbValue = std::variant<DbNull, int64_t, double, QString, QDateTime, QByteArray>;

class DbStatement {
 public:
  explicit DbStatement(DbConnection& connection);
  ~DbStatement();
  DbStatement(const DbStatement&) = delete;
  DbStatement& operator=(const DbStatement&) = delete;

  void Prepare(const SqlText& sql);
  // Parameters in order, 1-based as the markers stand; kept until the next Prepare.
  void Bind(int index, DbValue value);
  void Execute();
  // Prepare, bind in order, execute.
  void Run(const SqlText& sql, std::vector<DbValue> values = {});

  bool Fetch();
  void CloseCursor();
  SQLLEN RowCount() const;
  int ColumnCount() const;
  QString ColumnName(int column) const;
  // The column's concise SQL type (SQL_VARCHAR, SQL_TYPE_TIMESTAMP, ...) and its scale.
  SQLSMALLINT ColumnType(int column) const;
  int ColumnScale(int column) const;

  // Column values of the current row, 1-based; nullopt for NULL. Read each column
  // once, in increasing order (the driver's rule for long data).
  std::optional<QString> GetText(int column);
  std::optional<int64_t> GetInt(int column);
  std::optional<double> GetDouble(int column);
  std::optional<QDateTime> GetTimestamp(int column);
  std::optional<QByteArray> GetBinary(int column);

  SQLHSTMT Handle() const { return stmt_; }

 private:
  struct Param {
    DbValue value;
    std::u16string text;          // UTF-16 copy of a text value
    SQL_TIMESTAMP_STRUCT time{};  // a date-time value
    SQLLEN indicator = 0;
    int64_t integer = 0;
    double real = 0;
  };
  void Check(SQLRETURN code) const;
  void BindAll();
  void SendLongData(SQLRETURN code);

  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  std::vector<Param> params_;
};
