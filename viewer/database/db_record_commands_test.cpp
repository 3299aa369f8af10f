// Record and file commands on each database: deleting records with their pictures and
// files, and the file of a file cell written, deleted and replaced.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "db_record_commands.h"
#include "db_records.h"
#include "db_record_commands_test_columns.h"
#include "db_test_backend.h"

namespace {


// Byte i is seed + 7 * i cut to a char, so seed 'a' starts 'a', 'h', 'o'. Buffers with different
// seeds differ from their first byte, which lets a comparison tell one stored file from another.
QByteArray Bytes(int size, char seed) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = char(seed + i * 7);
  return b;
}

// Runs against the database of the base fixture with the columns of RecordCommandColumns. Records
// go in through the same insert function for all tests, with the values it would ask a user for
// taken from values_.
class DbRecordCommandsTest : public DbRecordStoreTest {
 protected:
  DbRecordCommandsTest() : DbRecordStoreTest(RecordCommandColumns()) {}
  void SetUp() override {
    DbRecordStoreTest::SetUp();
    // Without a ready database the callback is not installed.
    if (!Ready()) return;
    // The callback reads values_ at the time of the insert, so AddRecord has to fill it first.
    context_.ask_values = [this](const std::vector<DbColumn>&) { return values_; };
  }

  // A record with `images` pictures and, when `file` is set, a stored file.
  void AddRecord(const QString& note, int images, const QString& file = {}) {
    // The two entries are Note and Scan, the columns after the fixed three. Resetting both keeps
    // the file of an earlier record out of this one.
    values_.assign(2, {});
    values_[0].value = note;
    if (!file.isEmpty()) {
      values_[1].value = file;
      values_[1].file.bytes = Bytes(300, 'f');
    }
    std::vector<DbBlobItem> items;
    // Pictures get 100, 101, ... bytes and the seeds 'a', 'b', ..., so no two of a record are
    // alike.
    for (int i = 0; i < images; ++i) items.push_back({Bytes(100 + i, char('a' + i)), {}, {}});
    // A failed ASSERT here leaves only this helper; the calling test goes on, and its own counts
    // then fail.
    ASSERT_TRUE(InsertImagesIntoDatabase(items, context_)) << errors_.join(u'\n').toStdString();
  }

  // Queries the database anew on each call, so a test sees what was stored and not what an earlier
  // page held. The time range is wide enough to take in records inserted during the run.
  DbRecordPage Page() {
    DbFilterInput in;
    in.dialect = dialect_;
    in.time = {QStringLiteral("1990-01-01 00:00:00"), QStringLiteral("2100-01-01 00:00:00")};
    DbRecordSet records;
    EXPECT_FALSE(RequeryDbRecords(*connection_, in, columns_, {}, records));
    return ReadDbRecordPage(*connection_, dialect_, columns_, records, 0, 100, {});
  }
  int64_t Count(const SqlText& query) { return QueryDbCount(*connection_, {query, {}}); }

  std::vector<DbFieldValue> values_;
};

TEST_F(DbRecordCommandsTest, DeletingRecordsRemovesThemWithEveryPictureAndFileTheyReferred) {
  AddRecord(QStringLiteral("keep"), 1, QStringLiteral("keep.pdf"));
  AddRecord(QStringLiteral("a"), 2, QStringLiteral("a.pdf"));
  AddRecord(QStringLiteral("b"), 0, QStringLiteral("b.pdf"));
  AddRecord(QStringLiteral("c"), 1);
  // Pictures plus files: keep 1 + 1, a 2 + 1, b 0 + 1, c 1 + 0, which makes 7.
  ASSERT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 7);
  DbRecordPage page = Page();
  ASSERT_EQ(page.rows.size(), 4u);
  // The first row is taken to be "keep". The count of 2 further down bears this out: with a kept,
  // 3 rows would be left, and with b or c only 1.
  const int64_t kept = page.rows[0].record;
  const std::vector<int64_t> doomed = {page.rows[1].record, page.rows[2].record, page.rows[3].record};

  ASSERT_TRUE(DeleteDbRecords(*connection_, doomed, page.cell_keys, columns_, context_.notices));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBMAINZY"), 1);
  // The kept record's picture and file are the two rows left, and still readable.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 2);
  const QString number = QString::number(kept);
  DbBlobItem picture{{}, page.cell_keys.at(QStringLiteral("CIMAGE") + number), {}};
  EXPECT_TRUE(ReadImageBlob(*connection_, picture, context_.notices));
  DbBlobItem file{{}, page.cell_keys.at(QStringLiteral("Scan") + number), {}};
  EXPECT_TRUE(ReadImageBlob(*connection_, file, context_.notices));
  // The deleted records' entries left the key map; the kept one's stayed.
  EXPECT_EQ(page.cell_keys.size(), 2u);
}

TEST_F(DbRecordCommandsTest, AFailedRecordDeleteDeletesNoPictureOrFile) {
  AddRecord(QStringLiteral("a"), 2, QStringLiteral("a.pdf"));
  DbRecordPage page = Page();
  ASSERT_EQ(page.rows.size(), 1u);
  // A copy, since the delete takes the map by reference and could change it.
  const auto keys_before = page.cell_keys;
  // The record table is out of reach, so its delete fails.
  connection_->Execute("ALTER TABLE TBMAINZY RENAME TO TBMAINGONE");
  const bool deleted = DeleteDbRecords(*connection_, {page.rows[0].record}, page.cell_keys, columns_, context_.notices);
  // The name is restored before the checks, because the count below reads TBMAINZY.
  connection_->Execute("ALTER TABLE TBMAINGONE RENAME TO TBMAINZY");
  EXPECT_FALSE(deleted);
  EXPECT_EQ(errors_.size(), 1) << errors_.join(u'\n').toStdString();
  // Two pictures and one file. This holds without transactions as well, because the record delete
  // runs first and its failure ends the group before a picture or file row is touched.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 3);
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBMAINZY"), 1);
  EXPECT_EQ(page.cell_keys, keys_before);
}

TEST_F(DbRecordCommandsTest, DeleteRowsBindEveryKeyAndSkipEmptyOnes) {
  AddRecord(QStringLiteral("a"), 2);
  DbRecordPage page = Page();
  // "CIMAGE..." sorts before "Scan...", so the first entry is the record's picture list, here two
  // keys joined by ';'.
  const QStringList keys = page.cell_keys.begin()->second.split(u';');
  ASSERT_EQ(keys.size(), 2);
  // A hostile key is a value: it matches nothing and deletes nothing else.
  DeleteImageRows(*connection_, {QString(), QStringLiteral("' OR 1=1 --"), keys[0]});
  // Of the two pictures only the one named by keys[0] is gone.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 1);
  DeleteImageRows(*connection_, {QString(), QString()});  // nothing runs
  DeleteRecordRows(*connection_, {});
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBMAINZY"), 1);
}

TEST_F(DbRecordCommandsTest, AFileCellIsDeletedAndReplacedInOneGroup) {
  AddRecord(QStringLiteral("a"), 0, QStringLiteral("old.pdf"));
  DbRecordPage page = Page();
  const int64_t record = page.rows[0].record;
  const QString entry = QStringLiteral("Scan") + QString::number(record);
  const QString old_key = page.cell_keys.at(entry);
  // Index 4 is Scan: the fixed columns are 0 to 2 and Note is 3.
  const DbColumn& scan = columns_[4];

  // Replacing stores the new bytes under a new key and drops the old row.
  DbBlobItem item{Bytes(500, 'n'), {}, QStringLiteral("/home/u/new file;'x'.pdf")};
  ASSERT_TRUE(ReplaceDbFileCell(*connection_, dialect_, scan, record, old_key, item, context_.notices))
      << errors_.join(u'\n').toStdString();
  EXPECT_NE(item.key, old_key);
  // Read again, so that the new name and key are checked as stored and not as left in the item.
  page = Page();
  // The directories are cut off, while the blank, the semicolon and the quotes survive the way
  // into the cell and back.
  EXPECT_EQ(page.rows[0].cells[4], QStringLiteral("new file;'x'.pdf"));
  EXPECT_EQ(page.cell_keys.at(entry), item.key);
  // One row, not two: the new file is in and the old one is out.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 1);
  DbBlobItem stored{{}, item.key, {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, stored, context_.notices));
  EXPECT_EQ(stored.bytes, item.bytes);

  // A failing replace (the record table out of reach) leaves the cell and its file.
  connection_->Execute("ALTER TABLE TBMAINZY RENAME TO TBMAINGONE");
  DbBlobItem other{Bytes(50, 'o'), {}, QStringLiteral("o.pdf")};
  const bool replaced = ReplaceDbFileCell(*connection_, dialect_, scan, record, item.key, other, context_.notices);
  connection_->Execute("ALTER TABLE TBMAINGONE RENAME TO TBMAINZY");
  EXPECT_FALSE(replaced);
  EXPECT_EQ(errors_.size(), 1);
  // The insert and the delete of the old row run before the failing update. Only a rollback can
  // undo them, so the unchanged state is expected just where transactions exist.
  if (connection_->SupportsTransactions()) {
    EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 1);
    EXPECT_EQ(Page().cell_keys.at(entry), item.key);
  }

  // Deleting empties the cell and drops the row.
  ASSERT_TRUE(DeleteDbFileCell(*connection_, dialect_, scan, record, item.key, context_.notices));
  page = Page();
  EXPECT_EQ(page.rows[0].cells[4], QString());
  // An emptied cell has no entry in the map at all, rather than one with an empty key.
  EXPECT_EQ(page.cell_keys.count(entry), 0u);
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 0);
}

TEST(DbRecordFileKeys, KeysOfRecordsComeOutOfTheMapAndOthersStay) {
  std::vector<DbColumn> columns = RecordCommandColumns();
  // Holds the near misses for record 1: "k1;;k2" has an empty part, "Note1" belongs to a text
  // column, and "Scan12" begins with "Scan1" but is record 12's.
  std::map<QString, QString> map = {{"CIMAGE1", "k1;;k2"}, {"Scan1", "f1"}, {"CIMAGE2", "k3"},
                                    {"Note1", "not a file column"}, {"Scan12", "f12"}};
  const std::vector<QString> keys = TakeDbRecordFileKeys(map, {1}, columns);
  // The order is fixed too: a record's pictures come first, then its files in column order.
  EXPECT_EQ(keys, (std::vector<QString>{"k1", "k2", "f1"}));
  EXPECT_EQ(map, (std::map<QString, QString>{{"CIMAGE2", "k3"}, {"Note1", "not a file column"}, {"Scan12", "f12"}}));
}

TEST(DbRecordFileWrite, AStoredNameWritesOnlyInsideTheFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // Neither "fresh" nor "t1" exists yet, so the first write also proves that both levels are made.
  const QString folder = root.filePath(QStringLiteral("fresh/t1"));
  const struct {
    const char* stored;
    const char* written;
  } cases[] = {{"scan.pdf", "scan.pdf"}, {"../../x", "x"},  {"/etc/y", "y"},   {"a\\b\\..", "file"},
               {"", "file"},             {"..", "file"},    {"dir/.", "file"}, {"name with blank.txt", "name with blank.txt"}};
  // The cases share one folder, and several end up as "file". The content carries the stored name,
  // so bytes left by an earlier case would be noticed.
  for (const auto& c : cases) {
    const std::optional<QString> path =
        WriteDbFileToFolder(folder, QString::fromUtf8(c.stored), QByteArray("bytes of ") + c.stored);
    ASSERT_TRUE(path) << c.stored;
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(folder).absolutePath()) << c.stored;
    EXPECT_EQ(QFileInfo(*path).fileName(), QString::fromUtf8(c.written)) << c.stored;
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("bytes of ") + c.stored);
  }
  // Taken literally, "../../x" would lead from fresh/t1 to this path in the root.
  EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("x"))));
  // A shorter file replaces a longer one completely.
  ASSERT_TRUE(WriteDbFileToFolder(folder, QStringLiteral("scan.pdf"), "ab"));
  QFile again(QDir(folder).filePath(QStringLiteral("scan.pdf")));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  // The earlier content was the 17 bytes "bytes of scan.pdf"; without truncation its tail would
  // follow "ab".
  EXPECT_EQ(again.readAll(), QByteArray("ab"));
  // No folder, no file.
  EXPECT_FALSE(WriteDbFileToFolder(QString(), QStringLiteral("a"), "x"));
  // A plain file stands where a directory is needed, so the folder cannot be made.
  QFile blocker(root.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(WriteDbFileToFolder(root.filePath(QStringLiteral("plain/sub")), QStringLiteral("a"), "x"));
}

}  // namespace
