#include "cdb.h"

#include "db_schema.h"
#include "db_schema_text.h"

#include <climits>
#include <cstdint>

namespace {

// The kind a result column's reported SQL type gives; 0 where only the configuration
// row can tell (the wide-character texts, DOUBLE, anything else).
int16_t KindOfSqlType(SQLSMALLINT type) {
  switch (type) {
    case SQL_VARCHAR: return kDbKindText;
    case SQL_INTEGER: return kDbKindInt32;
    case SQL_BIGINT: return kDbKindInt64;
    case SQL_SMALLINT: return kDbKindSmallInt;
    case SQL_BIT: return kDbKindBool;
    case SQL_FLOAT:
    case SQL_REAL: return kDbKindFloat;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return kDbKindFixed;
    case SQL_DATETIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return kDbKindDateTime;
    case SQL_TYPE_DATE: return kDbKindDate;
    default: return 0;
  }
}

// A stored integer whatever form the driver answers it in (integer, digits as text).
int64_t StoredInteger(DbStatement& s, int column) {
  const std::optional<QString> text = s.GetText(column);
  bool ok = false;
  const qlonglong value = text ? text->trimmed().toLongLong(&ok) : 0;
  return ok ? value : 0;
}

}  // namespace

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

bool CDb::ConnectFromSettings(const DbConnectValues& values) {
  if (values.driver.isEmpty() || values.server.isEmpty() || values.database.isEmpty()) return false;
  return Connect(values);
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
      version_ = StoredInteger(s, 1);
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


void CDb::ReadResultColumns() {
  try {
    DbStatement s(*connection_);
    s.Run("SELECT * FROM TBMAINZY WHERE CID = 0");
    const int count = s.ColumnCount();
    for (int i = 4; i <= count; ++i) {
      DbColumn column;
      column.name = s.ColumnName(i);
      column.kind = KindOfSqlType(s.ColumnType(i));
      if (column.kind == kDbKindFixed) column.decimals = s.ColumnScale(i);
      column.order = i - 1;
      columns_.push_back(std::move(column));
    }
  } catch (const DbError& e) {
    ShowDbError(e, notices_);
  }
}

void CDb::ReadColumnConfig(DbColumn& column, bool fixed) {
  try {
    DbStatement s(*connection_);
    s.Run("SELECT CNAME, CTYPE, CDEF, CVISIBLE, CWIDTH, CVLIST, CBENUM, CORD FROM TBCFGPZ WHERE CID = ?",
          {DbConfigKey(column.name, dialect_)});
    if (!s.Fetch()) return;
    const QString name = s.GetText(1).value_or(QString());
    const int64_t type = StoredInteger(s, 2);
    const QString default_value = s.GetText(3).value_or(QString());
    const int64_t visible = StoredInteger(s, 4), width = StoredInteger(s, 5);
    const QString value_list = s.GetText(6).value_or(QString());
    const int64_t exclusive = StoredInteger(s, 7), order = StoredInteger(s, 8);
    if (!fixed) {
      column.display_name = name;
      // A kind outside the table (another client's row) is not trusted.
      if (column.kind == 0 && IsDbColumnKind(type)) {
        column.kind = int16_t(type);
      } else if (type == kDbKindFile || type == kDbKindDate) {
        column.kind = int16_t(type);
      } else if (dialect_ == kDbPostgreSql && column.kind == kDbKindText && type == kDbKindBool) {
        // PostgreSQL's driver reports BOOLEAN columns as character data.
        column.kind = kDbKindBool;
      } else if (dialect_ == kDbOracle && column.kind == kDbKindFixed &&
                 (type == kDbKindInt64 || type == kDbKindBool || type == kDbKindSmallInt)) {
        // Oracle's driver reports its NUMBER columns as DECIMAL.
        column.kind = int16_t(type);
        column.decimals = 0;
      }
      column.default_value = default_value;
      column.value_list = value_list;
      column.exclusive = exclusive != 0;
    } else if (!name.isEmpty()) {
      column.display_name = name;
    }
    column.visible = visible != 0;
    // A width outside 0..1000000 cannot come from this program: an equal share then.
    column.width = width >= 0 && width <= 1000000 ? int32_t(width) : 0;
    // The order is a position in the list: one outside it keeps the result position.
    column.order = order >= 0 && order < int64_t(columns_.size()) ? int32_t(order) : column.order;
  } catch (const DbError& e) {
    ShowDbError(e, notices_);
  }
}

int32_t CDb::SqliteDeclaredScale(const DbColumn& column) {
  // SQLite's driver reports DECIMAL columns as text without a scale; the declared type
  // keeps it ("DECIMAL(38,2)").
  try {
    DbStatement s(*connection_);
    s.Run("SELECT type FROM pragma_table_info('TBMAINZY') WHERE name = ?", {column.name});
    if (!s.Fetch()) return 0;
    const QString type = s.GetText(1).value_or(QString());
    const qsizetype comma = type.indexOf(u','), close = type.indexOf(u')');
    if (comma < 0 || close < comma) return 0;
    bool ok = false;
    const int scale = type.mid(comma + 1, close - comma - 1).trimmed().toInt(&ok);
    return ok && scale >= 0 && scale <= 38 ? scale : 0;
  } catch (const DbError&) {
    return 0;
  }
}

bool CDb::HasIndex(const DbColumn& column) {
  const std::optional<DbIdentifier> name = DbIdentifier::From(column.name);
  if (!name) return false;
  const QString index = MakeDbIndexName(*name, dialect_).Name();
  try {
    DbStatement s(*connection_);
    switch (dialect_) {
      case kDbSqlServer:
        s.Run("SELECT COUNT(*) FROM sys.indexes WHERE name = ? AND object_id = OBJECT_ID('TBMAINZY')", {index});
        break;
      case kDbMySql:
        s.Run("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? AND COLUMN_NAME = ?",
              {name_, column.name});
        break;
      case kDbOracle: s.Run("SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = ?", {index}); break;
      case kDbPostgreSql:
        s.Run("SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'tbmainzy' AND indexname = ?", {index});
        break;
      case kDbSqlite: s.Run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?", {index}); break;
      default: return false;  // DB2 and unknown servers: no probe
    }
    return s.Fetch() && StoredInteger(s, 1) > 0;
  } catch (const DbError&) {
    return false;  // a failed probe counts as no index
  }
}

bool CDb::LoadColumns() {
  if (!CheckSchemaVersion()) return false;
  columns_.clear();
  // The fixed columns' display names come from their configuration rows.
  AddFixedDbColumns(columns_, {}, {}, {});
  ReadResultColumns();
  for (size_t i = 0; i < columns_.size(); ++i) ReadColumnConfig(columns_[i], i < 3);
  const int32_t share = int32_t(1000000 / columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    DbColumn& column = columns_[i];
    if (column.width == 0) column.width = share;
    if (column.display_name.isEmpty()) column.display_name = column.name;
    if (i < 3) continue;
    column.indexed = column.kind != kDbKindFile && HasIndex(column);
    if (dialect_ == kDbSqlite && column.kind == kDbKindFixed) column.decimals = SqliteDeclaredScale(column);
  }
  return true;
}

bool CDb::Prepare() {
  if (!LoadColumns()) return false;
  if (dialect_ == kDbMySql) {
    try {
      connection_->Execute("SET GLOBAL max_allowed_packet=" + SqlText::Number(1073741824));
    } catch (const DbError&) {
      // Without the privilege the server's own limit stays.
    }
  }
  return true;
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
