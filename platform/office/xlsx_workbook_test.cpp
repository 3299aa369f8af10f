/*
 * Checks the workbook writer against an independent reader: a round trip builds a workbook in
 * memory, saves its package to a temporary directory and compares what openpyxl finds there with
 * what was set. Expectations name cells and columns in the reader's form, "Sheet1!A1" and
 * "Sheet1!A", so they also pin how zero-based indexes map to names. The refusal and cell name
 * tests need no file and call the class directly.
 */
#include "office/xlsx_workbook.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "office/xlsx_oracle.h"

namespace office {
namespace {

using testing::OracleWorkbook;
using testing::ReadWithOpenpyxl;

// The file name is fixed, so a second save into the same directory overwrites the first. The check
// is an EXPECT because an ASSERT returns without a value, which does not compile in a function
// that returns one.
OracleWorkbook SaveAndRead(const XlsxWorkbook& book, const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("book.xlsx"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(book.Package());
  // Flushes QFile's buffer: the reader opens the file by its path and could otherwise meet a
  // truncated archive.
  file.close();
  return ReadWithOpenpyxl(path);
}

TEST(XlsxWorkbook, OpenpyxlReadsTextAndNumberCellsBack) {
  XlsxWorkbook book(QStringLiteral("Lengths & angles"));
  ASSERT_TRUE(book.SetNumber(0, 0, 0.1 + 0.2));  // full precision, not the shortest decimal of 0.3
  ASSERT_TRUE(book.SetNumber(2, 0, -1.5e-300));
  ASSERT_TRUE(book.SetNumber(3, 0, 42));
  ASSERT_TRUE(book.SetText(0, 1, QStringLiteral("  <a & \"b\">  ")));  // markup and edge spaces
  // Column 27 is AB: 0 to 25 are A to Z and 26 is AA.
  ASSERT_TRUE(book.SetText(1, 27, QStringLiteral("Länge µm\nzweite Zeile 😀")));
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the "e" of
  // "end" would join \x07.
  ASSERT_TRUE(book.SetText(4, 0, QStringLiteral("bell\x07" "end")));  // a character XML cannot carry
  // Row 3 held the number 42. The text must replace its type as well as its value, so eight calls
  // leave seven cells.
  ASSERT_TRUE(book.SetText(3, 0, QStringLiteral("replaced")));
  ASSERT_TRUE(book.SetNumber(1048575, 16383, 7));
  const QTemporaryDir dir;
  const OracleWorkbook read = SaveAndRead(book, dir);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  EXPECT_EQ(read.sheets, QStringList{QStringLiteral("Lengths & angles")});
  struct Expected {
    const char* cell;
    const char* type;
    QJsonValue value;
  };
  const Expected expected[] = {
      {"A1", "n", 0.1 + 0.2},
      {"A3", "n", -1.5e-300},
      {"A4", "s", QStringLiteral("replaced")},
      {"B1", "s", QStringLiteral("  <a & \"b\">  ")},
      {"AB2", "s", QStringLiteral("Länge µm\nzweite Zeile 😀")},
      {"A5", "s", QStringLiteral("bell\uFFFDend")},
      {"XFD1048576", "n", 7.0},
  };
  // The loop looks up the expected cells alone, so this count is what catches a stray extra one.
  EXPECT_EQ(read.cells.size(), std::size(expected));
  for (const Expected& e : expected) {
    const auto it = read.cells.find(QStringLiteral("Lengths & angles!") + e.cell);
    ASSERT_NE(it, read.cells.end()) << e.cell;
    EXPECT_EQ(it->second.type, e.type) << e.cell;
    EXPECT_EQ(it->second.value, e.value) << e.cell << ": " << it->second.value.toVariant().toString().toStdString();
  }
}

TEST(XlsxWorkbook, AnEmptyWorkbookStillOpens) {
  const QTemporaryDir dir;
  const OracleWorkbook read = SaveAndRead(XlsxWorkbook(), dir);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  EXPECT_EQ(read.sheets, QStringList{QStringLiteral("Sheet1")});
  EXPECT_TRUE(read.cells.empty());
}

TEST(XlsxWorkbook, ColumnWidthsReadBack) {
  XlsxWorkbook book;
  ASSERT_TRUE(book.SetText(0, 0, QStringLiteral("wide")));
  ASSERT_TRUE(book.SetColumnWidth(0, 31.5));
  ASSERT_TRUE(book.SetColumnWidth(27, 8));
  ASSERT_TRUE(book.SetColumnWidth(27, 12)) << "a later width replaces the earlier";
  // NaN is among them because every ordered comparison with it is false: a check written as "width
  // <= 0 or width > 255" would let it in.
  for (const double refused : {0.0, -1.0, 256.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(book.SetColumnWidth(1, refused)) << refused;
  EXPECT_FALSE(book.SetColumnWidth(16384, 10));
  const QTemporaryDir dir;
  const OracleWorkbook read = SaveAndRead(book, dir);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  // Comparing the whole map also shows that the refused widths left no entry for column B, and
  // that AB keeps its width without holding a cell.
  EXPECT_EQ(read.widths, (std::map<QString, double>{{QStringLiteral("Sheet1!A"), 31.5}, {QStringLiteral("Sheet1!AB"), 12}}));
  EXPECT_EQ(read.cells.at(QStringLiteral("Sheet1!A1")).value.toString(), QStringLiteral("wide"));
}

TEST(XlsxWorkbook, APictureReadsBackAnchoredWithItsSizeAndPixels) {
  QImage picture(3, 2, QImage::Format_RGB888);
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30), qRgb(0, 0, 0), qRgb(255, 255, 255)};
  // Fills row by row: i = 4 is x = 1, y = 1. PNG is lossless, so the same six colours can be
  // expected back exactly.
  for (int i = 0; i < 6; ++i) picture.setPixel(i % 3, i / 3, colours[i]);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  XlsxWorkbook book;
  ASSERT_TRUE(book.SetText(0, 0, QStringLiteral("above")));
  // Each refused call breaks one rule (no bytes, zero width, negative row) while its other
  // arguments are valid, so one check cannot hide the lack of another.
  EXPECT_FALSE(book.SetPicture(QByteArray(), 4, 0, 10, 10));
  EXPECT_FALSE(book.SetPicture(png, 4, 0, 0, 10));
  EXPECT_FALSE(book.SetPicture(png, -1, 0, 10, 10));
  ASSERT_TRUE(book.SetPicture(png, 4, 1, 20, 7.5));
  const QTemporaryDir dir;
  const OracleWorkbook read = SaveAndRead(book, dir);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  ASSERT_EQ(read.images.size(), 1u);
  const testing::OracleImage& image = read.images[0];
  EXPECT_EQ(image.row, 4);
  EXPECT_EQ(image.column, 1);
  EXPECT_EQ(image.rowOffset, 0);
  // Drawing sizes are in EMU, 914,400 to the inch; with 72 points to the inch that is 12,700 a
  // point, so 20 points give 254,000 and 7.5 give 95,250.
  EXPECT_EQ(image.cx, 20 * 12700);
  EXPECT_EQ(image.cy, qint64(7.5 * 12700));
  EXPECT_EQ(image.format, QStringLiteral("PNG"));
  ASSERT_EQ(image.pixels.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(image.pixels[size_t(i)], (std::array<int, 3>{qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i])}));
  EXPECT_EQ(read.cells.at(QStringLiteral("Sheet1!A1")).value.toString(), QStringLiteral("above"));
}

TEST(XlsxWorkbook, RefusesWhatTheFormatCannotHold) {
  XlsxWorkbook book;
  // The nearest positions past each of the four edges: 1048575 and 16383 are still inside.
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {1048576, 0}, {0, 16384}};
  for (const auto& [row, column] : outside) {
    EXPECT_FALSE(book.SetText(row, column, QStringLiteral("x"))) << row << "," << column;
    EXPECT_FALSE(book.SetNumber(row, column, 1)) << row << "," << column;
  }
  for (const double v : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(book.SetNumber(0, 0, v)) << v;
  for (const char* name : {"", "a[1]", "a:b", "x/y", "what?", "'quoted'", "0123456789012345678901234567890123"})
    EXPECT_THROW(XlsxWorkbook(QString::fromUtf8(name)), std::invalid_argument) << name;
}

TEST(XlsxWorkbook, CellNames) {
  // Letters count without a zero digit: 26 one-letter names (0 to 25), then 676 two-letter ones
  // (26 to 701), so 702 is the first with three. In the last case the row's number, index + 1, is
  // the largest 32-bit int.
  const std::tuple<int, int, const char*> cases[] = {
      {0, 0, "A1"}, {9, 25, "Z10"}, {0, 26, "AA1"}, {0, 701, "ZZ1"}, {0, 702, "AAA1"}, {1048575, 16383, "XFD1048576"},
      // The longest name there is: seven letters and ten digits.
      {2147483646, 2147483646, "FXSHRXW2147483647"}};
  for (const auto& [row, column, name] : cases) EXPECT_EQ(XlsxWorkbook::CellName(row, column), name);
}

}  // namespace
}  // namespace office
