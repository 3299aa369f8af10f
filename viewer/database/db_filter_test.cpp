// The record condition's rules: typed dates, the dialects' conversions, integer
// bounds, the simple-search pattern, and the condition with its bound values.
#include <gtest/gtest.h>

#include <string_view>

#include "db_filter.h"

namespace {

// One or two parts must give a first and a last day, three parts a single day, and an empty list
// means the text was refused. The February rows cover the leap year rules: 2024 divides by 4, 1900
// by 100, 2000 by 400.
TEST(DbDateFilterTest, TypedDatesGiveTheirDaysMonthsAndYears) {
  struct Case {
    const char* text;
    int format;
    QStringList dates;
  };
  // April, August and September lie on both sides of the point where the 31-day months change from
  // odd to even.
  const Case cases[] = {
      {"2023", 0, {"2023-01-01", "2023-12-31"}},
      {"23-2", 0, {"2023-02-01", "2023-02-28"}},
      {"2024-2", 0, {"2024-02-01", "2024-02-29"}},
      {"1900-2", 0, {"1900-02-01", "1900-02-28"}},
      {"2000-2", 0, {"2000-02-01", "2000-02-29"}},
      {"2024-4", 0, {"2024-04-01", "2024-04-30"}},
      {"2024.8", 0, {"2024-08-01", "2024-08-31"}},
      {"2024/9", 0, {"2024-09-01", "2024-09-30"}},
      {"2024-13", 0, {"2024-13-01", "2024-13-30"}},  // not checked: the server refuses it
      {"2024-14", 0, {"2024-14-01", "2024-14-31"}},
      {"05/06/2024", 4, {"2024-05-06"}},
      {"05/06/24", 5, {"2024-05-06"}},
      {"2024/05/06", 0, {"2024-05-06"}},
      {"2024-05-06-", 0, {"2024-05-06"}},  // empty parts at the end are dropped
      {"2024--06", 0, {}},
      {"2024-05-06-07", 0, {}},
      {"2024-0x", 0, {}},
      {"-5", 0, {}},
      {"", 0, {}},
      {"20 24", 0, {}},
  };
  // The text is printed on failure, because EXPECT_EQ carries on with the remaining rows and the
  // row would otherwise be unknown.
  for (const Case& c : cases)
    EXPECT_EQ(ParseDateFilter(QString::fromLatin1(c.text), c.format), c.dates) << c.text;
}

// The finer the text, the narrower the span: year, day, hour and minute give a pair, a full time
// gives one value. A date column takes no time of day, and a kind that is not a date gives nothing
// even for a valid year.
TEST(DbDateFilterTest, DateAndTimeTextsGiveSecondsMinutesHoursAndDays) {
  struct Case {
    const char* text;
    int16_t kind;
    QStringList values;
  };
  const Case cases[] = {
      {"2023", kDbKindDateTime, {"2023-01-01 00:00:00", "2023-12-31 23:59:59"}},
      {"2024-05-06", kDbKindDateTime, {"2024-05-06 00:00:00", "2024-05-06 23:59:59"}},
      {"2024-05-06 14", kDbKindDateTime, {"2024-05-06 14:00:00", "2024-05-06 14:59:59"}},
      {"2024-05-06 14:30", kDbKindDateTime, {"2024-05-06 14:30:00", "2024-05-06 14:30:59"}},
      {"2024-05-06 14:30:15", kDbKindDateTime, {"2024-05-06 14:30:15"}},
      {"2024-05-06  14", kDbKindDateTime, {"2024-05-06 14:00:00", "2024-05-06 14:59:59"}},
      {"2024-05 14:30", kDbKindDateTime, {}},  // a month with a time of day
      {"2024 14", kDbKindDateTime, {}},
      {"2024-05-06 1x", kDbKindDateTime, {}},
      {"2024-05-06 1:2:3:4", kDbKindDateTime, {}},
      {"2024-05-06 14 x", kDbKindDateTime, {}},
      {"2024-2", kDbKindDate, {"2024-02-01", "2024-02-29"}},
      {"2024-05-06 14", kDbKindDate, {}},
      {"2024", kDbKindInt32, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseDateTimeFilterTexts(QString::fromLatin1(c.text), c.kind, 0), c.values) << c.text;
}

// The SQL differs between dialects, but the bound value must stay the same canonical text. The end
// of the test checks that ParseDateTimeFilter converts the texts it finds.
TEST(DbDateFilterTest, EachDialectConvertsTheBoundCanonicalText) {
  struct Case {
    DbDialect dialect;
    std::string_view date_time, date;
  };
  // The last three rows reach the default branch, where the text is bound through a bare marker.
  const Case cases[] = {
      {kDbSqlServer, "CONVERT(DATETIME, ?, 20)", "CONVERT(DATE, ?, 20)"},
      {kDbMySql, "STR_TO_DATE(?, '%Y-%m-%d %H:%i:%s')", "STR_TO_DATE(?, '%Y-%m-%d')"},
      {kDbPostgreSql, "TO_TIMESTAMP(?, 'YYYY-MM-DD HH24:MI:SS')", "TO_DATE(?, 'YYYY-MM-DD')"},
      {kDbOracle, "TO_DATE(?, 'YYYY-MM-DD HH24:MI:SS')", "TO_DATE(?, 'YYYY-MM-DD')"},
      {kDbDb2, "?", "?"},
      {kDbUnknown, "?", "?"},
      {kDbSqlite, "?", "?"},
  };
  const QString when = QStringLiteral("2024-05-06 14:30:00");
  for (const Case& c : cases) {
    // left(10) cuts the text to "2024-05-06", the form a date literal expects.
    const DbBoundSql t = DbDateTimeLiteral(when, c.dialect), d = DbDateLiteral(when.left(10), c.dialect);
    EXPECT_EQ(t.sql.View(), c.date_time) << c.dialect;
    EXPECT_EQ(d.sql.View(), c.date) << c.dialect;
    EXPECT_EQ(t.values, std::vector<DbValue>{when}) << c.dialect;
    EXPECT_EQ(d.values, std::vector<DbValue>{when.left(10)}) << c.dialect;
  }
  const std::vector<DbBoundSql> range = ParseDateTimeFilter(QStringLiteral("2024"), kDbKindDate, kDbMySql, 0);
  // ASSERT stops the test here, since range[1] below would read past the end of a shorter vector.
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[1].sql.View(), "STR_TO_DATE(?, '%Y-%m-%d')");
  EXPECT_EQ(range[1].values, std::vector<DbValue>{QStringLiteral("2024-12-31")});
}

// Values on a bound pass and their neighbours outside are refused. The function gets the number
// directly here, so 2147483648 is refused for the 32-bit kind; a typed number is first reduced to
// the 32-bit range.
TEST(DbIntegerRangeTest, SmallAndLongIntegersHaveTheirBounds) {
  struct Case {
    int64_t value;
    int16_t kind;
    bool refused;
  };
  const Case cases[] = {
      {-32768, kDbKindSmallInt, false}, {32767, kDbKindSmallInt, false},  {-32769, kDbKindSmallInt, true},
      {32768, kDbKindSmallInt, true},   {40000, kDbKindSmallInt, true},   {-2147483648LL, kDbKindInt32, false},
      {2147483647, kDbKindInt32, false}, {2147483648LL, kDbKindInt32, true}, {-2147483649LL, kDbKindInt32, true},
      {1LL << 40, kDbKindInt64, false},
  };
  for (const Case& c : cases) {
    const std::optional<DbFilterRefusal> r = DbIntegerRangeRefusal(c.value, c.kind);
    EXPECT_EQ(r.has_value(), c.refused) << c.value;
    if (r) {
      EXPECT_EQ(r->id, QStringLiteral("ids_intminmax"));
    }
  }
  // Compares the whole refusal, so the bounds shown in the warning are checked as well as the id.
  EXPECT_EQ(DbIntegerRangeRefusal(70000, kDbKindSmallInt), (DbFilterRefusal{QStringLiteral("ids_intminmax"), -32768, 32767}));
}

// The upper bound moves over the leap day into March and over the end of the year, while the lower
// bound stays as given.
TEST(DbTimeRangeTest, AnUpperBoundAt235959EndsAtTheNextMidnight) {
  const QDateTime lower(QDate(2024, 2, 28), QTime(0, 0));
  const DbTimeRange whole = MakeDbTimeRange(lower, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
  EXPECT_EQ(whole.lower, QStringLiteral("2024-02-28 00:00:00"));
  EXPECT_EQ(whole.upper, QStringLiteral("2024-03-01 00:00:00"));
  const DbTimeRange year_end = MakeDbTimeRange(lower, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
  EXPECT_EQ(year_end.upper, QStringLiteral("2025-01-01 00:00:00"));
  // One second earlier the bound is kept, so only 23:59:59 itself triggers the move.
  const DbTimeRange minute = MakeDbTimeRange(lower, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
  EXPECT_EQ(minute.upper, QStringLiteral("2024-02-29 23:59:58"));
}

// A pattern is made only for a text column with simple search; the other rows must come back
// trimmed and otherwise as typed.
TEST(DbFindTest, SimpleSearchOnTextMakesAnEscapedPattern) {
  struct Case {
    const char* typed;
    int16_t kind;
    bool simple;
    const char* text;
    bool escaped;
  };
  // The first two rows differ only in the simple flag: with it the typed '%' and '_' become
  // literal and '*' the one wildcard, without it the text is left alone.
  const Case cases[] = {
      {"50%_*", kDbKindText, true, "50/%/_%", true},
      {"50%_*", kDbKindText, false, "50%_*", false},
      {"a/b[c", kDbKindText, true, "a//b/[c", true},
      {"a/b*", kDbKindText, true, "a/b%", false},  // nothing to escape: '/' stays
      {"  x*y  ", kDbKindText, true, "x%y", false},
      {"5*", kDbKindInt32, true, "5*", false},
      {"   ", kDbKindText, true, "", false},
  };
  for (const Case& c : cases) {
    const DbFind f = MakeDbFind(QStringLiteral("Note"), QString::fromLatin1(c.typed), c.kind, c.simple);
    EXPECT_EQ(f.text, QString::fromLatin1(c.text)) << c.typed;
    EXPECT_EQ(f.escaped, c.escaped) << c.typed;
  }
}

// The columns a filter can name.
std::vector<DbColumn> FilterColumns() {
  std::vector<DbColumn> columns;
  // The CTIME row of the filter test needs a fixed column to be found by name.
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  const struct {
    int16_t kind;
    const char* name;
  } user[] = {{kDbKindSmallInt, "Small"}, {kDbKindInt32, "Count"},   {kDbKindInt64, "Big"},
              {kDbKindText, "Note"},      {kDbKindFloat, "Weight"},  {kDbKindFixed, "Price"},
              {kDbKindDate, "Day"},       {kDbKindDateTime, "Taken"}};
  // Only the kind and the name are set, as BuildRecordFilter reads nothing else of a column.
  for (const auto& u : user) {
    DbColumn c;
    c.kind = u.kind;
    c.name = QString::fromLatin1(u.name);
    columns.push_back(c);
  }
  return columns;
}

// Holds for dialects that bind the date text with a bare marker, such as the SQLite of the table
// below.
constexpr std::string_view kTimePart = "CTIME BETWEEN ? AND ?";

// One find text and its expected outcome. When a refusal is given, the find and values members are
// not looked at.
struct FilterCase {
  const char* column;
  const char* text;
  bool escaped;
  std::string_view find;        // the condition after the time range; empty: none
  std::vector<DbValue> values;  // after the time range's two
  // Null means a condition is expected, even if it is the time range alone.
  const char* refusal = nullptr;
};

// Runs the way from find text to SQL and values. MakeDbFind is not called, so the text and the
// escaped flag are given in the form it would produce.
TEST(DbRecordFilterTest, FindTextsBecomeConditionsWithBoundValues) {
  const auto S = [](const char* t) { return DbValue(QString::fromLatin1(t)); };
  // The type counts in the comparison: an expected integer 10 does not equal a bound double 10.0,
  // so these rows also check how a number was read.
  const auto I = [](int64_t v) { return DbValue(v); };
  // In "1e3,-2" the first part becomes a double and the second an integer, and the two are swapped
  // into order. The row with a quote and DROP TABLE expects that text among the values and only a
  // marker in the statement.
  const FilterCase cases[] = {
      {"Count", "5,3", false, "\"Count\" >= ? AND \"Count\" <= ?", {I(3), I(5)}},
      {"Count", "4;4", false, "\"Count\" = ?", {I(4)}},
      {"Count", "1;2;3", false, {}, {}, "ids_inputv"},
      {"Count", "1;", false, {}, {}, "ids_inputv"},
      {"Count", "1;x", false, {}, {}, "ids_integerinvalid"},
      {"Small", "40000", false, {}, {}, "ids_intminmax"},
      {"Small", "1;40000", false, {}, {}, "ids_intminmax"},
      {"Small", "-7", false, "\"Small\" = ?", {I(-7)}},
      {"Count", "12abc", false, {}, {}, "ids_inputv"},
      {"Count", "99999999999", false, "\"Count\" = ?", {I(99999999999)}},  // counts as the largest: in range
      {"Big", "99999999999;5", false, "\"Big\" >= ? AND \"Big\" <= ?", {I(5), I(99999999999)}},
      {"Count", ">= 10", false, "\"Count\" >= ?", {I(10)}},
      {"Count", "<>3", false, "\"Count\" <> ?", {I(3)}},
      {"Count", ">2;<9", false, "\"Count\" > ? AND \"Count\" < ?", {I(2), I(9)}},
      {"Count", ">x", false, {}, {}, "ids_inputv"},
      {"Count", "=5", false, {}, {}, "ids_inputv"},
      {"Count", "5>", false, {}, {}, "ids_inputv"},
      {"Weight", "2.5", false, "\"Weight\" = ?", {DbValue(2.5)}},
      {"Weight", "1e3,-2", false, "\"Weight\" >= ? AND \"Weight\" <= ?", {I(-2), DbValue(1000.0)}},
      {"Weight", "nan", false, {}, {}, "ids_inputv"},
      {"Price", "< 9.99", false, "\"Price\" < ?", {DbValue(9.99)}},
      {"Note", "50/%/_%", true, "\"Note\" LIKE ? ESCAPE '/'", {S("50/%/_%")}},
      {"Note", "x'; DROP TABLE TBMAINZY; --", false, "\"Note\" LIKE ?", {S("x'; DROP TABLE TBMAINZY; --")}},
      {"Day", "2024-2", false, "\"Day\" BETWEEN ? AND ?", {S("2024-02-01"), S("2024-02-29")}},
      {"Day", "2024-2-3", false, "\"Day\" = ?", {S("2024-02-03")}},
      {"Taken", "2024-05-06 14:30:15", false, "\"Taken\" = ?", {S("2024-05-06 14:30:15")}},
      {"Taken", "2023;2024-2", false, "\"Taken\" BETWEEN ? AND ?", {S("2023-01-01 00:00:00"), S("2024-02-29 23:59:59")}},
      {"Taken", "2023;x", false, {}, {}, "ids_inputv"},
      {"Taken", "> 2023", false, "\"Taken\" > ?", {S("2023-12-31 23:59:59")}},
      {"Taken", "2024-05 14:30", false, {}, {}, "ids_inputv"},
      {"CTIME", "2023", false, "CTIME BETWEEN ? AND ?", {S("2023-01-01 00:00:00"), S("2023-12-31 23:59:59")}},
      {"count", "5", false, {}, {}},  // names compare case-sensitively: the time range alone
      {"Count", "", false, {}, {}},
      {"", "5", false, {}, {}},
  };
  for (const FilterCase& c : cases) {
    DbFilterInput in;
    in.dialect = kDbSqlite;
    in.time = {QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2030-01-01 00:00:00")};
    in.find = {QString::fromLatin1(c.column), QString::fromLatin1(c.text), c.escaped};
    const auto result = BuildRecordFilter(in, FilterColumns());
    if (c.refusal) {
      // Must be an ASSERT: std::get on the other alternative would throw instead of reporting the
      // row.
      ASSERT_TRUE(std::holds_alternative<DbFilterRefusal>(result)) << c.column << " " << c.text;
      EXPECT_EQ(std::get<DbFilterRefusal>(result).id, QString::fromLatin1(c.refusal)) << c.text;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<DbBoundSql>(result)) << c.column << " " << c.text;
    const DbBoundSql& sql = std::get<DbBoundSql>(result);
    // An empty find stands for the time range alone, without "AND" and parentheses.
    const std::string expected =
        c.find.empty() ? std::string(kTimePart) : std::string(kTimePart) + " AND (" + std::string(c.find) + ")";
    EXPECT_EQ(sql.sql.View(), expected) << c.text;
    // The time bounds come first because their markers do; comparing the whole vector checks the
    // order as well as the content.
    std::vector<DbValue> values = {in.time.lower, in.time.upper};
    values.insert(values.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(sql.values, values) << c.text;
  }
}

// Covers what the SQLite rows cannot show: each time bound wrapped in the server's conversion,
// backticks around names on MySQL and double quotes on PostgreSQL.
TEST(DbRecordFilterTest, TheServersConvertTheTimeRangeAndQuoteTheirWay) {
  DbFilterInput in;
  in.dialect = kDbMySql;
  in.time = {QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("2024-01-02 00:00:00")};
  in.find = {QStringLiteral("Count"), QStringLiteral("7"), false};
  const auto result = BuildRecordFilter(in, FilterColumns());
  ASSERT_TRUE(std::holds_alternative<DbBoundSql>(result));
  EXPECT_EQ(std::get<DbBoundSql>(result).sql.View(),
            "CTIME BETWEEN STR_TO_DATE(?, '%Y-%m-%d %H:%i:%s') AND STR_TO_DATE(?, '%Y-%m-%d %H:%i:%s') "
            "AND (`Count` = ?)");
  // The time range set for MySQL is kept; only the dialect and the find text change.
  in.dialect = kDbPostgreSql;
  // Three parts give one day, so the condition is "=" with TO_DATE, while the time range on the
  // same server uses TO_TIMESTAMP.
  in.find = {QStringLiteral("Day"), QStringLiteral("2024-1-5"), false};
  // If the filter were refused, std::get would throw and the test would fail at this point.
  EXPECT_EQ(std::get<DbBoundSql>(BuildRecordFilter(in, FilterColumns())).sql.View(),
            "CTIME BETWEEN TO_TIMESTAMP(?, 'YYYY-MM-DD HH24:MI:SS') AND TO_TIMESTAMP(?, 'YYYY-MM-DD HH24:MI:SS') "
            "AND (\"Day\" = TO_DATE(?, 'YYYY-MM-DD'))");
}

}  // namespace
