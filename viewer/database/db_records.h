// The record list's queries: counts, fields as display text, and one page of records.
// The list frame's record set is its condition, sort clause and counts; each page is
// one query with the dialect's row limit and CID as the last sort key, so pages
// neither overlap nor skip. User-interface thread only, as every database call.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "db_filter.h"
#include "db_schema.h"
#include "odbc.h"

// The user's formats for cells: decimals of floating-point values (0 to 6) and the date
// format index (0 to 7; above 7 as 7), and the texts of a boolean.
struct DbDisplayFormat {
  int decimals = 2;
  int date_format = 0;
  QString true_text = QStringLiteral("True"), false_text = QStringLiteral("False");
};

// One field as its column's driver type gave it; monostate for NULL or a value the
// driver could not convert.
using DbField = std::variant<std::monostate, bool, int16_t, int32_t, double, QString, QDateTime>;

// Reads field `column` (1-based) of the current row the way the kind shows it: text
// kinds as text, numbers and booleans by the driver's type of the column.
DbField ReadDbField(DbStatement& statement, int column, int16_t kind);

QString FormatDbValue(const DbField& field, int16_t kind, const DbDisplayFormat& format);
QString FormatDbBool(const DbField& field, const DbDisplayFormat& format);
QString FormatDbText(const DbField& field);
QString FormatDbTimestamp(const DbField& field, const DbDisplayFormat& format);
QString FormatDbDate(const DbField& field, const DbDisplayFormat& format);
QString FormatOleDateTime(const QDateTime& value, int date_format);
QString FormatOleDate(const QDate& value, int date_format);

// The first field of the first row as an integer (digits as text included); 0 without a
// row, for anything else, and on a database error, which is not shown.
int64_t QueryDbCount(DbConnection& connection, const DbBoundSql& statement);
// A field read as an integer: 0 for NULL or a value that is not one.
int64_t ReadDbInt(DbStatement& statement, int column);

// The sort clause: a column with its direction; no column: none.
struct DbSort {
  QString column;
  bool descending = false;
  bool operator==(const DbSort&) const = default;
};

// The list frame's record set.
struct DbRecordSet {
  std::optional<DbBoundSql> condition;  // none: closed
  DbSort sort;
  int64_t total = 0;  // records of TBMAINZY
  int64_t found = 0;  // records under the condition
  bool IsOpen() const { return condition.has_value(); }
};

// Counts and opens the record set: the total, then the condition, then the found count.
// A refused filter keeps the condition and the found count as they were (the total is
// refreshed) and comes back for the caller's warning.
std::optional<DbFilterRefusal> RequeryDbRecords(DbConnection& connection, const DbFilterInput& filter,
                                                const std::vector<DbColumn>& columns, const DbSort& sort,
                                                DbRecordSet& records);

// Pages of `rows_per_page` rows: how many the found records fill.
int64_t DbPageCount(int64_t found, int64_t rows_per_page);

// The browser's status panes: the record counts ("<label>: found", or "found/total" when
// a filter holds some back) and the page ("<label>: page/pages", page counted from 1);
// empty while the record set is closed or a count is negative (the page pane also
// while no row fits the list).
QString DbCountPaneText(const QString& label, const DbRecordSet& records);
QString DbPagePaneText(const QString& label, const DbRecordSet& records, int64_t page, int64_t rows_per_page);

// The statement of one page: every column in vector order, the condition, the sort
// clause with CID after it, and the dialect's row limit.
DbBoundSql BuildRecordPageQuery(DbDialect dialect, const std::vector<DbColumn>& columns,
                                const DbRecordSet& records, int64_t page, int64_t rows_per_page);

// One page as the list shows it.
struct DbRecordRow {
  int64_t record = 0;          // CID, the row's item data
  std::vector<QString> cells;  // by list column (a visible column's order)
};
struct DbRecordPage {
  std::vector<DbRecordRow> rows;
  // "CIMAGE<record>" -> the record's image keys; "<file column><record>" -> the file's key.
  std::map<QString, QString> cell_keys;
  QString error;  // a database error that stopped the reading (its FormatDbError text)
};

// Reads page `page` of the record set.
DbRecordPage ReadDbRecordPage(DbConnection& connection, DbDialect dialect, const std::vector<DbColumn>& columns,
                              const DbRecordSet& records, int64_t page, int64_t rows_per_page,
                              const DbDisplayFormat& format);
