#include "db_schema_text.h"

#include <algorithm>
#include <array>

namespace {

// One row per kind; columns are dialects 0 (unknown) to 6 (SQLite).
struct KindTypes {
  int16_t kind;
  std::array<SqlText, 7> types;
};

// Dialect 0 takes DB2's types except for date and time; SQLite takes its own
// affinity names so that the driver reports the kinds back unchanged.
const KindTypes kKindTypes[] = {
    {kDbKindInt32, {"INT", "INT", "INT", "INTEGER", "INT", "INT", "INTEGER"}},
    {kDbKindInt64, {"BIGINT", "BIGINT", "BIGINT", "BIGINT", "NUMBER(19,0)", "BIGINT", "BIGINT"}},
    {kDbKindSmallInt,
     {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT"}},
    {kDbKindBool, {"BOOLEAN", "BIT", "BOOLEAN", "BOOLEAN", "NUMBER(1,0)", "BOOLEAN", "BOOLEAN"}},
    {kDbKindFloat,
     {"DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION",
      "BINARY_DOUBLE", "DOUBLE PRECISION", "DOUBLE PRECISION"}},
    {kDbKindFixed, {"DECIMAL", "DECIMAL", "DECIMAL", "DECIMAL", "DECIMAL", "DECIMAL", "DECIMAL"}},
    {kDbKindDateTime,
     {"DATETIME", "DATETIME", "DATETIME", "TIMESTAMP", "TIMESTAMP", "TIMESTAMP", "DATETIME"}},
    {kDbKindDate, {"DATE", "DATE", "DATE", "DATE", "DATE", "DATE", "DATE"}},
    // The MySQL family's NVARCHAR is three-byte UTF-8 and refuses characters outside the
    // basic plane: its text columns name the four-byte character set.
    {kDbKindText,
     {"NVARCHAR(4000)", "NVARCHAR(4000)", "VARCHAR(768) CHARACTER SET utf8mb4", "VARCHAR(8000)",
      "NVARCHAR2(2000)", "NVARCHAR(4000)", "VARCHAR(8000)"}},
    {kDbKindBinary, {"BLOB", "VARBINARY(MAX)", "LONGBLOB", "BYTEA", "BLOB", "BLOB", "BLOB"}},
};

const std::array<SqlText, 7> kShortText = {"NVARCHAR(256)", "NVARCHAR(256)",
                                           "VARCHAR(256) CHARACTER SET utf8mb4",
                                           "VARCHAR(256)",  "NVARCHAR2(256)", "NVARCHAR(256)",
                                           "VARCHAR(256)"};

bool KnownDialect(DbDialect dialect) { return dialect <= kDbSqlite; }

}  // namespace

SqlText DbTypeName(int16_t kind, DbDialect dialect) {
  if (!KnownDialect(dialect)) return "";
  for (const KindTypes& row : kKindTypes)
    if (row.kind == kind) return row.types[dialect];
  return "";
}

SqlText DbShortTextTypeName(DbDialect dialect) {
  return KnownDialect(dialect) ? kShortText[dialect] : SqlText("");
}

SqlText DbFixedPointTypeName(int32_t decimals, DbDialect dialect) {
  return DbTypeName(kDbKindFixed, dialect) + "(38," + SqlText::Number(std::clamp(decimals, 0, 38)) +
         ")";
}

SqlText QuoteDbIdentifier(const DbIdentifier& name, DbDialect dialect) {
  return SqlText::Quoted(name, dialect);
}

DbIdentifier MakeDbIndexName(const DbIdentifier& column, DbDialect dialect) {
  QString name = QStringLiteral("INDEX") + column.Name();
  if (dialect == kDbPostgreSql) name = name.toLower();
  if (dialect == kDbOracle) name = name.toUpper();
  // "INDEX" and a valid identifier, folded in ASCII, is a valid identifier.
  return *DbIdentifier::From(name);
}
