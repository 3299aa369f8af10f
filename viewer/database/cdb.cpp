#include "cdb.h"

#include "db_schema.h"
#include "db_schema_text.h"

void ShowDbError(const DbError& error, const DbNotices& notices) {
  if (notices.error) notices.error(error.ErrorText());
}

CDb::CDb(DbNotices notices) : notices_(std::move(notices)) {}

bool CDb::Connect(const DbConnectValues& values) {
  Disconnect();
  auto connection = std::make_unique<DbConnection>();
  try {
    // The composed string holds the password: it goes to the driver and nowhere else.
    connection->Open(ComposeDbConnectionString(values));
  } catch (const DbError& e) {
    ShowDbError(e, notices_);
    return false;
  }
  connection_ = std::move(connection);
  dialect_ = DetectDbDialect(values.driver);
  name_ = values.with_database ? values.database : QString();
  return true;
}

void CDb::Disconnect() {
  if (connection_) connection_->Close();
  connection_.reset();
  version_ = 0;
}

bool CDb::CheckSchemaVersion() {
  if (!IsConnected()) return false;
  QString guid;
  try {
    DbStatement s(*connection_);
    s.Run("SELECT CORD, CVLIST FROM TBCFGPZ WHERE CID = ?", {QStringLiteral("@VER")});
    if (s.Fetch()) {
      // Drivers answer the position as a small or long integer or as digits.
      const std::optional<QString> order = s.GetText(1);
      bool ok = false;
      const qlonglong value = order ? order->trimmed().toLongLong(&ok) : 0;
      version_ = ok ? value : 0;
      guid = s.GetText(2).value_or(QString());
    } else {
      version_ = 0;
    }
  } catch (const DbError& e) {
    ShowDbError(e, notices_);
    version_ = 0;
  }
  if (version_ < 0 && guid == QString::fromUtf16(kDbVersionGuid)) return true;
  if (notices_.warning) notices_.warning(QStringLiteral("ids_dbver"));
  return false;
}

namespace {

// The error a dialect answers for a database that exists already.
bool IsDatabaseExists(const DbError& e, DbDialect dialect) {
  switch (dialect) {
    case kDbPostgreSql: return e.HasState(QStringLiteral("42P04"));
    case kDbMySql: return e.HasState(QStringLiteral("HY000"), 1007);
    default: return e.HasState(QStringLiteral("42000"));
  }
}

}  // namespace

bool CreateDatabaseOnServer(const DbConnectValues& values, const DbNotices& notices) {
  const DbDialect dialect = DetectDbDialect(values.driver);
  // Oracle's database is the account's schema; SQLite makes its file on connection.
  if (dialect == kDbOracle || dialect == kDbSqlite) return true;
  const std::optional<DbIdentifier> name = DbIdentifier::From(values.database);
  if (!name) {
    if (notices.warning) notices.warning(QStringLiteral("ids_inputv"));
    return false;
  }
  DbConnectValues server = values;
  server.with_database = false;
  CDb db(notices);
  if (!db.Connect(server)) return false;
  try {
    db.Connection().Execute("CREATE DATABASE " + QuoteDbIdentifier(*name, dialect));
  } catch (const DbError& e) {
    if (IsDatabaseExists(e, dialect)) return true;
    ShowDbError(e, notices);
    return false;
  }
  return true;
}
