// The record list's condition: typed date filters, the dialects' date conversions, the
// integer bounds, the find text of a simple search, and the condition itself. Every
// value a user typed ends up a bound parameter; statement text is SqlText only.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "db_schema.h"
#include "odbc.h"

// A piece of a condition or expression with the values of its markers, in order.
struct DbBoundSql {
  SqlText sql;
  std::vector<DbValue> values;
};

// The date texts ("%04d-%02d-%02d") a typed date stands for: one day, or the first and
// last day of a month or a year. Empty when the text is not a date. Format index 4 and
// 5 read three parts as month, day, year.
QStringList ParseDateFilter(const QString& text, int date_format);

// The canonical values ("YYYY-MM-DD" for a date column, "YYYY-MM-DD HH:MM:SS" for a
// date-time column) of a typed date or date and time: none, one, or a range of two.
QStringList ParseDateTimeFilterTexts(const QString& text, int16_t kind, int date_format);
// The same, each converted for the dialect.
std::vector<DbBoundSql> ParseDateTimeFilter(const QString& text, int16_t kind, DbDialect dialect,
                                            int date_format);

// The dialect's conversion of a canonical date-time or date text, bound as a parameter.
DbBoundSql DbDateTimeLiteral(const QString& canonical, DbDialect dialect);
DbBoundSql DbDateLiteral(const QString& canonical, DbDialect dialect);

// A typed value the condition cannot use: the warning's translation id, with the bounds
// of "ids_intminmax" when the value was out of an integer range.
struct DbFilterRefusal {
  QString id;
  int64_t minimum = 0, maximum = 0;
  bool operator==(const DbFilterRefusal&) const = default;
};

// The refusal of a value outside the kind's bounds (`DbIntegerBounds`), or none.
std::optional<DbFilterRefusal> DbIntegerRangeRefusal(int64_t value, int16_t kind);

// The time range of the list: "%Y-%m-%d %H:%M:%S" texts of both bounds. An upper bound
// at 23:59:59 takes in the whole last second: it becomes the next day's midnight.
struct DbTimeRange {
  QString lower, upper;
};
DbTimeRange MakeDbTimeRange(const QDateTime& lower, const QDateTime& upper);

// The find state of the list frame.
struct DbFind {
  QString column;    // the find column's name
  QString text;      // as the condition takes it (a pattern on text columns)
  bool escaped = false;  // '/' escapes the pattern's '%', '_' and '['
};
// The find text of a search: on a text column with simple search (`simple`) a pattern
// where '*' matches anything, the user's '%', '_' and '[' escaped with '/'; otherwise as
// typed. The text is trimmed first.
DbFind MakeDbFind(const QString& column, const QString& typed, int16_t kind, bool simple);

struct DbFilterInput {
  DbDialect dialect = kDbUnknown;
  int date_format = 0;
  DbTimeRange time;
  DbFind find;
};

// The condition: CTIME within the time range and, when the find column is one of the
// columns, the find text applied by the column's kind.
std::variant<DbBoundSql, DbFilterRefusal> BuildRecordFilter(const DbFilterInput& input,
                                                            const std::vector<DbColumn>& columns);

// The column as statements name it: the fixed columns bare (as the schema made them),
// user columns in the dialect's quotes; nullopt for a name no statement may carry.
std::optional<SqlText> DbColumnSql(const QString& name, DbDialect dialect);
