/*
 * Reads the record table one page at a time and turns its fields into the list's text.
 * RequeryDbRecords comes first: it counts the records and stores the filter condition in the
 * caller's DbRecordSet, from which the page query and the status texts then work. ReadDbRecordPage
 * runs the statement from BuildRecordPageQuery, and fields pass through ReadDbField into a variant
 * that FormatDbValue renders by the column's kind. Nothing is kept here between calls. A failed
 * count reads as 0, whereas a failed page read returns its error text along with the rows read so
 * far.
 */
#include "db_records.h"

#include <algorithm>

#include "db_files.h"

namespace {

// The date formats by index: year digits, separator, and whether the month comes first.
struct DateFormatRow {
  bool four_digit_year;
  char separator;
  bool month_first;
};
// The position is the format index, so reordering rows changes what an index means. For 5 March
// 2024, index 0 gives 2024-03-05, 4 gives 03/05/2024 and 7 gives 24.03.05.
constexpr DateFormatRow kDateFormats[] = {
    {true, '-', false},  {true, '/', false}, {false, '-', false}, {false, '/', false},
    {true, '/', true},   {false, '/', true}, {true, '.', false},  {false, '.', false},
};

const DateFormatRow& DateFormatOf(int index) {
  // An index out of range takes the nearest row: -1 reads as 0 and 12 as 7.
  return kDateFormats[std::clamp(index, 0, int(std::size(kDateFormats)) - 1)];
}

SQLSMALLINT ColumnSqlType(DbStatement& statement, int column) {
  // The start value matters: if the driver reports no type, ReadDbField falls to its default case
  // and reads the field as text.
  SQLLEN type = SQL_UNKNOWN_TYPE;
  SQLColAttributeW(statement.Handle(), SQLUSMALLINT(column), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
  return SQLSMALLINT(type);
}

bool IsTextKind(int16_t kind) { return kind == kDbKindText || kind == kDbKindFile || kind == kDbKindFixed; }

// A field read as text, converted by the driver.
DbField TextField(DbStatement& s, int column) {
  const std::optional<QString> text = s.GetText(column);
  return text ? DbField(*text) : DbField();
}

// A conversion the driver refuses (a date column holding other text) reads as no value.
template <typename Read>
DbField Converted(Read read) {
  // Catching here limits a bad value to its own field; let through, it would end the whole page in
  // ReadDbRecordPage.
  try {
    return read();
  } catch (const DbError&) {
    return {};
  }
}

}  // namespace

DbField ReadDbField(DbStatement& s, int column, int16_t kind) {
  // Text kinds skip the type lookup and also Converted, so a DbError from them reaches the caller.
  if (IsTextKind(kind)) return TextField(s, column);
  // The driver's type picks the alternative of the variant, not the kind, so the formatting
  // functions must cope with a type that does not match the kind.
  const SQLSMALLINT type = ColumnSqlType(s, column);
  switch (type) {
    case SQL_BIT:
      return Converted([&]() -> DbField {
        const auto v = s.GetInt(column);
        return v ? DbField(*v != 0) : DbField();
      });
    case SQL_TINYINT:
    case SQL_SMALLINT:
      return Converted([&]() -> DbField {
        const auto v = s.GetInt(column);
        return v ? DbField(int16_t(*v)) : DbField();
      });
    case SQL_INTEGER:
      return Converted([&]() -> DbField {
        const auto v = s.GetInt(column);
        return v ? DbField(int32_t(*v)) : DbField();
      });
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return Converted([&]() -> DbField {
        const auto v = s.GetDouble(column);
        return v ? DbField(*v) : DbField();
      });
    // The older ODBC timestamp code is accepted beside the newer ones.
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_DATETIME:
    case SQL_TIMESTAMP:
      return Converted([&]() -> DbField {
        const auto v = s.GetTimestamp(column);
        // A timestamp that is no valid date becomes an empty field, and so an empty cell.
        return v && v->isValid() ? DbField(*v) : DbField();
      });
    // Types without a case, such as SQL_BIGINT or SQL_DECIMAL, arrive as the driver's text, which
    // the number kinds show unchanged.
    default: return Converted([&] { return TextField(s, column); });
  }
}

QString FormatDbText(const DbField& field) {
  if (const auto* text = std::get_if<QString>(&field)) return *text;
  return {};
}

QString FormatOleDateTime(const QDateTime& value, int date_format) {
  if (!value.isValid()) return {};
  const QTime t = value.time();
  // With format 0 this gives, for example, "2024-03-05 09:07:02".
  return FormatOleDate(value.date(), date_format) + QString::asprintf(" %02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

QString FormatOleDate(const QDate& value, int date_format) {
  if (!value.isValid()) return {};
  const DateFormatRow& f = DateFormatOf(date_format);
  const QString year = f.four_digit_year ? QString::asprintf("%04d", value.year())
                                         : QString::asprintf("%02d", value.year() % 100);
  const QString month = QString::asprintf("%02d", value.month()), day = QString::asprintf("%02d", value.day());
  const QChar sep = QLatin1Char(f.separator);
  return f.month_first ? month + sep + day + sep + year : year + sep + month + sep + day;
}

// Anything but a date-time, text included, gives an empty string.
QString FormatDbTimestamp(const DbField& field, const DbDisplayFormat& format) {
  if (const auto* time = std::get_if<QDateTime>(&field)) return FormatOleDateTime(*time, format.date_format);
  return {};
}

QString FormatDbDate(const DbField& field, const DbDisplayFormat& format) {
  if (const auto* time = std::get_if<QDateTime>(&field)) return FormatOleDate(time->date(), format.date_format);
  return {};
}

// No value shows as an empty string, not as the false text. Text counts as true when it starts
// with '1', and numbers when they are not zero.
QString FormatDbBool(const DbField& field, const DbDisplayFormat& format) {
  std::optional<bool> value;
  if (const auto* b = std::get_if<bool>(&field)) value = *b;
  if (const auto* text = std::get_if<QString>(&field)) value = text->startsWith(u'1');
  if (const auto* s = std::get_if<int16_t>(&field)) value = *s != 0;
  if (const auto* l = std::get_if<int32_t>(&field)) value = *l != 0;
  if (!value) return {};
  return *value ? format.true_text : format.false_text;
}

QString FormatDbValue(const DbField& field, int16_t kind, const DbDisplayFormat& format) {
  switch (kind) {
    case kDbKindText:
    case kDbKindFile:
    case kDbKindFixed: return FormatDbText(field);
    case kDbKindSmallInt:
    case kDbKindInt32:
    case kDbKindInt64:
      if (const auto* s = std::get_if<int16_t>(&field)) return QString::asprintf("%hd", *s);
      if (const auto* l = std::get_if<int32_t>(&field)) return QString::asprintf("%d", *l);
      // Wide integers that ReadDbField took as text end up here.
      return FormatDbText(field);
    case kDbKindFloat:
      if (const auto* d = std::get_if<double>(&field))
        return QString::asprintf("%.*f", std::clamp(format.decimals, 0, 6), *d);
      return FormatDbText(field);
    case kDbKindDateTime: return FormatDbTimestamp(field, format);
    case kDbKindDate: return FormatDbDate(field, format);
    case kDbKindBool: return FormatDbBool(field, format);
    default: return {};
  }
}

int64_t ReadDbInt(DbStatement& s, int column) {
  try {
    // Reading as text covers integer columns of different widths and digits stored as text alike:
    // " 42 " gives 42, "4.5" gives 0.
    const std::optional<QString> text = s.GetText(column);
    bool ok = false;
    const qlonglong value = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok ? value : 0;
  } catch (const DbError&) {
    return 0;
  }
}

int64_t QueryDbCount(DbConnection& connection, const DbBoundSql& statement) {
  try {
    DbStatement s(connection);
    s.Run(statement.sql, statement.values);
    return s.Fetch() ? ReadDbInt(s, 1) : 0;
  } catch (const DbError&) {
    return 0;
  }
}

std::optional<DbFilterRefusal> RequeryDbRecords(DbConnection& connection, const DbFilterInput& filter,
                                                const std::vector<DbColumn>& columns, const DbSort& sort,
                                                DbRecordSet& records) {
  // Counted before the filter is built, so the total is fresh even when the filter is refused.
  records.total = QueryDbCount(connection, {"SELECT COUNT(CID) FROM TBMAINZY", {}});
  auto condition = BuildRecordFilter(filter, columns);
  // Returning here leaves the condition, found count and sort of the previous query in place.
  if (const auto* refusal = std::get_if<DbFilterRefusal>(&condition)) return *refusal;
  DbBoundSql& where = std::get<DbBoundSql>(condition);
  // Must run before the move below, which empties `where`.
  records.found = QueryDbCount(connection, {"SELECT COUNT(CID) FROM TBMAINZY WHERE " + where.sql, where.values});
  records.condition = std::move(where);
  records.sort = sort;
  return std::nullopt;
}

int64_t DbPageCount(int64_t found, int64_t rows_per_page) {
  if (rows_per_page <= 0 || found <= 0) return 0;
  // Rounds up: 101 records at 50 per page give 150 / 50 = 3 pages, and 100 records give 149 / 50 =
  // 2.
  return (found + rows_per_page - 1) / rows_per_page;
}

QString DbCountPaneText(const QString& label, const DbRecordSet& records) {
  if (!records.IsOpen() || records.found < 0 || records.total < 0) return {};
  if (records.found == records.total) return QStringLiteral("%1: %2").arg(label).arg(records.found);
  return QStringLiteral("%1: %2/%3").arg(label).arg(records.found).arg(records.total);
}

QString DbPagePaneText(const QString& label, const DbRecordSet& records, int64_t page, int64_t rows_per_page) {
  if (!records.IsOpen() || records.found < 0 || records.total < 0 || rows_per_page <= 0) return {};
  return QStringLiteral("%1: %2/%3").arg(label).arg(page + 1).arg(DbPageCount(records.found, rows_per_page));
}

// Hidden columns are selected too, so field i + 1 of the result is columns[i], which
// ReadDbRecordPage relies on.
DbBoundSql BuildRecordPageQuery(DbDialect dialect, const std::vector<DbColumn>& columns,
                                const DbRecordSet& records, int64_t page, int64_t rows_per_page) {
  SqlText sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    // A name no statement may carry (a broken configuration row) reads as NULL.
    sql += DbColumnSql(columns[i].name, dialect).value_or(SqlText("NULL"));
  }
  DbBoundSql out{sql + " FROM TBMAINZY", {}};
  if (records.condition) {
    out.sql += " WHERE " + records.condition->sql;
    // The condition supplies all bound values; the sort and the row limit are written into the
    // text.
    out.values = records.condition->values;
  }
  out.sql += " ORDER BY ";
  // The sort name is looked up among the configured columns, and an unknown one is dropped,
  // leaving CID alone. File columns and CIMAGE are left out because they hold keys rather than
  // what the list shows.
  const auto sorted = std::find_if(columns.begin(), columns.end(),
                                   [&](const DbColumn& c) { return c.name == records.sort.column; });
  if (!records.sort.column.isEmpty() && sorted != columns.end() && sorted->kind != kDbKindFile &&
      sorted->name != QStringLiteral("CIMAGE")) {
    if (const std::optional<SqlText> column = DbColumnSql(sorted->name, dialect))
      out.sql += *column + (records.sort.descending ? SqlText(" DESC, ") : SqlText(" ASC, "));
  }
  out.sql += "CID";
  const SqlText rows = SqlText::Number(std::max<int64_t>(rows_per_page, 0));
  // Page counts from 0: page 2 at 50 rows starts at offset 100. A negative page reads as the
  // first.
  const SqlText offset = SqlText::Number(std::max<int64_t>(page, 0) * std::max<int64_t>(rows_per_page, 0));
  if (dialect == kDbMySql || dialect == kDbPostgreSql || dialect == kDbSqlite)
    out.sql += " LIMIT " + rows + " OFFSET " + offset;
  else
    out.sql += " OFFSET " + offset + " ROWS FETCH NEXT " + rows + " ROWS ONLY";
  return out;
}

DbRecordPage ReadDbRecordPage(DbConnection& connection, DbDialect dialect, const std::vector<DbColumn>& columns,
                              const DbRecordSet& records, int64_t page, int64_t rows_per_page,
                              const DbDisplayFormat& format) {
  DbRecordPage out;
  if (!records.IsOpen() || rows_per_page <= 0) return out;
  // Cells are laid out by visible columns, so this count is the width of a row and the bound for
  // c.order below.
  const size_t list_columns = size_t(std::count_if(columns.begin(), columns.end(), [](const DbColumn& c) { return c.visible; }));
  try {
    DbStatement s(connection);
    const DbBoundSql query = BuildRecordPageQuery(dialect, columns, records, page, rows_per_page);
    s.Run(query.sql, query.values);
    // The size is tested first, so a full page ends without fetching another row.
    while (int64_t(out.rows.size()) < rows_per_page && s.Fetch()) {
      DbRecordRow row;
      // The first configured column has to be the record number, as it also forms the cell_keys
      // names.
      row.record = ReadDbInt(s, 1);
      row.cells.resize(list_columns);
      const QString number = QString::number(row.record);
      for (size_t i = 0; i < columns.size(); ++i) {
        const DbColumn& c = columns[i];
        QString text;
        // The first and third columns are known by position, not by name or kind, so their places
        // in the vector are fixed.
        if (i == 0) {
          text = number;  // read above
        } else if (i == 2) {
          // The record's image keys joined by ';': the cell shows how many.
          const QString keys = FormatDbText(ReadDbField(s, int(i + 1), kDbKindText));
          if (!keys.isEmpty()) out.cell_keys[QStringLiteral("CIMAGE") + number] = keys;
          // Keys are joined without a trailing separator, so "k1;k2;k3" has two ';' and shows 3;
          // no keys show 0.
          text = QString::number(keys.isEmpty() ? 0 : keys.count(u';') + 1);
        } else {
          text = FormatDbValue(ReadDbField(s, int(i + 1), c.kind), c.kind, format);
          if (c.kind == kDbKindFile) {
            const std::optional<DbFileCell> cell = ParseDbFileCell(text);
            // The list shows the file name alone; a text that does not parse leaves the cell empty
            // and adds no key.
            text = cell ? cell->name : QString();
            // For column Scan of record 7 the entry is "Scan7". It is stored before visibility is
            // checked, so hidden file columns have one too.
            if (cell) out.cell_keys[c.name + number] = cell->key;
          }
        }
        // An order outside the visible range is skipped, as it would index past the row's cells.
        if (c.visible && c.order >= 0 && size_t(c.order) < list_columns && !text.isEmpty()) row.cells[size_t(c.order)] = text;
      }
      out.rows.push_back(std::move(row));
    }
  } catch (const DbError& e) {
    // Rows finished before the error stay in the result beside its text.
    out.error = FormatDbError(e);
  }
  return out;
}
