// CSV fields and rows: the quoting rule (line breaks quoted, so that a name holding
// one stays in its row), the encodings, whole texts, and the exported positions.
#include "csv_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace kestrix {
namespace {

// Returns the raw bytes and not a QString, so that the cases can tell UTF-8 from CP1252.
QByteArray Field(const QString& text, bool asUtf8) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(WriteCsvFieldW(buffer, asUtf8, text));
  return buffer.data();
}

TEST(CsvFields, CommasQuotesAndLineBreaksAreQuotedAndTheEncodingIsTheCallers) {
  struct Case {
    QString text;
    bool asUtf8;
    QByteArray bytes;
  };
  // A text of two quotes gives six: each is doubled, which makes four, and the outer pair is
  // added. The texts with ü take the conversion path, where ü is the two bytes C3 BC in UTF-8 and
  // the single byte FC in CP1252; the others go through the ASCII path.
  const Case cases[] = {
      {QStringLiteral("a,b"), true, "\"a,b\""},
      {QStringLiteral("a\"b"), true, "\"a\"\"b\""},
      {QStringLiteral("line\nbreak"), true, "\"line\nbreak\""},
      {QStringLiteral("carriage\rreturn"), true, "\"carriage\rreturn\""},
      {QStringLiteral("\r\n"), true, "\"\r\n\""},
      {QString(), true, ""},
      {QStringLiteral("\"\""), true, "\"\"\"\"\"\""},
      {QStringLiteral("x;y"), true, "x;y"},
      {QStringLiteral("grün"), true, "gr\xC3\xBCn"},
      {QStringLiteral("grün"), false, "gr\xFCn"},
      {QStringLiteral("ü\"x,"), true, "\"\xC3\xBC\"\"x,\""},
      {QStringLiteral("ü\"x,"), false, "\"\xFC\"\"x,\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Field(c.text, c.asUtf8), c.bytes) << c.text.toStdString();
}

TEST(CsvFields, RowsTakeTheExportedPositionsAndCanLeaveOutNumberAndName) {
  MeasureListLayout table;
  ResetMeasureListLayout(table, 96);
  // Clears what the reset left shown, so that just the positions set below count.
  table.visible = {};
  for (const size_t k : {0, 1, 2, 4}) table.visible[k] = 1;
  table.visible[50] = 1;  // shown but without a column id: not exported
  ObjectRow row;
  row.cells[0] = QStringLiteral("1");
  row.cells[1] = QStringLiteral("Spot");
  row.cells[2] = QStringLiteral("(1, 2)");
  // Position 3 is not shown, so this text must not turn up in the output.
  row.cells[3] = QStringLiteral("hidden");
  row.tail = QStringLiteral("4;5");
  const ObjectRow rows[] = {row, row};
  for (const bool skip : {false, true}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteCsvRows(buffer, table, rows, true, skip));
    // Position 4 is shown but its cell is empty, hence the comma at the end of the line. With
    // `skip`, positions 0 and 1 drop out together with their separators.
    const QByteArray line = skip ? "\"(1, 2)\",\r\n" : "1,Spot,\"(1, 2)\",\r\n";
    EXPECT_EQ(buffer.data(), line + line) << "skip " << skip;
  }
}

TEST(CsvFields, LongTextsAreWrittenWhole) {
  const QString text = QString(3000, QChar(0x00FC)) + QStringLiteral(",");
  const QByteArray bytes = Field(text, true);
  // The outer quotes take 2 bytes, the 3000 letters 2 bytes each, and the comma that forces the
  // quoting 1 byte.
  EXPECT_EQ(bytes.size(), 2 + 6000 + 1);
  EXPECT_EQ(QString::fromUtf8(bytes.mid(1, bytes.size() - 2)), text);
}

TEST(CsvFields, NarrowAndFormattedFields) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(WriteCsvField(buffer, "plain"));
  EXPECT_TRUE(WriteCsvField(buffer, "a\"b"));
  // The comma comes from the format itself, so the finished text 3,1.50 has to be quoted as one
  // field.
  EXPECT_TRUE(WriteCsvFieldF(buffer, "%d,%.2f", 3, 1.5));
  EXPECT_TRUE(WriteCsvFieldF(buffer, "%s", std::string(5000, 'x').c_str()));
  // The four fields stand directly after each other, because the field writers add no separator of
  // their own.
  EXPECT_EQ(buffer.data(), QByteArray("plain\"a\"\"b\"\"3,1.50\"") + QByteArray(5000, 'x'));
}

TEST(CsvFields, AFailedWriteIsReported) {
  QBuffer closed;  // never opened: every write fails
  EXPECT_FALSE(WriteCsvFieldW(closed, true, QStringLiteral("x")));
  ObjectRow row;
  row.cells[0] = QStringLiteral("1");
  MeasureListLayout table;
  ResetMeasureListLayout(table, 96);
  const ObjectRow rows[] = {row};
  // The layout straight after the reset shows position 0, and even a row without cells would write
  // its line end, so the closed device is reached.
  EXPECT_FALSE(WriteCsvRows(closed, table, rows, true, false));
}

}  // namespace
}  // namespace kestrix
