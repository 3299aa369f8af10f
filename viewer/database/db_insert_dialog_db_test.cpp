// Records inserted through the insert dialog on each database: what the user entered
// (or left empty) reads back in the record's cells, the last inputs come back at the
// next insert, and a refused or cancelled dialog stores nothing.
#include <QFile>
#include <gtest/gtest.h>

#include "db_insert_dialog.h"
#include "db_insert_dialog_test_util.h"
#include "db_records.h"
#include "db_test_backend.h"
#include "profile_store.h"
#include "qt_test_print.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace {

// The user columns after the fixed three, in vector order.
enum UserColumn { kNote, kWeight, kSmall, kPrice, kRatio, kFlag, kDay, kWhen, kKind, kScan, kUserColumns };

// Builds the columns in the order of UserColumn. columns[3 + kKind] and the Row(...) calls rely on
// that, so a new column has to go into both lists at the same place.
std::vector<DbColumn> InsertColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  const struct {
    int16_t kind;
    const char* name;
    const char* def;
  } user[] = {{kDbKindText, "Note", "~"}, {kDbKindInt32, "Weight", "~"}, {kDbKindSmallInt, "Small", ""},
              {kDbKindFixed, "Price", ""}, {kDbKindFloat, "Ratio", "~"},  {kDbKindBool, "Flag", "~"},
              {kDbKindDate, "Day", ""},    {kDbKindDateTime, "When", ""}, {kDbKindText, "Kind", "b"},
              {kDbKindFile, "Scan", ""}};
  for (const auto& u : user) {
    DbColumn c;
    c.kind = u.kind;
    c.name = QString::fromLatin1(u.name);
    c.default_value = QString::fromLatin1(u.def);
    // Two decimals make the price round: 12.346 is read back as 12.35.
    c.decimals = u.kind == kDbKindFixed ? 2 : 0;
    // Taken before the column is added, so it equals the column's own index, 3 for Note.
    c.order = int32_t(columns.size());
    columns.push_back(c);
  }
  // A "$$" stands for a semicolon inside a value, so the list holds a and b;c. The default b is
  // neither of them, and the row has to start at a.
  columns[3 + kKind].value_list = QStringLiteral("a;b$$c");
  columns[3 + kKind].exclusive = true;
  return columns;
}

// Quotes, a statement, a backslash, pattern characters, a tab, a line break and a
// character outside the basic plane.
const QString kHostile = QStringLiteral("it's'; DROP TABLE TBIMGTX; --\t\\%_[\nline \u00e9 \U0001F52C");

class DbInsertDialogDbTest : public DbRecordStoreTest {
 protected:
  DbInsertDialogDbTest() : DbRecordStoreTest(InsertColumns()) {}
  void SetUp() override {
    DbRecordStoreTest::SetUp();
    if (!Ready()) return;
    // Set after the base SetUp and only when Ready() holds. With no date format function the
    // dialog uses index 0.
    context_.ask_values = MakeDbInsertDialogStep({&profile_, {}, {}});
  }

  int64_t Count(const SqlText& sql) { return QueryDbCount(*connection_, {sql, {}}); }

  // Reads up to 20 records back, starting at the first. The page stays in page_ because the test
  // also needs its cell keys and error text.
  std::vector<DbRecordRow> Rows() {
    DbFilterInput filter;
    filter.dialect = dialect_;
    filter.time = {QStringLiteral("1990-01-01 00:00:00"), QStringLiteral("2100-01-01 00:00:00")};
    DbRecordSet records;
    if (RequeryDbRecords(*connection_, filter, columns_, {}, records)) return {};
    page_ = ReadDbRecordPage(*connection_, dialect_, columns_, records, 0, 20, {});
    return page_.rows;
  }

  MemoryProfileStore profile_;
  RecordingMessageSink boxes_;
  DbRecordPage page_;
};

TEST_F(DbInsertDialogDbTest, WhatTheDialogTookReadsBackInTheRecord) {
  if (!Ready()) return;
  const QString scan = data_.filePath(QStringLiteral("scan.pdf"));
  QFile file(scan);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(3000, 's'));
  file.close();
  const QDateTime when(QDate(2023, 12, 31), QTime(23, 59, 59));
  // Registered before the insert, because the insert blocks in the modal dialog until a button is
  // pressed.
  WhenInsertDialogOpens([&](CDbInserDlg& dialog) {
    EXPECT_EQ(dialog.Row(kKind)->GetValue().toString(), QStringLiteral("a")) << "\"b\" is not a value: the first";
    dialog.Row(kNote)->SetValue(kHostile);
    dialog.Row(kSmall)->SetValue(QStringLiteral("-32768"));
    dialog.Row(kPrice)->SetValue(QStringLiteral("12.346"));
    dialog.Row(kFlag)->SetValue(false);
    // Both date rows get the same date and time, so the expected cells show that Day drops the
    // time and When keeps it.
    dialog.Row(kDay)->SetValue(when);
    dialog.Row(kWhen)->SetValue(when);
    dialog.Row(kScan)->SetValue(scan);
    PressInsertDialogButton(dialog, 1);  // Weight and Ratio left empty
  });
  std::vector<DbBlobItem> items = {{QByteArray(1000, 'p'), {}, QStringLiteral("a.png")}};
  ASSERT_TRUE(InsertImagesIntoDatabase(items, context_)) << errors_.join(u'\n').toStdString();
  EXPECT_TRUE(boxes_.texts.isEmpty()) << boxes_.texts.join(u'\n').toStdString();

  const std::vector<DbRecordRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u) << page_.error.toStdString();
  // Leaves out the three fixed cells, so the list starts at Note and follows UserColumn.
  const QStringList cells(rows[0].cells.begin() + 3, rows[0].cells.end());
  // Weight and Ratio were left empty: the dialog returned 0 and 0.0, and the floating column shows
  // its value as 0.00.
  EXPECT_EQ(cells, (QStringList{kHostile, "0", "-32768", "12.35", "0.00", "False", "2023-12-31",
                                "2023-12-31 23:59:59", "a", "scan.pdf"}));
  EXPECT_EQ(rows[0].cells[2], QStringLiteral("1"));
  // A file cell's key is found under the column name followed by the record number, Scan1 for
  // record 1.
  DbBlobItem stored{{}, page_.cell_keys.at(QStringLiteral("Scan") + QString::number(rows[0].record)), {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, stored, context_.notices));
  EXPECT_EQ(stored.file_name, QStringLiteral("scan.pdf"));
  EXPECT_TRUE(stored.bytes == QByteArray(3000, 's'));
  // One of the two is the picture, the other the file from Scan, which is stored in the same
  // table.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 2);

  // The next insert proposes the last inputs of the "~" columns; Cancel stores nothing.
  WhenInsertDialogOpens([](CDbInserDlg& dialog) {
    EXPECT_EQ(dialog.Row(kNote)->GetValue().toString(), kHostile);
    // Left empty last time, yet 0 is proposed, because the value returned is kept and not the
    // entry as typed.
    EXPECT_EQ(dialog.Row(kWeight)->GetValue().toString(), QStringLiteral("0"));
    EXPECT_EQ(dialog.Row(kRatio)->GetValue().toString(), QStringLiteral("0.0"));
    EXPECT_EQ(dialog.Row(kFlag)->GetValue(), QVariant(false));
    EXPECT_EQ(dialog.Row(kSmall)->GetValue().toString(), QString()) << "no \"~\": its own default";
    PressInsertDialogButton(dialog, 2);
  });
  std::vector<DbBlobItem> more = {{QByteArray(10, 'q'), {}, {}}};
  // After Cancel the step answers no values, and the insert must end without giving the picture a
  // key.
  EXPECT_FALSE(InsertImagesIntoDatabase(more, context_));
  EXPECT_TRUE(more[0].key.isEmpty());
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBMAINZY"), 1);
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 2);
}

TEST_F(DbInsertDialogDbTest, ARefusedEntryKeepsTheDialogOpenAndSendsNothing) {
  if (!Ready()) return;
  WhenInsertDialogOpens([](CDbInserDlg& dialog) {
    // 70000 is outside the 16-bit range. The press returns with the dialog still open, so this
    // handler can go on with the next try.
    dialog.Row(kSmall)->SetValue(QStringLiteral("70000"));
    PressInsertDialogButton(dialog, 1);
    EXPECT_TRUE(dialog.isVisible()) << "refused: still open";
    // Weight comes before Small and the pass ends at the first refusal, so this press warns about
    // Weight alone.
    dialog.Row(kWeight)->SetValue(QStringLiteral("12abc"));
    dialog.Row(kSmall)->SetValue(QStringLiteral("1"));
    PressInsertDialogButton(dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    // Ends the modal run; without it the insert below would not return.
    PressInsertDialogButton(dialog, 2);
  });
  std::vector<DbBlobItem> items = {{QByteArray(100, 'p'), {}, {}}};
  EXPECT_FALSE(InsertImagesIntoDatabase(items, context_));
  // One message for each refused OK, in the order of the presses.
  EXPECT_EQ(boxes_.texts, (QStringList{xlate_qformat("ids_intminmax", -32768, 32767),
                                       xlate_qstring("ids_integerinvalid")}));
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBMAINZY"), 0);
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 0);
  // Weight is a "~" column, but inputs are kept only once all rows have passed.
  EXPECT_EQ(profile_.GetProfileString(kDbLastInputSection, "Weight", "<none>"), "<none>");
}

}  // namespace
