// Records on each database: inserting with images and files, reading pages, paging,
// filters, and the image store; SQLite always, the servers the fixtures started.
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

#include "db_files.h"
#include "db_images.h"
#include "db_records.h"
#include "db_test_backend.h"

namespace {

// The user columns after the fixed three, in vector order.
enum UserColumn { kWeight, kNote, kPrice, kScan, kFlag, kDay, kRatio, kUserColumns };

std::vector<DbColumn> RecordColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  const struct {
    int16_t kind;
    const char* name;
    bool indexed;
  } user[] = {{kDbKindInt32, "Weight", true}, {kDbKindText, "Note", false}, {kDbKindFixed, "Price", false},
              {kDbKindFile, "Scan", false},   {kDbKindBool, "Flag", false},  {kDbKindDate, "Day", false},
              {kDbKindFloat, "Ratio", false}};
  for (const auto& u : user) {
    DbColumn c;
    c.kind = u.kind;
    c.name = QString::fromLatin1(u.name);
    c.indexed = u.indexed;
    c.decimals = u.kind == kDbKindFixed ? 2 : 0;
    c.order = int32_t(columns.size());
    columns.push_back(c);
  }
  return columns;
}

QByteArray Pattern(qsizetype size, uint32_t seed) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    bytes[i] = char(seed);
  }
  return bytes;
}

class DbRecordsTest : public DbRecordStoreTest {
 protected:
  DbRecordsTest() : DbRecordStoreTest(RecordColumns()) {}
  void SetUp() override {
    DbRecordStoreTest::SetUp();
    if (!Ready()) return;
    context_.refresh = [this] { ++refreshes_; };
    context_.ask_values = [this](const std::vector<DbColumn>&) { return values_; };
  }

  // One value per user column: texts for numbers and texts.
  static std::vector<DbFieldValue> Values(int weight, const QString& note) {
    std::vector<DbFieldValue> v(kUserColumns);
    v[kWeight].value = QString::number(weight);
    v[kNote].value = note;
    v[kFlag].value = weight % 2 == 1;
    v[kDay].value = QDateTime(QDate(2024, 5, 6), QTime(0, 0));
    return v;
  }

  bool Insert(std::vector<DbBlobItem> items = {}) { return InsertImagesIntoDatabase(items, context_); }

  int64_t Count(const DbBoundSql& sql) { return QueryDbCount(*connection_, sql); }

  // Sets a record's capture time through the dialect's conversion.
  void SetTime(int64_t record, const char* when) {
    DbBoundSql t = DbDateTimeLiteral(QString::fromLatin1(when), dialect_);
    t.values.push_back(record);
    DbStatement(*connection_).Run("UPDATE TBMAINZY SET CTIME = " + t.sql + " WHERE CID = ?", t.values);
  }

  DbFilterInput Filter(const char* column = "", const QString& text = {}) const {
    DbFilterInput in;
    in.dialect = dialect_;
    in.time = {QStringLiteral("1990-01-01 00:00:00"), QStringLiteral("2100-01-01 00:00:00")};
    const auto found = std::find_if(columns_.begin(), columns_.end(),
                                    [&](const DbColumn& c) { return c.name == QLatin1String(column); });
    in.find = MakeDbFind(QString::fromLatin1(column), text, found == columns_.end() ? 0 : found->kind, true);
    return in;
  }

  // The records a filter selects, in CID order.
  std::vector<int64_t> Selected(const DbFilterInput& filter) {
    DbRecordSet records;
    if (RequeryDbRecords(*connection_, filter, columns_, {}, records)) return {-1};
    std::vector<int64_t> ids;
    for (const DbRecordRow& row : ReadDbRecordPage(*connection_, dialect_, columns_, records, 0, 1000, {}).rows)
      ids.push_back(row.record);
    return ids;
  }

  std::optional<std::vector<DbFieldValue>> values_ = Values(1, QStringLiteral("n"));
  int refreshes_ = 0;
};

TEST_F(DbRecordsTest, ARecordWithTwoImagesAndAFileShowsInItsPage) {
  // The file column's file, read as the insert dialog reads it.
  const QString path = data_.filePath(QStringLiteral("scan.pdf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Pattern(5000, 7));
  file.close();
  values_ = Values(42, QStringLiteral("x'); DROP TABLE TBMAINZY; --"));
  (*values_)[kPrice].value = QStringLiteral("12.346");
  (*values_)[kRatio].value = QStringLiteral("0.5");
  (*values_)[kScan].value = path;
  ASSERT_TRUE(ReadFileToBuffer((*values_)[kScan].file, path, context_.notices));

  std::vector<DbBlobItem> items = {{Pattern(1000, 1), {}, QStringLiteral("a.png")}, {Pattern(2000, 2), {}, {}}};
  ASSERT_TRUE(InsertImagesIntoDatabase(items, context_)) << errors_.join(u'\n').toStdString();
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(refreshes_, 1);
  for (const DbBlobItem& item : items) {
    EXPECT_EQ(item.key.size(), 36);
    EXPECT_EQ(item.key, item.key.toLower());
  }
  EXPECT_EQ(Count({"SELECT COUNT(CID) FROM TBIMGTX", {}}), 3);

  DbRecordSet records;
  ASSERT_FALSE(RequeryDbRecords(*connection_, Filter(), columns_, {}, records));
  EXPECT_EQ(records.total, 1);
  EXPECT_EQ(records.found, 1);
  DbDisplayFormat format;
  format.decimals = 3;
  const DbRecordPage page = ReadDbRecordPage(*connection_, dialect_, columns_, records, 0, 20, format);
  ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
  ASSERT_EQ(page.rows.size(), 1u);
  const DbRecordRow& row = page.rows[0];
  const QString id = QString::number(row.record);
  ASSERT_EQ(row.cells.size(), columns_.size());
  EXPECT_EQ(row.cells[0], id);
  EXPECT_FALSE(row.cells[1].isEmpty());  // the insert's own time
  EXPECT_EQ(row.cells[2], QStringLiteral("2"));
  const QStringList cells = {row.cells.begin() + 3, row.cells.end()};
  EXPECT_EQ(cells, (QStringList{"42", "x'); DROP TABLE TBMAINZY; --", "12.35", "scan.pdf", "False", "2024-05-06", "0.500"}));
  EXPECT_EQ(page.cell_keys.at(QStringLiteral("CIMAGE") + id), items[0].key + u';' + items[1].key);
  const QString file_key = page.cell_keys.at(QStringLiteral("Scan") + id);

  DbBlobItem stored{{}, file_key, {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, stored, context_.notices));
  EXPECT_TRUE(stored.bytes == (*values_)[kScan].file.bytes);
  DbBlobItem first{{}, items[0].key, {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, first, context_.notices));
  EXPECT_TRUE(first.bytes == items[0].bytes);
  EXPECT_EQ(first.file_name, QStringLiteral("a.png"));
}

TEST_F(DbRecordsTest, CellsGoToTheirColumnsOrderAndHiddenColumnsShowNothing) {
  values_ = Values(42, QStringLiteral("hidden"));
  ASSERT_TRUE(Insert());
  // Note hidden; Weight moved to the last list column, the others one to the left.
  columns_[3 + kNote].visible = false;
  columns_[3 + kWeight].order = 8;
  for (int c : {kPrice, kScan, kFlag, kDay, kRatio}) columns_[size_t(3 + c)].order = c + 1;
  DbRecordSet records;
  RequeryDbRecords(*connection_, Filter(), columns_, {}, records);
  const DbRecordPage page = ReadDbRecordPage(*connection_, dialect_, columns_, records, 0, 5, {});
  ASSERT_EQ(page.rows.size(), 1u);
  const std::vector<QString>& cells = page.rows[0].cells;
  ASSERT_EQ(cells.size(), columns_.size() - 1);
  EXPECT_EQ(cells[8], QStringLiteral("42"));
  EXPECT_EQ(cells[6], QStringLiteral("2024-05-06"));
  EXPECT_EQ(cells[5], QStringLiteral("False"));
  for (const QString& cell : cells) EXPECT_NE(cell, QStringLiteral("hidden"));
}

TEST_F(DbRecordsTest, A32MiBImageRoundTripsAndIsReplacedUnderItsKey) {
  std::vector<DbBlobItem> items = {{Pattern(32 << 20, 3), {}, {}}};
  ASSERT_TRUE(InsertImagesIntoDatabase(items, context_)) << errors_.join(u'\n').toStdString();
  DbBlobItem back{{}, items[0].key, {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, back, context_.notices));
  ASSERT_EQ(back.bytes.size(), qsizetype(32 << 20));
  EXPECT_TRUE(back.bytes == Pattern(32 << 20, 3));

  DbBlobItem edited{Pattern(4096, 4), back.key, {}};
  ASSERT_TRUE(UpdateImageBlob(*connection_, edited, context_.notices));
  ASSERT_TRUE(UpdateImageBlob(*connection_, edited, context_.notices)) << "the same bytes again still have their row";
  DbBlobItem again{{}, back.key, {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, again, context_.notices));
  EXPECT_TRUE(again.bytes == edited.bytes);
  EXPECT_TRUE(errors_.isEmpty());

  // A key whose row another client deleted: nothing stored, and the user is told.
  DbBlobItem gone{Pattern(10, 5), QStringLiteral("00000000-0000-0000-0000-000000000000"), {}};
  EXPECT_FALSE(UpdateImageBlob(*connection_, gone, context_.notices));
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("no longer exists")));
  EXPECT_FALSE(ReadImageBlob(*connection_, gone, context_.notices));
}

TEST_F(DbRecordsTest, PagesSortedByAUserColumnNeitherOverlapNorSkip) {
  for (int i = 0; i < 250; ++i) {
    values_ = Values(i % 40, QString::number(i));  // many equal weights: CID breaks the ties
    ASSERT_TRUE(Insert()) << i;
  }
  DbRecordSet records;
  ASSERT_FALSE(RequeryDbRecords(*connection_, Filter(), columns_, {QStringLiteral("Weight"), true}, records));
  ASSERT_EQ(records.found, 250);
  const int64_t pages = DbPageCount(records.found, 20);
  ASSERT_EQ(pages, 13);
  QSet<int64_t> seen;
  int last_weight = 1 << 30;
  for (int64_t p = 0; p < pages; ++p) {
    const DbRecordPage page = ReadDbRecordPage(*connection_, dialect_, columns_, records, p, 20, {});
    ASSERT_TRUE(page.error.isEmpty());
    ASSERT_EQ(page.rows.size(), p + 1 < pages ? 20u : 10u) << p;
    for (const DbRecordRow& row : page.rows) {
      EXPECT_FALSE(seen.contains(row.record)) << row.record;
      seen.insert(row.record);
      const int weight = row.cells[3].toInt();
      EXPECT_LE(weight, last_weight);
      last_weight = weight;
    }
  }
  EXPECT_EQ(seen.size(), 250);
  EXPECT_TRUE(ReadDbRecordPage(*connection_, dialect_, columns_, records, pages, 20, {}).rows.empty());
}

TEST_F(DbRecordsTest, DateIntegerAndPatternFiltersSelectTheirRecords) {
  const struct {
    int weight;
    const char* note;
    const char* time;
  } rows[] = {{1, "50%_off", "2023-01-01 00:00:00"}, {2, "50 off", "2023-12-31 23:59:59"},
              {3, "abc", "2024-02-29 12:00:00"},    {4, "x", "2024-05-06 14:30:15"},
              {5, "y", "2024-05-06 15:00:00"}};
  std::vector<int64_t> ids;
  for (const auto& r : rows) {
    values_ = Values(r.weight, QString::fromLatin1(r.note));
    ASSERT_TRUE(Insert());
  }
  DbRecordSet all;
  RequeryDbRecords(*connection_, Filter(), columns_, {}, all);
  for (const DbRecordRow& row : ReadDbRecordPage(*connection_, dialect_, columns_, all, 0, 10, {}).rows)
    ids.push_back(row.record);
  ASSERT_EQ(ids.size(), 5u);
  for (size_t i = 0; i < ids.size(); ++i) SetTime(ids[i], rows[i].time);
  const auto Ids = [&](std::initializer_list<int> positions) {
    std::vector<int64_t> out;
    for (int p : positions) out.push_back(ids[size_t(p)]);
    return out;
  };
  EXPECT_EQ(Selected(Filter("CTIME", QStringLiteral("2023"))), Ids({0, 1}));
  EXPECT_EQ(Selected(Filter("CTIME", QStringLiteral("2024-2"))), Ids({2}));
  EXPECT_EQ(Selected(Filter("CTIME", QStringLiteral("2024-05-06 14"))), Ids({3}));
  EXPECT_EQ(Selected(Filter("CTIME", QStringLiteral("2024-05-06 14:30:15"))), Ids({3}));
  EXPECT_EQ(Selected(Filter("CTIME", QStringLiteral("2023;2024-02"))), Ids({0, 1, 2}));
  EXPECT_EQ(Selected(Filter("Weight", QStringLiteral("4,2"))), Ids({1, 2, 3}));
  EXPECT_EQ(Selected(Filter("Weight", QStringLiteral("3;3"))), Ids({2}));
  EXPECT_EQ(Selected(Filter("Weight", QStringLiteral(">=4"))), Ids({3, 4}));
  EXPECT_EQ(Selected(Filter("Weight", QStringLiteral(">1;<4"))), Ids({1, 2}));
  EXPECT_EQ(Selected(Filter("Note", QStringLiteral("50%_*"))), Ids({0}));  // % and _ as typed
  EXPECT_EQ(Selected(Filter("Note", QStringLiteral("50*"))), Ids({0, 1}));
  EXPECT_EQ(Selected(Filter("Note", QStringLiteral("' OR '1'='1"))), Ids({}));

  // The time range: an upper bound at 23:59:59 takes in the whole last day.
  DbFilterInput range = Filter();
  range.time = MakeDbTimeRange(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 5, 6), QTime(23, 59, 59)));
  EXPECT_EQ(Selected(range), Ids({2, 3, 4}));

  // A refused filter keeps the record set; the total is refreshed.
  DbRecordSet kept;
  RequeryDbRecords(*connection_, Filter("Weight", QStringLiteral("4")), columns_, {}, kept);
  ASSERT_EQ(kept.found, 1);
  const std::optional<DbFilterRefusal> refused =
      RequeryDbRecords(*connection_, Filter("Weight", QStringLiteral("1;2;3")), columns_, {}, kept);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->id, QStringLiteral("ids_inputv"));
  EXPECT_EQ(kept.found, 1);
  EXPECT_EQ(kept.total, 5);
  EXPECT_EQ(ReadDbRecordPage(*connection_, dialect_, columns_, kept, 0, 10, {}).rows.size(), 1u);
}

TEST_F(DbRecordsTest, AFailedInsertLeavesNoRecordAndNoStoredFile) {
  // A column the table does not have: the record's statement fails after the images.
  DbColumn missing;
  missing.kind = kDbKindText;
  missing.name = QStringLiteral("Missing");
  columns_.push_back(missing);
  values_->resize(kUserColumns + 1);
  std::vector<DbBlobItem> items = {{Pattern(100, 8), {}, {}}, {Pattern(100, 9), {}, {}}};
  EXPECT_FALSE(InsertImagesIntoDatabase(items, context_));
  EXPECT_EQ(errors_.size(), 1);
  EXPECT_EQ(refreshes_, 0);
  EXPECT_TRUE(items[0].key.isEmpty());
  EXPECT_EQ(Count({"SELECT COUNT(CID) FROM TBIMGTX", {}}), 0);
  EXPECT_EQ(Count({"SELECT COUNT(CID) FROM TBMAINZY", {}}), 0);

  // A value the record cannot take is refused before anything is sent.
  columns_.pop_back();
  values_ = Values(1, {});
  (*values_)[kWeight].value = QStringLiteral("12abc");
  errors_.clear();
  EXPECT_FALSE(InsertImagesIntoDatabase(items, context_));
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("Weight")));
  EXPECT_EQ(Count({"SELECT COUNT(CID) FROM TBIMGTX", {}}), 0);

  // A cancelled dialog stores nothing and says nothing.
  values_.reset();
  errors_.clear();
  EXPECT_FALSE(InsertImagesIntoDatabase(items, context_));
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(Count({"SELECT COUNT(CID) FROM TBIMGTX", {}}), 0);
}

TEST_F(DbRecordsTest, StoredFileNamesAndCellsFromOtherClientsAreReduced) {
  DbStatement(*connection_).Run("INSERT INTO TBIMGTX (CID, CFNAME, CVAL) VALUES (?, ?, ?)",
                                {QStringLiteral("k1"), QStringLiteral("../../x"), QByteArray("abc")});
  DbStatement(*connection_).Run("INSERT INTO TBIMGTX (CID, CFNAME, CVAL) VALUES (?, ?, ?)",
                                {QStringLiteral("k2"), QStringLiteral("/etc/y"), QByteArray()});
  DbBlobItem item{{}, QStringLiteral("k1"), {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, item, context_.notices));
  EXPECT_EQ(item.file_name, QStringLiteral("x"));
  EXPECT_EQ(item.bytes, QByteArray("abc"));
  DbBlobItem empty{{}, QStringLiteral("k2"), {}};
  EXPECT_FALSE(ReadImageBlob(*connection_, empty, context_.notices)) << "no bytes: no data";
  EXPECT_EQ(empty.file_name, QStringLiteral("y"));

  // A file value whose file gave no bytes stores no row and leaves the cell empty,
  // never a bare local path.
  values_ = Values(1, {});
  (*values_)[kScan].value = data_.filePath(QStringLiteral("gone.pdf"));
  ASSERT_TRUE(Insert());
  EXPECT_EQ(Count({"SELECT COUNT(CID) FROM TBIMGTX", {}}), 2);
  EXPECT_EQ(Count({"SELECT COUNT(CID) FROM TBMAINZY WHERE " + *DbColumnSql(QStringLiteral("Scan"), dialect_) + " = ?",
                   {QString()}}) +
                Count({"SELECT COUNT(CID) FROM TBMAINZY WHERE " + *DbColumnSql(QStringLiteral("Scan"), dialect_) +
                           " IS NULL",
                       {}}),
            1);

  // File cells without exactly one '*' show nothing and map no key.
  DbStatement(*connection_).Run("UPDATE TBMAINZY SET " + *DbColumnSql(QStringLiteral("Scan"), dialect_) + " = ?",
                                {QStringLiteral("no star")});
  DbRecordSet records;
  RequeryDbRecords(*connection_, Filter(), columns_, {}, records);
  const DbRecordPage page = ReadDbRecordPage(*connection_, dialect_, columns_, records, 0, 5, {});
  ASSERT_EQ(page.rows.size(), 1u);
  EXPECT_EQ(page.rows[0].cells[3 + kScan], QString());
  EXPECT_EQ(page.rows[0].cells[2], QStringLiteral("0"));
  EXPECT_TRUE(page.cell_keys.empty());
}

TEST(DbReadFileTest, AMissingFileIsToldAndAnEmptyOneIsNot) {
  QTemporaryDir dir;
  QStringList errors;
  const DbNotices notices{[&](const QString& m) { errors.push_back(m); }, {}};
  DbBlobItem item;
  EXPECT_FALSE(ReadFileToBuffer(item, dir.filePath(QStringLiteral("absent.png")), notices));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("absent.png")));
  QFile empty(dir.filePath(QStringLiteral("empty")));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_FALSE(ReadFileToBuffer(item, empty.fileName(), notices));
  EXPECT_EQ(errors.size(), 1);
  QFile some(dir.filePath(QStringLiteral("some")));
  ASSERT_TRUE(some.open(QIODevice::WriteOnly));
  some.write("12345");
  some.close();
  ASSERT_TRUE(ReadFileToBuffer(item, some.fileName(), notices));
  EXPECT_EQ(item.bytes, QByteArray("12345"));
}

}  // namespace
