/*
 * Maps list columns to column records, converts between pixel widths and stored shares, and checks
 * and writes single cells. A typed value goes through CheckDbCellValue, then an UPDATE with bound
 * values, and ends as display text, made from the value itself or, for the fixed-point kind, read
 * back from the database. Nothing is kept between calls: the caller's column vector is the shared
 * state, and ColumnFromListColumn finds every visible record only once RenumberVisibleDbColumns
 * has made the orders unique and gapless.
 */
#include "db_list_rules.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <variant>

#include "db_images.h"

namespace {

bool IsFixedCellColumn(const QString& name) {
  return name == QLatin1String("CID") || name == QLatin1String("CTIME") || name == QLatin1String("CIMAGE");
}

bool IsIntegerCellKind(int16_t kind) {
  return kind == kDbKindSmallInt || kind == kDbKindInt32 || kind == kDbKindInt64;
}

// The display text of a stored cell, for the kinds whose text does not come back from
// the database.
QString StoredText(const DbColumn& column, const DbCellValue& value, const DbDisplayFormat& format) {
  if (const bool* on = std::get_if<bool>(&value)) return *on ? format.true_text : format.false_text;
  if (const auto* when = std::get_if<QDateTime>(&value))
    return column.kind == kDbKindDate ? FormatOleDate(when->date(), format.date_format)
                                      : FormatOleDateTime(*when, format.date_format);
  // Booleans and dates have returned by now, so the variant can hold only a QString and std::get
  // cannot throw.
  const QString text = std::get<QString>(value).trimmed();
  if (text.isEmpty() && (IsIntegerCellKind(column.kind) || column.kind == kDbKindFloat || column.kind == kDbKindFixed))
    return QStringLiteral("0");
  return text;
}

// The fixed-point value as the database now keeps it, or nullopt when it cannot be read.
std::optional<QString> ReadBackCell(DbConnection& connection, DbDialect dialect, const DbColumn& column,
                                    int64_t record) {
  // A column name cannot be a bound parameter, so it enters the statement text only in the form
  // DbColumnSql returns; without one, nothing is run.
  const std::optional<SqlText> name = DbColumnSql(column.name, dialect);
  if (!name) return std::nullopt;
  try {
    DbStatement statement(connection);
    statement.Run("SELECT " + *name + " FROM TBMAINZY WHERE CID = ?", {record});
    if (!statement.Fetch()) return std::nullopt;
    const DbField field = ReadDbField(statement, 1, kDbKindText);
    if (std::holds_alternative<std::monostate>(field)) return std::nullopt;
    return FormatDbText(field);
  } catch (const DbError&) {
    // The UPDATE has already succeeded when this read runs, so a failure here must not fail the
    // commit; the caller falls back to the typed text.
    return std::nullopt;
  }
}

}  // namespace

int ColumnFromListColumn(const std::vector<DbColumn>& columns, int list_column) {
  if (list_column < 0) return -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].visible && columns[i].order == list_column) return int(i);
  return -1;
}

std::vector<int> RenumberVisibleDbColumns(std::vector<DbColumn>& columns) {
  std::vector<int> visible;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].visible) visible.push_back(int(i));
  // Equal orders keep their vector order, so the first of them stays first, as in
  // ColumnFromListColumn. Visible orders 5, 2, 2 become 2, 0, 1.
  std::stable_sort(visible.begin(), visible.end(),
                   [&columns](int a, int b) { return columns[size_t(a)].order < columns[size_t(b)].order; });
  for (size_t position = 0; position < visible.size(); ++position)
    columns[size_t(visible[position])].order = int32_t(position);
  return visible;
}

std::optional<std::vector<std::optional<int>>> DbListColumnWidths(const std::vector<DbColumn>& columns,
                                                                  int list_columns, int usable_width) {
  // No width to share: a ratio of nothing would only shrink every column to zero.
  if (usable_width <= 0) return std::nullopt;
  // A negative count would turn into a huge size_t; it is held to 0 and gives an empty vector.
  std::vector<std::optional<int>> widths(size_t(std::max(list_columns, 0)));
  for (int list_column = 0; list_column < list_columns; ++list_column) {
    const int index = ColumnFromListColumn(columns, list_column);
    if (index < 0) continue;
    const int64_t share = std::clamp<int64_t>(columns[size_t(index)].width, 0, 1000000);
    // The product needs 64 bits: a width of 3000 times a share of 1000000 is already beyond int.
    // Division comes last, so 800 pixels at share 125000 give 100.
    const int64_t width = int64_t(usable_width) * share / 1000000;
    widths[size_t(list_column)] = int(std::min<int64_t>(width, std::numeric_limits<int16_t>::max()));
  }
  return widths;
}

std::optional<int32_t> DbColumnWidthShare(int width, int usable_width) {
  if (usable_width <= 0) return std::nullopt;
  // The inverse of DbListColumnWidths, rounded down: 100 of 800 pixels give 125000. A column wider
  // than the list is held to the full share.
  return int32_t(std::clamp<int64_t>(int64_t(std::max(width, 0)) * 1000000 / usable_width, 0, 1000000));
}

bool IsDbCellEditable(const std::vector<DbColumn>& columns, int column) {
  // The sign is tested before the cast to size_t, which would turn -1 into a large index.
  if (column < 3 || size_t(column) >= columns.size()) return false;
  const DbColumn& c = columns[size_t(column)];
  return c.kind != kDbKindFile && !IsFixedCellColumn(c.name);
}

std::optional<DbCellRefusal> CheckDbCellValue(int16_t kind, const DbCellValue& value) {
  const auto* typed = std::get_if<QString>(&value);
  const bool number = IsIntegerCellKind(kind) || kind == kDbKindFloat || kind == kDbKindFixed;
  if (!number) return std::nullopt;
  const QString text = typed ? typed->trimmed() : QString();
  // This must precede the empty test: a date or boolean leaves `text` empty and would otherwise
  // pass as a 0 for a number column.
  if (!typed) return DbCellRefusal{kind, false};
  if (text.isEmpty()) return std::nullopt;  // stored as 0
  bool ok = false;
  if (!IsIntegerCellKind(kind)) {
    text.toDouble(&ok);
    if (!ok) return DbCellRefusal{kind, false};
    return std::nullopt;
  }
  // Parsing also fails beyond 64 bits, so such a number is refused as unreadable, not as out of
  // range.
  const qlonglong n = text.toLongLong(&ok);
  if (!ok) return DbCellRefusal{kind, false};
  if (DbIntegerRangeRefusal(n, kind)) return DbCellRefusal{kind, true};
  return std::nullopt;
}

DbFilterRefusal DbCellWarning(const DbCellRefusal& refusal) {
  if (refusal.out_of_range) {
    // The refusal does not carry the typed number, so the largest 64-bit value stands in for it:
    // it exceeds the narrower kinds and brings back their bounds.
    if (const std::optional<DbFilterRefusal> range =
            DbIntegerRangeRefusal(std::numeric_limits<int64_t>::max(), refusal.kind))
      return *range;
  }
  if (IsIntegerCellKind(refusal.kind)) return {QStringLiteral("ids_integerinvalid")};
  return {QStringLiteral("ids_inputv")};
}

DbCellResult CommitDbCell(DbConnection& connection, DbDialect dialect, const DbColumn& column, int64_t record,
                          const DbCellValue& value, const DbDisplayFormat& format, const DbNotices& notices) {
  if (column.kind == kDbKindFile || IsFixedCellColumn(column.name)) return DbCellFailed{};
  if (const std::optional<DbCellRefusal> refused = CheckDbCellValue(column.kind, value)) return *refused;
  const std::optional<SqlText> name = DbColumnSql(column.name, dialect);
  if (!name) return DbCellFailed{};
  DbFieldValue field;
  std::visit([&field](const auto& v) { field.value = v; }, value);
  // Text for a boolean column replaces the value set just above: the true text, after trimming,
  // stores true and any other text false.
  if (column.kind == kDbKindBool)
    if (const auto* text = std::get_if<QString>(&value)) field.value = text->trimmed() == format.true_text;
  try {
    // The bound values must follow the order of the placeholders, so the record's CID is appended
    // last, for the closing WHERE.
    DbBoundSql bound = DbColumnValueSql(column, field, dialect);
    // Built in place: GCC 12 misreads the moved-from temporary's QString as unset.
    bound.values.emplace_back(std::in_place_type<int64_t>, record);
    DbStatement statement(connection);
    statement.Run("UPDATE TBMAINZY SET " + *name + " = " + bound.sql + " WHERE CID = ?", std::move(bound.values));
  } catch (const DbError& error) {
    ShowDbError(error, notices);
    return DbCellFailed{};
  } catch (const std::runtime_error& refused) {
    // The checks above let through only what the column takes; a date missing its
    // value is the one way here.
    if (notices.error) notices.error(QString::fromStdString(refused.what()));
    return DbCellFailed{};
  }
  // The database may keep a fixed-point number in another form than it was typed, so the cell
  // shows what was stored.
  if (column.kind == kDbKindFixed)
    if (std::optional<QString> stored = ReadBackCell(connection, dialect, column, record)) return *stored;
  return StoredText(column, value, format);
}
