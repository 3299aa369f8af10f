/*
 * Compares exported CSV files byte by byte, and checks workbooks by saving them and reading them
 * back with openpyxl, a reader independent of the code that wrote them. Small sets of objects with
 * round numbers let each expected share, mean and deviation be worked out by hand. Every test
 * writes into its own temporary folder, and one forks a child process to make a write fail
 * halfway.
 */
#include "count_exports.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "count_test_objects.h"
#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"
#include "office/xlsx_oracle.h"
#include "office/xlsx_workbook.h"

namespace kestrix {
namespace {

// A file that cannot be opened yields a marker text, so it can't be mistaken for an empty export.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

CountTextContext Context(QStringList names, QChar separator = QLatin1Char('.')) {
  return MakeCountTextContext(std::move(names), 2, separator);
}

TEST(CountCsv, ObjectViewLinesQuoteNamesAndTheCentre) {
  // After the first argument and the class index come area, perimeter, intensity and centre. The
  // object view prints the perimeter before the area, so the first line reads 8.00, 10.00, then
  // the share 10 / 400 = 2.50 percent.
  const std::vector<SegmObject> objects = {TestObject(1, 0, 10, 8, 90, 12, 34), TestObject(2, 1, 30, 16, 30, 5, 6),
                                           TestObject(3, 2, 5, 1, 2, 0, 0)};
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("count.csv"));
  // Each name holds one character that forces quoting: a comma, a quote, which is also doubled,
  // and a line feed, which stays inside its field while CR LF parts the lines.
  const CountTextContext names = Context({QStringLiteral("red, big"), QStringLiteral("say \"hi\""),
                                          QStringLiteral("two\nlines")});
  ASSERT_TRUE(WriteCountCsv(path, {.view = CountTableView::kObject, .objects = objects, .classes = {}, .totalArea = 400}, names, false));
  EXPECT_EQ(ReadAll(path), QByteArray("\"red, big\",\"(12.00, 34.00)\",8.00,10.00,2.50,90.00\r\n"
                                      "\"say \"\"hi\"\"\",\"(5.00, 6.00)\",16.00,30.00,7.50,30.00\r\n"
                                      "\"two\nlines\",\"(0.00, 0.00)\",1.00,5.00,1.25,2.00"));

  // Without a positive total area the share is left out: five fields a line.
  ASSERT_TRUE(WriteCountCsv(path, {.view = CountTableView::kObject, .objects = std::span(objects).first(1), .classes = {}},
                            Context({QStringLiteral("a")}), false));
  EXPECT_EQ(ReadAll(path), QByteArray("a,\"(12.00, 34.00)\",8.00,10.00,90.00"));

  // Descending writes the last element first; a decimal comma quotes every number.
  ASSERT_TRUE(WriteCountCsv(path,
                            {.view = CountTableView::kObject, .objects = std::span(objects).first(2), .classes = {}, .descending = true,
                             .totalArea = 400},
                            Context({QStringLiteral("a"), QStringLiteral("b")}, QLatin1Char(',')), false));
  EXPECT_EQ(ReadAll(path), QByteArray("b,\"(5,00, 6,00)\",\"16,00\",\"30,00\",\"7,50\",\"30,00\"\r\n"
                                      "a,\"(12,00, 34,00)\",\"8,00\",\"10,00\",\"2,50\",\"90,00\""));
}

TEST(CountCsv, CategoryAndAreaViewsWithTheByteOrderMark) {
  const std::vector<SegmObject> objects = {TestObject(1, 0, 10, 8, 90, 0, 0), TestObject(2, 0, 30, 16, 30, 0, 0)};
  // Asking for two classes gives the second one an entry although no object belongs to it, which
  // the empty fields below depend on.
  const std::vector<SegmClassStats> classes = ComputeClassStats(objects, 2);
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("count.csv"));
  const CountTextContext names = Context({QStringLiteral("Zellkern"), QStringLiteral("Ärger")});
  ASSERT_TRUE(WriteCountCsv(path, {.view = CountTableView::kCategory, .objects = {}, .classes = classes, .totalArea = 400}, names, true));
  // Intensities 90 and 30 give mean 60 and deviation 30, so the squares are divided by n, not n -
  // 1. The areas add up to 40 of 400, hence 10.00 percent. The class without objects keeps seven
  // empty fields, because only the object view drops them.
  EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBFZellkern,2,100.00,60.00,30.00,20.00,10.00,10.00,12.00,4.00\r\n"
                                      "\xC3\x84rger,0,0.00,,,,,,,"));
  // The same names in the ANSI code page, without the mark.
  ASSERT_TRUE(WriteCountCsv(path, {.view = CountTableView::kCategory, .objects = {}, .classes = classes, .totalArea = 400}, names, false));
  EXPECT_TRUE(ReadAll(path).endsWith(QByteArray("\xC4rger,0,0.00,,,,,,,")));

  const std::vector<SegmObject> regions = {TestObject(1, 0, 100, 0, 0, 0, 0), TestObject(2, 1, 100, 0, 0, 0, 0),
                                           TestObject(3, 0, 100, 0, 0, 0, 0)};
  const CountTableInput area{.view = CountTableView::kArea, .objects = regions, .classes = {}, .totalArea = 300, .decimals = 0};
  ASSERT_TRUE(WriteCountCsv(path, area, MakeCountTextContext({QStringLiteral("a"), QStringLiteral("b")}, 0, '.'), false));
  // Each region's 33.3 percent is rounded to 33. The rest row shows what the rounded shares leave
  // of 100, 100 - 3 x 33 = 1, even though its area is 0.
  EXPECT_EQ(ReadAll(path), QByteArray("a,100,33\r\nb,100,33\r\na,100,33\r\nOther,0,1"));
}

TEST(CountCsv, AFailedWriteKeepsTheOlderFile) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("count.csv"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older result");
  }
  // At 40 bytes or more a line this makes at least 800,000 bytes, far beyond the limit set in the
  // child.
  std::vector<SegmObject> many;
  for (int i = 0; i < 20000; ++i) many.push_back(TestObject(i + 1, 0, 10 + i, 8, 90, float(i), 3));
  // A child process whose files may not grow beyond 4 KiB writes half a file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal would kill the child at the limit; ignored, it lets the write fail
    // with an error that WriteCountCsv can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = WriteCountCsv(path, {.view = CountTableView::kObject, .objects = many, .classes = {}, .totalArea = 1e9},
                                       MakeCountTextContext({QStringLiteral("a")}, 2, '.'), false);
    // Leaves without running destructors, so the child does not delete the temporary folder the
    // parent still inspects, and does not go on with the remaining tests.
    _exit(written ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code to compare, so that case is ruled out first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7) << "the failure is reported";
  EXPECT_EQ(ReadAll(path), QByteArray("older result"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("count.csv")}) << "no temporary left";

  // A folder that does not exist: refused, errno set.
  errno = 0;
  EXPECT_FALSE(WriteCountCsv(dir.filePath(QStringLiteral("none/count.csv")), {.view = CountTableView::kObject, .objects = many, .classes = {}},
                             MakeCountTextContext({QStringLiteral("a")}, 2, '.'), false));
  EXPECT_NE(errno, 0);
}

// Problems come back in the error field, whether from writing or from reading, so callers check
// that before looking at cells.
office::testing::OracleWorkbook SaveAndRead(const office::XlsxWorkbook& book, const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("count.xlsx"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(book.Package()) <= 0) {
    office::testing::OracleWorkbook failed;
    failed.error = QStringLiteral("not written");
    return failed;
  }
  // Closing flushes the buffered bytes, without which the reader could find a truncated package.
  file.close();
  return office::testing::ReadWithOpenpyxl(path);
}

QString Cell(const office::testing::OracleWorkbook& read, const char* name) {
  const auto it = read.cells.find(QStringLiteral("Sheet1!") + QLatin1String(name));
  return it == read.cells.end() ? QStringLiteral("<none>") : it->second.type + ':' + it->second.value.toVariant().toString();
}

TEST(CountSheet, CategoryViewCountsAreNumbersAndTheRestTexts) {
  const std::vector<SegmObject> objects = {TestObject(1, 0, 10, 8, 90, 0, 0), TestObject(2, 0, 30, 16, 30, 0, 0)};
  const std::vector<SegmClassStats> classes = ComputeClassStats(objects, 2);
  office::XlsxWorkbook book;
  FillCountWorkbook(book, {.view = CountTableView::kCategory, .objects = {}, .classes = classes, .totalArea = 400},
                    Context({QStringLiteral("red"), QStringLiteral("blue")}, QLatin1Char(',')), nullptr);
  const QTemporaryDir dir;
  const auto read = SaveAndRead(book, dir);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  const char* headers[][2] = {{"A1", "s:Category"},          {"B1", "s:Count"},
                              {"C1", "s:Count (Percent)"},   {"D1", "s:Intensity (Mean)"},
                              {"E1", "s:Intensity (Std. Dev.)"}, {"F1", "s:Area (Mean)"},
                              {"G1", "s:Area (Std. Dev.)"},  {"H1", "s:Area (Percent)"},
                              {"I1", "s:Perimeter (Mean)"},  {"J1", "s:Perimeter (Std. Dev.)"}};
  // The columns from C on, apart from none, show the composed form of a heading, the second text
  // in brackets.
  for (const auto& [cell, text] : headers) EXPECT_EQ(Cell(read, cell), QString::fromUtf8(text)) << cell;
  EXPECT_EQ(Cell(read, "A2"), QStringLiteral("s:red"));
  EXPECT_EQ(Cell(read, "B2"), QStringLiteral("n:2"));
  EXPECT_EQ(Cell(read, "C2"), QStringLiteral("s:100,00"));
  EXPECT_EQ(Cell(read, "F2"), QStringLiteral("s:20,00"));
  EXPECT_EQ(Cell(read, "B3"), QStringLiteral("n:0"));
  // A class without objects has no mean, and its cell is left out of the sheet rather than written
  // as an empty text.
  EXPECT_EQ(Cell(read, "D3"), QStringLiteral("<none>"));
  // Every written column got the width of its longest text.
  EXPECT_EQ(read.widths.at(QStringLiteral("Sheet1!E")), double(QStringLiteral("Intensity (Std. Dev.)").size() + 2));
  EXPECT_TRUE(read.images.empty());
}

TEST(CountSheet, ThePictureLiesBelowTheTableAtTwoThirdsOfItsSize) {
  const std::vector<SegmObject> objects = {TestObject(1, 0, 10, 8, 90, 1, 2), TestObject(2, 0, 30, 16, 30, 3, 4),
                                           TestObject(3, 1, 20, 4, 7, 5, 6)};
  const std::vector<SegmClassStats> classes = ComputeClassStats(objects, 2);
  // A grey 8-bit picture with its palette, 30 x 12, levels by column.
  std::vector<std::vector<uint8_t>> rows(12, std::vector<uint8_t>(30));
  // The levels run from 0 to 29 x 8 = 232, so they fit a byte and each column can be told apart.
  for (auto& row : rows)
    for (int x = 0; x < 30; ++x) row[size_t(x)] = uint8_t(x * 8);
  Dib grey = fixtures::Grey8(rows);
  // 3937 dots per metre are 100 dpi. Only the horizontal value is set here, yet both directions
  // are expected to read 100 below.
  grey.header().biXPelsPerMeter = 3937;
  struct Case {
    CountTableInput input;
    int anchorRow;  // from 0
  };
  // Each anchor is the number of data rows plus 2: three objects, two classes, and three regions
  // whose rest row is not counted.
  const Case cases[] = {
      {{.view = CountTableView::kObject, .objects = objects, .classes = {}, .totalArea = 400}, 3 + 2},
      {{.view = CountTableView::kCategory, .objects = {}, .classes = classes, .totalArea = 400}, 2 + 2},
      // The area view's rest row (row 5) is directly above the picture.
      {{.view = CountTableView::kArea, .objects = objects, .classes = {}, .totalArea = 400}, 3 + 2},
  };
  for (const Case& c : cases) {
    office::XlsxWorkbook book;
    FillCountWorkbook(book, c.input, Context({QStringLiteral("red"), QStringLiteral("blue")}), &grey);
    const QTemporaryDir dir;
    const auto read = SaveAndRead(book, dir);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.images.size(), 1u);
    const auto& image = read.images[0];
    EXPECT_EQ(image.row, c.anchorRow) << int(c.input.view);
    EXPECT_EQ(image.column, 0);
    // Drawing extents are in EMU, 12700 to a point; the 12 rows likewise become 8 points.
    EXPECT_EQ(image.cx, 20 * 12700);  // 30 x 2 / 3 points
    EXPECT_EQ(image.cy, 8 * 12700);
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 12);
    EXPECT_NEAR(image.dpiX, 100, 0.5);
    EXPECT_NEAR(image.dpiY, 100, 0.5);
    // 30 x 12 pixels, row by row, so the first 30 entries checked next are the top row.
    ASSERT_EQ(image.pixels.size(), 360u);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(image.pixels[size_t(x)], (std::array<int, 3>{x * 8, x * 8, x * 8})) << x;
    if (c.input.view == CountTableView::kArea) {
      EXPECT_EQ(Cell(read, "A5"), QStringLiteral("s:Other"));
      // The areas 10, 30 and 20 of 400 take 2.50, 7.50 and 5.00 percent, which leaves 85.00.
      EXPECT_EQ(Cell(read, "C5"), QStringLiteral("s:85.00"));
    }
    if (c.input.view == CountTableView::kObject) {
      EXPECT_EQ(Cell(read, "A1"), QStringLiteral("s:Category")) << "no id column";
      EXPECT_EQ(Cell(read, "B2"), QStringLiteral("s:(1.00, 2.00)"));
      // The three objects fill rows 2 to 4, so a summary row would have appeared here.
      EXPECT_EQ(Cell(read, "A5"), QStringLiteral("<none>")) << "no total row";
    }
  }
}

}  // namespace
}  // namespace kestrix
