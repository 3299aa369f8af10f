/*
 * Turns a time range and a typed find text into one SQL condition whose values travel beside it as
 * bound parameters. BuildRecordFilter starts from the time range, looks the find column up among
 * the given columns and hands the text to FindCondition. That function branches on the column's
 * kind: LIKE for text, a range when the text holds ';' or ',', otherwise a single value or
 * comparison. The helpers return SQL with its values in marker order, and Join keeps the two in
 * step. A text that does not fit the kind becomes a refusal, which is passed up in place of the
 * condition.
 */
#include "db_filter.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Refusal = DbFilterRefusal;
using Result = std::variant<DbBoundSql, DbFilterRefusal>;

const Refusal kInputRefused{QStringLiteral("ids_inputv")};
// Used for a part of an integer range that is not a whole number, as in "1;x"; a lone value such
// as "12abc" gets the general refusal above.
const Refusal kIntegerRefused{QStringLiteral("ids_integerinvalid")};

// Digits only: the parts of a date or a time.
std::optional<int> ParseDigits(const QString& part) {
  // Nine digits keep toInt() within an int: 999999999 fits, while ten digits could overflow and
  // read as 0.
  if (part.isEmpty() || part.size() > 9) return std::nullopt;
  for (const QChar c : part)
    if (c < u'0' || c > u'9') return std::nullopt;
  return part.toInt();
}

// A whole decimal integer with an optional sign; values past 64 bits saturate.
std::optional<int64_t> ParseWholeInteger(const QString& text) {
  const QString t = text.trimmed();
  // An empty text and a sign alone both leave i at the end, so the next line refuses them.
  qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  const bool negative = t.startsWith(u'-');
  int64_t value = 0;
  bool saturated = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c.unicode() - u'0';
    // Tested before the multiplication, because signed overflow is undefined: after
    // 922337203685477580 a 7 still fits and an 8 saturates. The loop runs on after that, so a
    // letter further along still refuses the text.
    if (!saturated && value > (std::numeric_limits<int64_t>::max() - digit) / 10) saturated = true;
    if (!saturated) value = value * 10 + digit;
  }
  // The digits of the smallest value, 9223372036854775808, do not fit as a positive number; they
  // saturate and come out as the minimum, which is exact. For the same reason -value cannot
  // overflow.
  if (saturated) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return negative ? -value : value;
}

// The 32-bit reading of a whole integer: larger values count as the largest one.
int64_t As32Bit(int64_t value) {
  return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// A decimal number, floating-point notation allowed; bound as an integer when whole.
std::optional<DbValue> ParseDecimalNumber(const QString& text) {
  // Whole numbers are tried first, so "10" is bound as an integer, while "1e3" fails here and
  // becomes the double 1000.0.
  if (const std::optional<int64_t> whole = ParseWholeInteger(text)) return DbValue(*whole);
  const QString t = text.trimmed();
  static const QRegularExpression number(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
  if (!number.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(t, &ok);
  // A number too large for a double, such as "1e999", matches the pattern and is stopped here.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return DbValue(value);
}

bool IsIntegerKind(int16_t kind) {
  return kind == kDbKindSmallInt || kind == kDbKindInt32 || kind == kDbKindInt64;
}
bool IsNumericKind(int16_t kind) {
  return IsIntegerKind(kind) || kind == kDbKindFloat || kind == kDbKindFixed;
}
bool IsDateKind(int16_t kind) { return kind == kDbKindDate || kind == kDbKindDateTime; }

int LastDayOfMonth(int year, int month) {
  if (month == 2) {
    // The order of the tests matters: 2000 must meet the 400 rule before the 100 rule, or its
    // February would end on the 28th.
    if (year % 400 == 0) return 29;
    if (year % 100 == 0) return 28;
    return year % 4 == 0 ? 29 : 28;
  }
  // Up to July the odd months have 31 days, from August the even ones (13 and above too).
  return (month < 8) == (month % 2 == 1) ? 31 : 30;
}

// The widths are minimums, so month 5 gives "05". Nothing here checks that the day exists.
QString DateText(int year, int month, int day) {
  return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

DbBoundSql Bound(SqlText sql, std::vector<DbValue> values = {}) { return {std::move(sql), std::move(values)}; }

// Markers are matched to values by position, so the values of b go after those of a, just as its
// SQL does. The glue must not contain a marker, since no value is added for it.
DbBoundSql Join(DbBoundSql a, const SqlText& glue, DbBoundSql b) {
  a.sql += glue + b.sql;
  for (DbValue& v : b.values) a.values.push_back(std::move(v));
  return a;
}

// BETWEEN takes in both ends and expects the lower one first; the ends are not put in order here.
DbBoundSql Between(const SqlText& column, DbBoundSql low, DbBoundSql high) {
  return Join(Join(Bound(column + " BETWEEN "), "", std::move(low)), " AND ", std::move(high));
}

DbBoundSql Compare(const SqlText& column, const SqlText& op, DbBoundSql value) {
  return Join(Bound(column + " " + op + " "), "", std::move(value));
}

DbBoundSql Marker(DbValue value) { return Bound("?", {std::move(value)}); }

// Every kind but kDbKindDate gets the date-time conversion, so this is meant for the two date
// kinds only.
DbBoundSql KindLiteral(const QString& canonical, int16_t kind, DbDialect dialect) {
  return kind == kDbKindDate ? DbDateLiteral(canonical, dialect) : DbDateTimeLiteral(canonical, dialect);
}

// The find column, its name already in the form statements use, so the helpers insert it
// unchanged.
struct FilterColumn {
  SqlText sql;
  int16_t kind;
};

// Holds references only: the input and the column must outlive it, which they do within the one
// call in BuildRecordFilter.
struct Context {
  const DbFilterInput& in;
  const FilterColumn& column;
};

// "<", "<=", ">", ">=" or "<>" and a value, compared with the column.
Result Comparison(const Context& c, const QString& text) {
  // The two-character operators come before "<" and ">": if "<" were tried first, "<=5" would
  // leave "=5" as its value.
  static const struct {
    const char* op;
    SqlText sql;
  } kOperators[] = {{"<=", "<="}, {"<>", "<>"}, {">=", ">="}, {"<", "<"}, {">", ">"}};
  const QString t = text.trimmed();
  for (const auto& o : kOperators) {
    if (!t.startsWith(QLatin1String(o.op))) continue;
    const QString value = t.mid(qsizetype(std::strlen(o.op))).trimmed();
    if (value.isEmpty()) return kInputRefused;
    if (IsNumericKind(c.column.kind)) {
      const std::optional<DbValue> number = ParseDecimalNumber(value);
      if (!number) return kInputRefused;
      return Compare(c.column.sql, o.sql, Marker(*number));
    }
    if (IsDateKind(c.column.kind)) {
      // A typed date stands for a span: "after" it means after its end.
      const QStringList span = ParseDateTimeFilterTexts(value, c.column.kind, c.in.date_format);
      if (span.isEmpty()) return kInputRefused;
      // With "2023" on a date-time column, ">" and "<=" compare with 2023-12-31 23:59:59, ">=" and
      // "<" with 2023-01-01 00:00:00.
      const bool after_end = std::strcmp(o.op, ">") == 0 || std::strcmp(o.op, "<=") == 0;
      return Compare(c.column.sql, o.sql,
                     KindLiteral(after_end ? span.last() : span.first(), c.column.kind, c.in.dialect));
    }
    // Reached by a kind that is neither numeric nor a date; FindCondition has already turned text
    // columns into LIKE.
    return Compare(c.column.sql, o.sql, Marker(value));
  }
  // The sign is not at the start, as in "5>", or one part of a range has none, as the 9 in ">2;9".
  return kInputRefused;
}

// An integer of a small or 32-bit kind (the range checked) or of a big integer kind.
std::variant<int64_t, Refusal> CheckedInteger(const QString& text, int16_t kind, const Refusal& not_integer) {
  const std::optional<int64_t> value = ParseWholeInteger(text);
  if (!value) return not_integer;
  // Only the test uses the 32-bit reading; the value returned is the full one. A small integer
  // column refuses 40000, while 99999999999 on a 32-bit column is tested as 2147483647 and passes.
  if (const std::optional<Refusal> out = DbIntegerRangeRefusal(As32Bit(*value), kind)) return *out;
  return *value;
}

// Handles a text without ';' or ','. A comparison sign anywhere sends it to Comparison; kinds that
// are neither integer nor date are read as decimal numbers.
Result Single(const Context& c, const QString& text) {
  const FilterColumn& col = c.column;
  if (text.contains(u'<') || text.contains(u'>')) return Comparison(c, text);
  if (IsIntegerKind(col.kind)) {
    const auto value = CheckedInteger(text, col.kind, kInputRefused);
    if (const auto* r = std::get_if<Refusal>(&value)) return *r;
    return Compare(col.sql, "=", Marker(std::get<int64_t>(value)));
  }
  if (IsDateKind(col.kind)) {
    std::vector<DbBoundSql> values = ParseDateTimeFilter(text, col.kind, c.in.dialect, c.in.date_format);
    if (values.empty()) return kInputRefused;
    // One value is an exact day or second, two are a span: on a date column "2024-2-3" gives "=",
    // "2024-2" gives BETWEEN the 1st and the 29th.
    if (values.size() == 1) return Compare(col.sql, "=", std::move(values[0]));
    return Between(col.sql, std::move(values[0]), std::move(values[1]));
  }
  const std::optional<DbValue> number = ParseDecimalNumber(text);
  if (!number) return kInputRefused;
  return Compare(col.sql, "=", Marker(*number));
}

// Two integers are compared as integers, because a double holds them exactly only up to 2^53; a
// mixed pair goes through double. Both values must be numbers: std::get throws on a text.
bool Less(const DbValue& a, const DbValue& b) {
  const auto as_double = [](const DbValue& v) {
    return std::holds_alternative<int64_t>(v) ? double(std::get<int64_t>(v)) : std::get<double>(v);
  };
  if (std::holds_alternative<int64_t>(a) && std::holds_alternative<int64_t>(b))
    return std::get<int64_t>(a) < std::get<int64_t>(b);
  return as_double(a) < as_double(b);
}

// Two values: the ordered range (or an equality) between them.
DbBoundSql OrderedRange(const SqlText& column, DbValue a, DbValue b) {
  // Equality also needs the same type: "4;4" gives one "=", whereas "4;4.0" pairs an integer with
  // a double and gives ">=" and "<=", which select the same rows.
  if (a == b) return Compare(column, "=", Marker(std::move(a)));
  if (Less(b, a)) std::swap(a, b);
  return Join(Compare(column, ">=", Marker(std::move(a))), " AND ", Compare(column, "<=", Marker(std::move(b))));
}

Result Range(const Context& c, const QString& text) {
  // A comma always separates two values, so "2,5" is the range from 2 to 5 and never a decimal
  // fraction.
  static const QRegularExpression separators(QStringLiteral("[;,]"));
  const QStringList parts = text.split(separators);
  if (parts.size() != 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty()) return kInputRefused;
  const FilterColumn& col = c.column;
  // Once a sign appears, each part must bring its own operator. The parts are joined as typed, not
  // sorted: ">2;<9" becomes "> ? AND < ?" with 2 and 9.
  if (text.contains(u'<') || text.contains(u'>')) {
    Result first = Comparison(c, parts[0]);
    if (std::holds_alternative<Refusal>(first)) return first;
    Result second = Comparison(c, parts[1]);
    if (std::holds_alternative<Refusal>(second)) return second;
    return Join(std::get<DbBoundSql>(std::move(first)), " AND ", std::get<DbBoundSql>(std::move(second)));
  }
  if (IsIntegerKind(col.kind)) {
    DbValue bounds[2];
    for (int i = 0; i < 2; ++i) {
      const auto value = CheckedInteger(parts[i], col.kind, kIntegerRefused);
      if (const auto* r = std::get_if<Refusal>(&value)) return *r;
      bounds[i] = std::get<int64_t>(value);
    }
    // Both parts are checked before they are ordered, so "5,3" gives ">= 3" and "<= 5".
    return OrderedRange(col.sql, bounds[0], bounds[1]);
  }
  if (IsDateKind(col.kind)) {
    std::vector<DbBoundSql> first = ParseDateTimeFilter(parts[0].trimmed(), col.kind, c.in.dialect, c.in.date_format);
    std::vector<DbBoundSql> second = ParseDateTimeFilter(parts[1].trimmed(), col.kind, c.in.dialect, c.in.date_format);
    if (first.empty() || second.empty()) return kInputRefused;
    // The start of the first part and the end of the second: "2023;2024-2" on a date column runs
    // from 2023-01-01 to 2024-02-29. For a single day front() and back() are the same value.
    return Between(col.sql, std::move(first.front()), std::move(second.back()));
  }
  const std::optional<DbValue> a = ParseDecimalNumber(parts[0]), b = ParseDecimalNumber(parts[1]);
  if (!a || !b) return kInputRefused;
  return OrderedRange(col.sql, *a, *b);
}

Result FindCondition(const Context& c, const QString& text, bool escaped) {
  // Text columns are handled first, so that ';', ',', '<' and '>' in the text are searched for as
  // plain characters.
  if (c.column.kind == kDbKindText) {
    DbBoundSql like = Compare(c.column.sql, "LIKE", Marker(text));
    // Added only when MakeDbFind escaped something. Without the flag '/' is an ordinary character,
    // and an ESCAPE clause would change what it means in the pattern.
    if (escaped) like.sql += " ESCAPE '/'";
    return like;
  }
  if (text.contains(u';') || text.contains(u',')) return Range(c, text);
  return Single(c, text);
}

}  // namespace

QStringList ParseDateFilter(const QString& text, int date_format) {
  static const QRegularExpression separators(QStringLiteral("[-/.]"));
  QStringList parts = text.split(separators);
  while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  if (parts.isEmpty() || parts.size() > 3) return {};
  std::vector<int> numbers;
  for (const QString& part : parts) {
    // An empty part that is not at the end, as in "2024--06" or "-5", fails here.
    const std::optional<int> n = ParseDigits(part);
    if (!n) return {};
    numbers.push_back(*n);
  }
  // Turns month, day, year into year, month, day; the list copies the numbers before the vector is
  // overwritten. Two parts are read as year and month in every format.
  if (numbers.size() == 3 && (date_format == 4 || date_format == 5))
    numbers = {numbers[2], numbers[0], numbers[1]};
  int year = numbers[0];
  // Two-digit years belong to this century: 24 gives 2024 and 99 gives 2099.
  if (year < 100) year += 2000;
  if (numbers.size() == 3) return {DateText(year, numbers[1], numbers[2])};
  if (numbers.size() == 2) return {DateText(year, numbers[1], 1), DateText(year, numbers[1], LastDayOfMonth(year, numbers[1]))};
  return {DateText(year, 1, 1), DateText(year, 12, 31)};
}

QStringList ParseDateTimeFilterTexts(const QString& text, int16_t kind, int date_format) {
  if (kind == kDbKindDate) return ParseDateFilter(text, date_format);
  if (kind != kDbKindDateTime) return {};
  const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.size() > 2) return {};
  const QStringList dates = ParseDateFilter(parts[0], date_format);
  if (dates.isEmpty()) return {};
  // For a single day first() and last() are the same text, so the span runs from its midnight to
  // 23:59:59.
  if (parts.size() == 1) return {dates.first() + QStringLiteral(" 00:00:00"), dates.last() + QStringLiteral(" 23:59:59")};
  if (dates.size() != 1) return {};  // a month or a year with a time of day
  const QStringList fields = parts[1].split(u':');
  // Also keeps the loop below within the three elements of hms.
  if (fields.size() > 3) return {};
  int hms[3] = {0, 0, 0};
  for (qsizetype i = 0; i < fields.size(); ++i) {
    const std::optional<int> n = ParseDigits(fields[i]);
    if (!n) return {};
    hms[i] = *n;
  }
  const auto at = [&](int h, int m, int s) { return dates[0] + QString::asprintf(" %02d:%02d:%02d", h, m, s); };
  // Fields left out widen the result to the whole minute or hour: "14:30" gives 14:30:00 to
  // 14:30:59. The default case is one field, since split() returns at least one part.
  switch (fields.size()) {
    case 3: return {at(hms[0], hms[1], hms[2])};
    case 2: return {at(hms[0], hms[1], 0), at(hms[0], hms[1], 59)};
    default: return {at(hms[0], 0, 0), at(hms[0], 59, 59)};
  }
}

std::vector<DbBoundSql> ParseDateTimeFilter(const QString& text, int16_t kind, DbDialect dialect, int date_format) {
  std::vector<DbBoundSql> out;
  // The order is kept, so the first element is the start of the span and the last its end, as
  // Range and Single rely on.
  for (const QString& canonical : ParseDateTimeFilterTexts(text, kind, date_format))
    out.push_back(KindLiteral(canonical, kind, dialect));
  return out;
}

// Each branch has one marker and one value. The format strings describe the text that
// ParseDateTimeFilterTexts and MakeDbTimeRange produce, so a change of that form must be made here
// too.
DbBoundSql DbDateTimeLiteral(const QString& canonical, DbDialect dialect) {
  switch (dialect) {
    case kDbSqlServer: return Bound("CONVERT(DATETIME, ?, 20)", {canonical});
    case kDbMySql: return Bound("STR_TO_DATE(?, '%Y-%m-%d %H:%i:%s')", {canonical});
    // TO_DATE would drop the time of day on PostgreSQL, so unlike for plain dates it cannot share
    // Oracle's function.
    case kDbPostgreSql: return Bound("TO_TIMESTAMP(?, 'YYYY-MM-DD HH24:MI:SS')", {canonical});
    case kDbOracle: return Bound("TO_DATE(?, 'YYYY-MM-DD HH24:MI:SS')", {canonical});
    default: return Bound("?", {canonical});  // DB2, dialect 0 and SQLite take the text
  }
}

DbBoundSql DbDateLiteral(const QString& canonical, DbDialect dialect) {
  switch (dialect) {
    case kDbSqlServer: return Bound("CONVERT(DATE, ?, 20)", {canonical});
    case kDbMySql: return Bound("STR_TO_DATE(?, '%Y-%m-%d')", {canonical});
    case kDbPostgreSql:
    case kDbOracle: return Bound("TO_DATE(?, 'YYYY-MM-DD')", {canonical});
    default: return Bound("?", {canonical});
  }
}

std::optional<DbFilterRefusal> DbIntegerRangeRefusal(int64_t value, int16_t kind) {
  const auto bounds = DbIntegerBounds(kind);
  // Both bounds are allowed values, and a kind without bounds refuses nothing.
  if (!bounds || (value >= bounds->first && value <= bounds->second)) return std::nullopt;
  return DbFilterRefusal{QStringLiteral("ids_intminmax"), bounds->first, bounds->second};
}

DbTimeRange MakeDbTimeRange(const QDateTime& lower, const QDateTime& upper) {
  const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  QDateTime end = upper;
  // The move covers times such as 23:59:59.7, which a bound of 23:59:59 would miss. addDays()
  // carries over month and year ends: 2024-12-31 becomes 2025-01-01 00:00:00.
  if (upper.time() == QTime(23, 59, 59)) end = QDateTime(upper.date().addDays(1), QTime(0, 0));
  return {lower.toString(format), end.toString(format)};
}

DbFind MakeDbFind(const QString& column, const QString& typed, int16_t kind, bool simple) {
  DbFind find{column, typed.trimmed(), false};
  if (find.text.isEmpty() || kind != kDbKindText || !simple) return find;
  QString& t = find.text;
  if (t.contains(u'%') || t.contains(u'_') || t.contains(u'[')) {
    // '/' is doubled first; done later, it would also double the slashes that the next
    // replacements add.
    t.replace(u'/', QStringLiteral("//"));
    t.replace(u'%', QStringLiteral("/%"));
    t.replace(u'_', QStringLiteral("/_"));
    t.replace(u'[', QStringLiteral("/["));
    find.escaped = true;
  }
  // Comes after the escaping, so the new '%' stays a wildcard: "50%_*" becomes "50/%/_*" and then
  // "50/%/_%".
  t.replace(u'*', u'%');
  return find;
}

std::optional<SqlText> DbColumnSql(const QString& name, DbDialect dialect) {
  if (name == QStringLiteral("CID")) return SqlText("CID");
  if (name == QStringLiteral("CTIME")) return SqlText("CTIME");
  if (name == QStringLiteral("CIMAGE")) return SqlText("CIMAGE");
  const std::optional<DbIdentifier> id = DbIdentifier::From(name);
  if (!id) return std::nullopt;
  return QuoteDbIdentifier(*id, dialect);
}

std::variant<DbBoundSql, DbFilterRefusal> BuildRecordFilter(const DbFilterInput& input,
                                                            const std::vector<DbColumn>& columns) {
  DbBoundSql condition = Between("CTIME", DbDateTimeLiteral(input.time.lower, input.dialect),
                                 DbDateTimeLiteral(input.time.upper, input.dialect));
  if (input.find.column.isEmpty() || input.find.text.isEmpty()) return condition;
  // Names must match exactly, case included. The statement is built from the name in the column
  // list, not from the input.
  const auto found = std::find_if(columns.begin(), columns.end(),
                                  [&](const DbColumn& c) { return c.name == input.find.column; });
  if (found == columns.end()) return condition;
  const std::optional<SqlText> sql = DbColumnSql(found->name, input.dialect);
  if (!sql) return condition;
  const FilterColumn column{*sql, found->kind};
  Result find = FindCondition(Context{input, column}, input.find.text, input.find.escaped);
  if (const auto* refusal = std::get_if<DbFilterRefusal>(&find)) return *refusal;
  // The find values follow the two time bounds, as their markers do: "5,3" on an integer column
  // gives four values, the last two being 3 and 5. The parentheses keep the find part one unit.
  DbBoundSql out = Join(std::move(condition), " AND (", std::get<DbBoundSql>(std::move(find)));
  out.sql += ")";
  return out;
}
