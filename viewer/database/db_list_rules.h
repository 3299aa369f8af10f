// The record list's rules without widgets: which record a list column shows, the
// column widths from the stored shares, and a cell value checked and stored.
// User-interface thread only, as every database call.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "cdb.h"
#include "db_records.h"
#include "db_schema.h"
#include "odbc.h"

// The record shown in list column `list_column`: the first visible record whose order
// equals it; -1 when none (also for a negative index).
int ColumnFromListColumn(const std::vector<DbColumn>& columns, int list_column);

// The visible records in list order (a stable sort by order), each record's order
// renumbered to its list position; hidden records keep theirs. Any number of columns.
std::vector<int> RenumberVisibleDbColumns(std::vector<DbColumn>& columns);

// The width of each list column (in list order) from its record's share of the usable
// width, in millionths; nullopt when the usable width leaves nothing to share (the list
// and the stored shares then stay as they are). A list column without a record keeps
// its width (nullopt in its place).
std::optional<std::vector<std::optional<int>>> DbListColumnWidths(const std::vector<DbColumn>& columns,
                                                                  int list_columns, int usable_width);

// The share (millionths) a list column of `width` pixels takes of the usable width, or
// nullopt when the usable width leaves nothing to share (the stored share then stays).
std::optional<int32_t> DbColumnWidthShare(int width, int usable_width);

// The three fixed columns, the image column and file columns open no cell editor.
bool IsDbCellEditable(const std::vector<DbColumn>& columns, int column);

// Why a typed cell value was refused: the column's kind and whether the value was out
// of the kind's range (else not a number).
struct DbCellRefusal {
  int16_t kind = 0;
  bool out_of_range = false;
  bool operator==(const DbCellRefusal&) const = default;
};

// A cell's new value: the typed text, a date for the date kinds, or a boolean.
using DbCellValue = std::variant<QString, QDateTime, bool>;

// The check of a typed value by the column's kind; none when it may be stored.
std::optional<DbCellRefusal> CheckDbCellValue(int16_t kind, const DbCellValue& value);

// The warning of a refusal: the translation id and, for a range, its bounds.
DbFilterRefusal DbCellWarning(const DbCellRefusal& refusal);

// The outcome of storing a cell: its new display text, a refusal (nothing was sent), or
// a database failure (shown through the notices).
struct DbCellFailed {};
using DbCellResult = std::variant<QString, DbCellRefusal, DbCellFailed>;

// Checks the value and writes the one cell of record `record`, every value bound. The
// fixed columns and file columns are never written (failed, nothing sent).
DbCellResult CommitDbCell(DbConnection& connection, DbDialect dialect, const DbColumn& column, int64_t record,
                          const DbCellValue& value, const DbDisplayFormat& format, const DbNotices& notices);
