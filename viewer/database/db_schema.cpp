/*
 * Builds the SQL that creates and drops the image database and runs it over a connection. The
 * column vector carries the state: AddFixedDbColumns fills its first three places, user columns
 * follow, and the loops over user columns start at index 3. CreateDbSchema asks DbSchemaRefusal
 * first, then runs the table, index and row statements in one transaction and commits last. Names
 * enter the SQL only after the identifier check, while configuration values are bound to markers.
 * One constant table of kinds answers the lookups about kinds.
 */
#include "db_schema.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace {

// The record table up to the CTIME column; nullopt where the dialect has none.
std::optional<SqlText> MainTableOpening(DbDialect dialect) {
  // Asked for before the dialect is judged, so DbTypeName must also return normally for a dialect
  // that ends in nullopt.
  const SqlText time_type = DbTypeName(kDbKindDateTime, dialect);
  switch (dialect) {
    // Each form leaves its parenthesis open; BuildMainTableStatement appends the other columns and
    // closes it.
    case kDbSqlServer: return "CREATE TABLE TBMAINZY (CID INT IDENTITY(1, 1) PRIMARY KEY, CTIME " + time_type;
    case kDbMySql: return "CREATE TABLE TBMAINZY (CID INT PRIMARY KEY AUTO_INCREMENT, CTIME " + time_type;
    // Nothing here generates CID, so an insert has to supply it; CreateDbSchema makes the sequence
    // SMAINXL on this dialect.
    case kDbPostgreSql: return "CREATE TABLE TBMAINZY (CID INTEGER PRIMARY KEY, CTIME " + time_type;
    case kDbOracle: return "CREATE TABLE TBMAINZY (CID INTEGER, CTIME " + time_type;
    case kDbSqlite: return "CREATE TABLE TBMAINZY (CID INTEGER PRIMARY KEY AUTOINCREMENT, CTIME " + time_type;
    default: return std::nullopt;
  }
}

// "CREATE INDEX <name> ON TBMAINZY (<column>)", the column written as the table
// statement writes it: user columns quoted (unquoted, a mixed-case name would not match
// its column on PostgreSQL), the fixed CTIME bare.
SqlText IndexStatement(const DbIdentifier& column, const SqlText& column_text, DbDialect dialect) {
  // The index name goes in unquoted, so the server folds its case; the tests look the index up by
  // the name MakeDbIndexName returns.
  return "CREATE INDEX " + SqlText::Bare(MakeDbIndexName(column, dialect)) + " ON TBMAINZY (" +
         column_text + ")";
}

}  // namespace

// The vector should be empty on entry: the three entries must land at indexes 0 to 2, which the
// later loops skip.
void AddFixedDbColumns(std::vector<DbColumn>& columns, const QString& id_text,
                       const QString& time_text, const QString& image_text) {
  const QString last_input = QStringLiteral("~");
  // Positional values in DbColumn's field order; a field inserted in the middle of the struct
  // would shift them. CID is flagged indexed, yet CreateDbSchema issues no index statement for it.
  columns.push_back({kDbKindInt32, QStringLiteral("CID"), id_text, last_input, true, true, false, 0, 0, 0, {}});
  columns.push_back({kDbKindDateTime, QStringLiteral("CTIME"), time_text, last_input, true, true, false, 0, 1, 0, {}});
  columns.push_back({kDbKindText, QStringLiteral("CIMAGE"), image_text, last_input, false, true, false, 0, 2, 0, {}});
}

SqlText DbColumnTypeName(const DbColumn& column, DbDialect dialect) {
  if (column.kind == kDbKindFile) return DbShortTextTypeName(dialect);
  if (column.kind == kDbKindFixed) return DbFixedPointTypeName(column.decimals, dialect);
  return DbTypeName(column.kind, dialect);
}

// The three fixed columns are written from constants, so the first three entries are skipped
// unread.
std::optional<SqlText> BuildMainTableStatement(DbDialect dialect, const std::vector<DbColumn>& columns) {
  std::optional<SqlText> sql = MainTableOpening(dialect);
  if (!sql) return std::nullopt;
  *sql += ", CIMAGE " + DbTypeName(kDbKindText, dialect);
  for (size_t i = 3; i < columns.size(); ++i) {
    const std::optional<DbIdentifier> name = DbIdentifier::From(columns[i].name);
    // A column name in a table definition cannot be bound to a marker, so it must pass the
    // identifier check before it becomes SQL text. One bad name discards the whole statement.
    if (!name) return std::nullopt;
    *sql += ", " + QuoteDbIdentifier(*name, dialect) + " " + DbColumnTypeName(columns[i], dialect);
  }
  return *sql + ")";
}

// On PostgreSQL the key can differ from the column itself, which is created quoted: column Weight
// has the key weight. Code that looks up a configuration row has to fold the name the same way.
QString DbConfigKey(const QString& name, DbDialect dialect) {
  if (dialect == kDbPostgreSql) return name.toLower();
  if (dialect == kDbOracle) return name.toUpper();
  return name;
}

// CORD takes the position argument, not column.order; indexed and decimals are not stored in the
// row. Markers, column names and values must stay in step.
DbBoundStatement BuildColumnConfigInsert(const DbColumn& column, int32_t position, DbDialect dialect) {
  return {"INSERT INTO TBCFGPZ (CID, CNAME, CTYPE, CDEF, CORD, CVISIBLE, CWIDTH, CVLIST, CBENUM) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {DbConfigKey(column.name, dialect), column.display_name, int64_t{column.kind}, column.default_value,
           int64_t{position}, int64_t{column.visible ? 1 : 0}, int64_t{column.width}, column.value_list,
           int64_t{column.exclusive ? 1 : 0}}};
}

void InsertColumnConfig(DbStatement& statement, const DbColumn& column, int32_t position,
                        DbDialect dialect) {
  DbBoundStatement insert = BuildColumnConfigInsert(column, position, dialect);
  statement.Run(insert.sql, std::move(insert.values));
}

namespace {

// A row added here makes the kind valid, offered and named all at once.
struct KindKey {
  int16_t kind;
  const char* key;
};
// In the order the column dialog offers them.
constexpr KindKey kKindKeys[] = {{kDbKindText, "ids_text"},       {kDbKindSmallInt, "ids_smallint"},
                                 {kDbKindInt32, "ids_int32"},     {kDbKindInt64, "ids_bigint"},
                                 {kDbKindFloat, "ids_floatn"},    {kDbKindFixed, "ids_fixn"},
                                 {kDbKindFile, "ids_file"},       {kDbKindDateTime, "ids_timestamp"},
                                 {kDbKindDate, "ids_date"},       {kDbKindBool, "ids_bool"}};

}  // namespace

const char* DbKindTextKey(int16_t kind) {
  for (const KindKey& k : kKindKeys)
    if (k.kind == kind) return k.key;
  // An unknown code looks like text here; IsDbColumnKind tells the two apart.
  return "ids_text";
}

std::vector<int16_t> DbColumnKinds() {
  std::vector<int16_t> kinds;
  for (const KindKey& k : kKindKeys) kinds.push_back(k.kind);
  return kinds;
}

// The wide parameter avoids narrowing: 64536 cut to 16 bits would be -1000 and pass as
// kDbKindFile, but compared as int64_t it is refused.
bool IsDbColumnKind(int64_t code) {
  for (const KindKey& k : kKindKeys)
    if (k.kind == code) return true;
  return false;
}

std::optional<std::pair<int64_t, int64_t>> DbIntegerBounds(int16_t kind) {
  if (kind == kDbKindSmallInt) return std::pair<int64_t, int64_t>{INT16_MIN, INT16_MAX};
  if (kind == kDbKindInt32) return std::pair<int64_t, int64_t>{INT32_MIN, INT32_MAX};
  return std::nullopt;
}

// The order field travels with the rest, so nothing is renumbered.
void SwapDbColumns(DbColumn& a, DbColumn& b) { std::swap(a, b); }

QStringList SplitValueList(const QString& stored) {
  QStringList values;
  // Splitting an empty QString would give one empty value instead of none.
  if (stored.isEmpty()) return values;
  // Splits before unescaping, so a restored ";" cannot cut a value: "a$$b;c" gives "a;b" and "c".
  for (QString value : stored.split(u';')) values << value.replace(QStringLiteral("$$"), QStringLiteral(";"));
  return values;
}

QString JoinValueList(const QStringList& values) {
  QStringList stored;
  for (QString value : values) stored << value.replace(u';', QStringLiteral("$$"));
  return stored.join(u';');
}

QString DbSchemaRefusal(DbDialect dialect, const std::vector<DbColumn>& columns) {
  if (!MainTableOpening(dialect))
    return QStringLiteral(
        "The image database cannot be created with this driver: its database type is not one "
        "the record table can be made for. Choose a SQL Server, MySQL, MariaDB, PostgreSQL, "
        "Oracle or SQLite driver.");
  // Only the count is checked, not that the entries are CID, CTIME and CIMAGE.
  if (columns.size() < 3) return QStringLiteral("The record table lacks its fixed columns.");
  for (size_t i = 3; i < columns.size(); ++i)
    if (!IsValidDbIdentifier(columns[i].name))
      return QStringLiteral("The column name \"%1\" is not valid: use ASCII letters and digits, "
                            "beginning with a letter.")
          .arg(columns[i].name);
  return {};
}

void CreateDbSchema(DbConnection& connection, DbDialect dialect, const std::vector<DbColumn>& columns) {
  const QString refusal = DbSchemaRefusal(dialect, columns);
  // Thrown before the transaction opens. Passing this check is also what lets the optionals below
  // be dereferenced.
  if (!refusal.isEmpty()) throw std::invalid_argument(refusal.toStdString());
  const SqlText short_text = DbShortTextTypeName(dialect), long_text = DbTypeName(kDbKindText, dialect),
                integer = DbTypeName(kDbKindInt32, dialect);
  DbTransaction group(connection);
  if (dialect == kDbPostgreSql)
    connection.Execute("CREATE SEQUENCE SMAINXL INCREMENT BY 1 MINVALUE 1 NO MAXVALUE START WITH 1");
  if (dialect == kDbOracle)
    connection.Execute("CREATE SEQUENCE SMAINXL INCREMENT BY 1 START WITH 1 NOMAXVALUE NOCYCLE");
  connection.Execute(*BuildMainTableStatement(dialect, columns));
  connection.Execute(IndexStatement(*DbIdentifier::From(QStringLiteral("CTIME")), "CTIME", dialect));
  for (size_t i = 3; i < columns.size(); ++i) {
    // A file column is skipped even when it is flagged indexed.
    if (!columns[i].indexed || columns[i].kind == kDbKindFile) continue;
    const DbIdentifier name = *DbIdentifier::From(columns[i].name);
    connection.Execute(IndexStatement(name, QuoteDbIdentifier(name, dialect), dialect));
  }
  // The defaults fill the columns that the version row's insert leaves out.
  connection.Execute("CREATE TABLE TBCFGPZ (CID " + short_text + " PRIMARY KEY, CNAME " + short_text +
                     " DEFAULT '', CTYPE " + integer + " DEFAULT 0, CDEF " + long_text + ", CORD " +
                     integer + " DEFAULT 0, CVISIBLE " + integer + " DEFAULT 0, CWIDTH " + integer +
                     " DEFAULT 0, CVLIST " + long_text + ", CBENUM " + integer + " DEFAULT 0)");
  connection.Execute("CREATE TABLE TBIMGTX (CID " + short_text + " PRIMARY KEY, CFNAME " + short_text +
                     ", CVAL " + DbTypeName(kDbKindBinary, dialect) + ")");
  DbStatement insert(connection);
  // "@VER" cannot meet a column's key, since a valid name begins with a letter, and its CORD of -1
  // sorts ahead of position 0.
  insert.Run("INSERT INTO TBCFGPZ (CID, CORD, CDEF, CVLIST) VALUES (?, ?, ?, ?)",
             {QStringLiteral("@VER"), int64_t{-1}, QString(), QString::fromUtf16(kDbVersionGuid)});
  for (size_t i = 0; i < columns.size(); ++i) {
    DbStatement row(connection);
    InsertColumnConfig(row, columns[i], int32_t(i), dialect);
  }
  group.Commit();
}

std::vector<DbError> DropDbSchema(DbConnection& connection, DbDialect dialect) {
  std::vector<SqlText> statements = {"DROP TABLE TBIMGTX", "DROP TABLE TBMAINZY", "DROP TABLE TBCFGPZ"};
  // Only these two dialects got a sequence, so a drop elsewhere would be reported as a failure.
  if (dialect == kDbPostgreSql || dialect == kDbOracle) statements.push_back("DROP SEQUENCE SMAINXL");
  std::vector<DbError> failures;
  for (const SqlText& sql : statements) {
    // The try stands inside the loop so that a missing table does not keep the next ones from
    // being dropped. No transaction is opened, because on PostgreSQL one failure would make the
    // rest of it fail as well.
    try {
      connection.Execute(sql);
    } catch (const DbError& e) {
      failures.push_back(e);
    }
  }
  return failures;
}
