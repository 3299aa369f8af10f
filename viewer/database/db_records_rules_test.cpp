// Cells as display text, the page statement per dialect, page counts, and the texts of
// stored files.
#include <gtest/gtest.h>

#include <string_view>

#include "db_files.h"
#include "db_records.h"

namespace {

TEST(DbCellTextTest, EachKindShowsItsFieldTypes) {
  DbDisplayFormat f;
  f.decimals = 3;
  const QDateTime when(QDate(2024, 5, 6), QTime(14, 30, 15));
  struct Case {
    DbField field;
    int16_t kind;
    const char* text;
  };
  const Case cases[] = {
      {QStringLiteral("abc"), kDbKindText, "abc"},
      {QStringLiteral("k*name.png"), kDbKindFile, "k*name.png"},
      {QStringLiteral("12.35"), kDbKindFixed, "12.35"},
      {int32_t(7), kDbKindFixed, ""},  // fixed point is read as text only
      {int16_t(-5), kDbKindSmallInt, "-5"},
      {int32_t(-2147483647 - 1), kDbKindInt32, "-2147483648"},
      {QStringLiteral("9007199254740993"), kDbKindInt64, "9007199254740993"},
      {2.5, kDbKindInt32, ""},
      {2.0 / 3, kDbKindFloat, "0.667"},
      {QStringLiteral("n/a"), kDbKindFloat, "n/a"},
      {when, kDbKindDateTime, "2024-05-06 14:30:15"},
      {when, kDbKindDate, "2024-05-06"},
      {QStringLiteral("2024-05-06"), kDbKindDateTime, ""},
      {true, kDbKindBool, "True"},
      {false, kDbKindBool, "False"},
      {QStringLiteral("0"), kDbKindBool, "False"},
      {QStringLiteral("1"), kDbKindBool, "True"},
      {QStringLiteral("10"), kDbKindBool, "True"},
      {int16_t(1), kDbKindBool, "True"},
      {int32_t(0), kDbKindBool, "False"},
      {std::monostate{}, kDbKindBool, ""},
      {2.0, kDbKindBool, ""},
      {std::monostate{}, kDbKindText, ""},
      {QStringLiteral("x"), kDbKindBinary, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDbValue(c.field, c.kind, f), QString::fromLatin1(c.text)) << c.text;
  f.decimals = 0;
  EXPECT_EQ(FormatDbValue(2.5e6, kDbKindFloat, f), QStringLiteral("2500000"));
}

TEST(DbCellTextTest, DatesFollowTheFormatIndex) {
  const QDateTime when(QDate(2007, 3, 4), QTime(5, 6, 7));
  const struct {
    const char* date_time;
    const char* date;
  } expected[] = {
      {"2007-03-04 05:06:07", "2007-03-04"}, {"2007/03/04 05:06:07", "2007/03/04"}, {"07-03-04 05:06:07", "07-03-04"},
      {"07/03/04 05:06:07", "07/03/04"},     {"03/04/2007 05:06:07", "03/04/2007"}, {"03/04/07 05:06:07", "03/04/07"},
      {"2007.03.04 05:06:07", "2007.03.04"}, {"07.03.04 05:06:07", "07.03.04"},     {"07.03.04 05:06:07", "07.03.04"},
  };
  for (int index = 0; index < 9; ++index) {
    EXPECT_EQ(FormatOleDateTime(when, index), QString::fromLatin1(expected[index].date_time)) << index;
    EXPECT_EQ(FormatOleDate(when.date(), index), QString::fromLatin1(expected[index].date)) << index;
  }
  EXPECT_EQ(FormatOleDateTime(QDateTime(), 0), QString());
}

std::vector<DbColumn> PageColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  DbColumn weight;
  weight.kind = kDbKindInt32;
  weight.name = QStringLiteral("Weight");
  DbColumn scan = weight;
  scan.kind = kDbKindFile;
  scan.name = QStringLiteral("Scan");
  columns.insert(columns.end(), {weight, scan});
  return columns;
}

TEST(DbPageQueryTest, EachDialectLimitsThePageAndBreaksTiesByCid) {
  struct Case {
    DbDialect dialect;
    DbSort sort;
    std::string_view sql;
  };
  const Case cases[] = {
      {kDbSqlite, {QStringLiteral("Weight"), true},
       "SELECT CID, CTIME, CIMAGE, \"Weight\", \"Scan\" FROM TBMAINZY WHERE CID > ? ORDER BY \"Weight\" DESC, CID "
       "LIMIT 20 OFFSET 40"},
      {kDbMySql, {QStringLiteral("CTIME"), false},
       "SELECT CID, CTIME, CIMAGE, `Weight`, `Scan` FROM TBMAINZY WHERE CID > ? ORDER BY CTIME ASC, CID "
       "LIMIT 20 OFFSET 40"},
      {kDbPostgreSql, {},
       "SELECT CID, CTIME, CIMAGE, \"Weight\", \"Scan\" FROM TBMAINZY WHERE CID > ? ORDER BY CID LIMIT 20 OFFSET 40"},
      {kDbSqlServer, {QStringLiteral("Weight"), false},
       "SELECT CID, CTIME, CIMAGE, [Weight], [Scan] FROM TBMAINZY WHERE CID > ? ORDER BY [Weight] ASC, CID "
       "OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY"},
      // CIMAGE and file columns are not sortable; an unknown column is ignored.
      {kDbOracle, {QStringLiteral("Scan"), true},
       "SELECT CID, CTIME, CIMAGE, Weight, Scan FROM TBMAINZY WHERE CID > ? ORDER BY CID "
       "OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY"},
      {kDbDb2, {QStringLiteral("CIMAGE"), true},
       "SELECT CID, CTIME, CIMAGE, Weight, Scan FROM TBMAINZY WHERE CID > ? ORDER BY CID "
       "OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY"},
      {kDbSqlite, {QStringLiteral("Nope"), true},
       "SELECT CID, CTIME, CIMAGE, \"Weight\", \"Scan\" FROM TBMAINZY WHERE CID > ? ORDER BY CID LIMIT 20 OFFSET 40"},
  };
  for (const Case& c : cases) {
    DbRecordSet records;
    records.condition = DbBoundSql{"CID > ?", {int64_t{0}}};
    records.sort = c.sort;
    const DbBoundSql q = BuildRecordPageQuery(c.dialect, PageColumns(), records, 2, 20);
    EXPECT_EQ(q.sql.View(), c.sql) << c.dialect;
    EXPECT_EQ(q.values, std::vector<DbValue>{int64_t{0}});
  }
  // A column name that breaks the identifier rule is never sent: it reads as NULL.
  std::vector<DbColumn> broken = PageColumns();
  broken[3].name = QStringLiteral("x) FROM TBCFGPZ --");
  DbRecordSet records;
  records.condition = DbBoundSql{"1 = 1", {}};
  EXPECT_EQ(BuildRecordPageQuery(kDbSqlite, broken, records, 0, 5).sql.View(),
            "SELECT CID, CTIME, CIMAGE, NULL, \"Scan\" FROM TBMAINZY WHERE 1 = 1 ORDER BY CID LIMIT 5 OFFSET 0");
}

TEST(DbPageQueryTest, PageCountsRoundUp) {
  struct Case {
    int64_t found, rows, pages;
  };
  const Case cases[] = {{250, 20, 13}, {240, 20, 12}, {1, 20, 1}, {0, 20, 0}, {5, 0, 0}, {5, -1, 0}, {-3, 20, 0}};
  for (const Case& c : cases) EXPECT_EQ(DbPageCount(c.found, c.rows), c.pages) << c.found << "/" << c.rows;
}

TEST(DbPageQueryTest, StatusPanesShowCountsAndPages) {
  const QString total = QStringLiteral("Total"), page = QStringLiteral("Page");
  struct Case {
    bool open;
    int64_t found, all, page, rows;
    const char* counts;
    const char* pages;
  };
  const Case cases[] = {
      {true, 250, 250, 0, 20, "Total: 250", "Page: 1/13"},
      {true, 12, 250, 12, 20, "Total: 12/250", "Page: 13/1"},
      {true, 0, 5, 0, 20, "Total: 0/5", "Page: 1/0"},  // nothing found: page 1 of 0
      {true, 5, 5, 0, 0, "Total: 5", ""},
      {true, -1, 5, 0, 20, "", ""},
      {false, 5, 5, 0, 20, "", ""},
  };
  for (const Case& c : cases) {
    DbRecordSet records;
    if (c.open) records.condition = DbBoundSql{"1 = 1", {}};
    records.found = c.found;
    records.total = c.all;
    EXPECT_EQ(DbCountPaneText(total, records), QString::fromLatin1(c.counts)) << c.found;
    EXPECT_EQ(DbPagePaneText(page, records, c.page, c.rows), QString::fromLatin1(c.pages)) << c.found;
  }
}

TEST(DbFileCellTest, CellsSplitIntoKeyAndName) {
  const std::optional<DbFileCell> cell = ParseDbFileCell(QStringLiteral("0f1e*scan.pdf"));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->key, QStringLiteral("0f1e"));
  EXPECT_EQ(cell->name, QStringLiteral("scan.pdf"));
  EXPECT_FALSE(ParseDbFileCell(QStringLiteral("no star")));
  EXPECT_FALSE(ParseDbFileCell(QStringLiteral("a*b*c")));
  EXPECT_EQ(DbFileCellText(QStringLiteral("k"), QStringLiteral("/home/u/pictures/a b.png")), QStringLiteral("k*a b.png"));
}

TEST(DbFileCellTest, StoredNamesNeverLeaveTheirFolder) {
  using namespace std::literals;
  const struct {
    std::u16string_view stored;
    const char* name;
  } cases[] = {
      {u"scan.pdf", "scan.pdf"}, {u"../../x", "x"}, {u"/etc/y", "y"}, {u"C:\\Users\\u\\z.png", "z.png"},
      {u"..\\..\\w", "w"},       {u"", "file"},     {u".", "file"},   {u"..", "file"},
      {u"a/..", "file"},         {u"dir/", "file"}, {u"...", "..."},  {u"a\0b"sv, "ab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SafeStoredFileName(QString::fromUtf16(c.stored.data(), qsizetype(c.stored.size()))),
              QString::fromLatin1(c.name))
        << c.name;
}

}  // namespace
