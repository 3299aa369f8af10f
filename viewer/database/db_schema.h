// The image database's schema: the column descriptions of the record table, the
// statements that create it with its configuration and file tables, and the drop.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "db_schema_text.h"
#include "odbc.h"

// A file column: holds a TBIMGTX key and a file name; stored as short text, never indexed.
inline constexpr int16_t kDbKindFile = -1000;

// The identifier of the schema version row and the version it carries.
inline constexpr char16_t kDbVersionGuid[] = u"{c4f30363-df7b-4727-add9-238454d9bb41}";

struct DbColumn {
  int16_t kind = 0;
  QString name;
  QString display_name;  // the name when empty
  QString default_value;
  bool indexed = false;
  bool visible = true;
  bool exclusive = false;  // the value list is the only choice
  int32_t width = 0;       // millionths of the list width
  int32_t order = 0;
  int32_t decimals = 0;  // the scale of a fixed-point column
  QString value_list;    // in its stored form
};

// Appends CID, CTIME and CIMAGE with the given (translated) display names.
void AddFixedDbColumns(std::vector<DbColumn>& columns, const QString& id_text,
                       const QString& time_text, const QString& image_text);

// The column's type on the dialect: short text for a file column, DECIMAL(38,scale) for
// fixed point, otherwise the kind's type.
SqlText DbColumnTypeName(const DbColumn& column, DbDialect dialect);

// The CREATE TABLE of the record table, or nullopt when the dialect has no form for it
// (dialects 0 and 5) or a user column's name is not a valid identifier.
std::optional<SqlText> BuildMainTableStatement(DbDialect dialect, const std::vector<DbColumn>& columns);

// The configuration row's key: the name folded as the dialect folds unquoted names.
QString DbConfigKey(const QString& name, DbDialect dialect);

// A statement with the values its markers take, in order.
struct DbBoundStatement {
  SqlText sql;
  std::vector<DbValue> values;
};

// The insertion of one TBCFGPZ row for the column at the given position: the nine
// values in the table's order, every one bound.
DbBoundStatement BuildColumnConfigInsert(const DbColumn& column, int32_t position, DbDialect dialect);

// Runs BuildColumnConfigInsert on the statement.
void InsertColumnConfig(DbStatement& statement, const DbColumn& column, int32_t position,
                        DbDialect dialect);

// The translation key that names a kind ("ids_text" for any code outside the table).
const char* DbKindTextKey(int16_t kind);
// Whether the code is one of the kinds of the table.
bool IsDbColumnKind(int64_t code);
// The kinds in the order the column dialog offers them.
std::vector<int16_t> DbColumnKinds();

// The bounds a small or 32-bit integer column holds; nullopt for every other kind.
std::optional<std::pair<int64_t, int64_t>> DbIntegerBounds(int16_t kind);

// Exchanges two column descriptions as a whole.
void SwapDbColumns(DbColumn& a, DbColumn& b);

// A value list's stored form: the values joined with ";", a ";" inside a value written
// "$$". Splitting keeps empty values between separators; an empty text has no values.
QStringList SplitValueList(const QString& stored);
QString JoinValueList(const QStringList& values);

// Why the schema cannot be made on this dialect with these columns, or empty.
QString DbSchemaRefusal(DbDialect dialect, const std::vector<DbColumn>& columns);

// Creates the sequence where the dialect has one, the three tables, the indexes, the
// version row and one configuration row per column, in one transaction where the driver
// offers one. Throws DbError (the group rolled back) when a statement fails; the caller
// checks DbSchemaRefusal first (a refused schema throws std::invalid_argument).
void CreateDbSchema(DbConnection& connection, DbDialect dialect, const std::vector<DbColumn>& columns);

// Drops TBIMGTX, TBMAINZY and TBCFGPZ (and the sequence on PostgreSQL and Oracle). Every
// statement runs; the failures come back in order, for the caller to show each.
std::vector<DbError> DropDbSchema(DbConnection& connection, DbDialect dialect);
