// The browser's record and file commands on each database: the row menus and their
// enabling, deleting records through the menu, the double click opening pictures and
// files, a file cell saved, deleted and replaced, and Refresh.
#include <QAction>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "db_files.h"
#include "db_frame.h"
#include "db_record_commands_test_columns.h"
#include "db_test_backend.h"
#include "test_message_sink.h"

namespace {

// These index the list widget's columns, not values_, where the note is entry 0 and the file is
// entry 1.
constexpr int kNoteColumn = 3, kScanColumn = 4;  // list columns

// Tests insert records through AddRecord, build the browser with Open and then drive it by its
// actions and signals. The service hooks write what they receive into the members below and answer
// from them, so a test sets an answer such as save_to_ before it triggers the command.
class DbRecordCommandsUiTest : public DbRecordStoreTest {
 protected:
  DbRecordCommandsUiTest() : DbRecordStoreTest(RecordCommandColumns()) {}
  void SetUp() override {
    DbRecordStoreTest::SetUp();
    if (!Ready()) return;
    ASSERT_TRUE(files_.isValid());
    // The hook returns values_ as it stands at the time of the call, so AddRecord fills it before
    // inserting.
    context_.ask_values = [this](const std::vector<DbColumn>&) { return values_; };
  }
  void TearDown() override {
    // The frame was given raw pointers to the base fixture's connection and columns, so it must go
    // before the base teardown runs.
    frame_.reset();
    DbRecordStoreTest::TearDown();
  }

  // A record with pictures of `images` bytes each and, with `file`, a stored file.
  void AddRecord(const QString& note, std::vector<int> images, const QString& file = {}) {
    // Reassigning both entries drops the previous record's file, which a call without `file` would
    // otherwise store again.
    values_.assign(2, {});
    values_[0].value = note;
    if (!file.isEmpty()) {
      values_[1].value = file;
      // The note at the end ties the content to its record: note "a" gives 40 'F' bytes and then
      // "a".
      values_[1].file.bytes = QByteArray(40, 'F') + note.toUtf8();
    }
    std::vector<DbBlobItem> items;
    // The size picks the fill letter, so a test can tell pictures apart: 10 gives 'k', 11 gives
    // 'l', 20 gives 'u'.
    for (int size : images) items.push_back({QByteArray(size, char('a' + size % 26)), {}, {}});
    // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(InsertImagesIntoDatabase(items, context_)) << errors_.join(u'\n').toStdString();
  }

  // Call it after the records that the first page should show have been added; later ones need a
  // refresh.
  CDbFrame& Open() {
    DbFrameServices services;
    services.source.connection = connection_.get();
    services.source.dialect = dialect_;
    services.source.columns = &columns_;
    services.source.notices = context_.notices;
    services.records.open_image = [this](const DbBlobItem& item) {
      opened_images_.push_back(item);
      return true;
    };
    services.records.temp_folder = [this] {
      // Folders are numbered in order of request (t1, t2, ...), which lets a test predict the
      // path. The hook names a path and does not create the folder.
      return std::optional<QString>(files_.filePath(QStringLiteral("t%1").arg(++folders_)));
    };
    services.records.open_file = [this](const QString& path) { opened_files_ << path; };
    services.records.save_path = [this](const QString& name) {
      save_defaults_ << name;
      // While save_to_ is empty, this counts as a cancelled dialog; the same holds for open_from_
      // below.
      return save_to_;
    };
    services.records.open_path = [this] { return open_from_; };
    services.records.file_error = [this](const QString& path) { file_errors_ << path; };
    frame_ = std::make_unique<CDbFrame>(std::move(services));
    frame_->resize(900, 400);
    frame_->show();
    // The wide range, 1990 to 2100, keeps the time boxes from filtering out records inserted while
    // the test runs.
    frame_->TimeBox(false)->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    frame_->TimeBox(true)->setDateTime(QDateTime(QDate(2100, 1, 1), QTime(23, 59, 59)));
    Settle();
    return *frame_;
  }
  // Handling one event can post another, hence several passes. It does not wait for timers that
  // are not yet due.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  CDbRecordCommands& Commands() { return *frame_->RecordCommands(); }
  bool Enabled(int id) { return frame_->Command(id)->isEnabled(); }
  // Replaces the selection. Selecting one cell with the Rows flag extends it to the whole row,
  // which is what selectedRows() counts.
  void Select(std::initializer_list<int> rows) {
    frame_->List()->clearSelection();
    for (int r : rows)
      frame_->List()->selectionModel()->select(frame_->List()->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Finds a row by its note, so tests need not assume the list's order; -1 when the note is not on
  // the page.
  int RowOf(const QString& note) {
    for (int r = 0; r < frame_->List()->rowCount(); ++r)
      if (frame_->List()->item(r, kNoteColumn)->text() == note) return r;
    return -1;
  }
  QString Cell(int row, int column) { return frame_->List()->item(row, column)->text(); }
  int64_t Count(const SqlText& query) { return QueryDbCount(*connection_, {query, {}}); }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    // The marker text keeps a file that cannot be opened distinct from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }

  std::vector<DbFieldValue> values_;
  // The fresh folders lie in a folder of the test's own, so a name that climbs out of them
  // lands where only this test could have written.
  QTemporaryDir outside_;
  // Must stay declared after outside_, whose path its initializer uses. Destruction runs in
  // reverse, so this inner folder is removed first.
  QTemporaryDir files_{outside_.filePath(QStringLiteral("files-XXXXXX"))};
  int folders_ = 0;
  std::vector<DbBlobItem> opened_images_;
  QStringList opened_files_, save_defaults_, file_errors_;
  QString save_to_, open_from_;
  RecordingMessageSink boxes_;
  std::unique_ptr<CDbFrame> frame_;
};

// A refused question must change nothing, and an accepted one must remove the records with all
// they own. The wording for two items and for one is checked as well.
TEST_F(DbRecordCommandsUiTest, DeletingSelectedRecordsAsksThenRemovesThemWithTheirPicturesAndFiles) {
  AddRecord(QStringLiteral("a"), {10, 11}, QStringLiteral("a.pdf"));
  AddRecord(QStringLiteral("b"), {12});
  AddRecord(QStringLiteral("c"), {13}, QStringLiteral("c.pdf"));
  Open();
  ASSERT_EQ(frame_->List()->rowCount(), 3);
  Select({RowOf("a"), RowOf("c")});
  ASSERT_TRUE(Enabled(kDbDeleteRecordsCmd));

  boxes_.answerYes = false;
  frame_->Command(kDbDeleteRecordsCmd)->trigger();
  EXPECT_EQ(boxes_.texts, QStringList{"Delete the 2 selected items?"});
  // With the answer set to no, all three records must still be there.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBMAINZY"), 3);

  boxes_.answerYes = true;
  frame_->Command(kDbDeleteRecordsCmd)->trigger();
  Settle();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBMAINZY"), 1);
  // Stored files share this table with the pictures, so six rows (a: 3, b: 1, c: 2) shrink to one.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 1);  // b's picture
  ASSERT_EQ(frame_->List()->rowCount(), 1);                 // reloaded
  EXPECT_EQ(Cell(0, kNoteColumn), QStringLiteral("b"));

  Select({0});
  frame_->Command(kDbDeleteRecordsCmd)->trigger();
  EXPECT_EQ(boxes_.texts.last(), QStringLiteral("Delete the selected item?"));
}

// Some commands depend on the selection alone, others also on the clicked cell. MenuFor is
// therefore called before the latter are checked, since it records the cell and updates the
// enabling without showing a menu.
TEST_F(DbRecordCommandsUiTest, CommandsFollowTheSelectionAndTheClickedCell) {
  AddRecord(QStringLiteral("pictures"), {10, 11}, QStringLiteral("p.pdf"));
  AddRecord(QStringLiteral("bare"), {});
  Open();
  const int pictures = RowOf("pictures"), bare = RowOf("bare");
  EXPECT_TRUE(Enabled(kDbSelectAllCmd));
  EXPECT_FALSE(Enabled(kDbDeleteRecordsCmd));
  EXPECT_FALSE(Enabled(kDbSelectNoneCmd));

  frame_->Command(kDbSelectAllCmd)->trigger();
  EXPECT_EQ(frame_->List()->selectionModel()->selectedRows().size(), 2);
  EXPECT_TRUE(Enabled(kDbDeleteRecordsCmd));
  EXPECT_TRUE(Enabled(kDbCopyCmd));
  QMenu* record_menu = Commands().MenuFor(pictures, kNoteColumn);
  ASSERT_TRUE(record_menu);
  EXPECT_EQ(record_menu->objectName(), QStringLiteral("1697"));
  EXPECT_FALSE(Enabled(kDbOpenImageCmd));  // two rows selected
  frame_->Command(kDbSelectNoneCmd)->trigger();
  EXPECT_TRUE(frame_->List()->selectionModel()->selectedRows().isEmpty());

  Select({pictures});
  // Called for its effect on the commands; the returned menu is not needed here.
  Commands().MenuFor(pictures, kNoteColumn);
  EXPECT_TRUE(Enabled(kDbOpenImageCmd));
  EXPECT_TRUE(Enabled(kDbCurrentReportCmd));
  Select({bare});
  Commands().MenuFor(bare, kNoteColumn);
  EXPECT_FALSE(Enabled(kDbOpenImageCmd));  // no pictures

  // The file menu: a cell with a file, and an empty one that can only take a file.
  QMenu* file_menu = Commands().MenuFor(pictures, kScanColumn);
  ASSERT_TRUE(file_menu);
  EXPECT_EQ(file_menu->objectName(), QStringLiteral("1702"));
  for (int id : {kDbOpenFileCmd, kDbSaveFileAsCmd, kDbDeleteFileCmd, kDbModifyFileCmd}) EXPECT_TRUE(Enabled(id)) << id;
  Commands().MenuFor(bare, kScanColumn);
  EXPECT_TRUE(Enabled(kDbModifyFileCmd));
  for (int id : {kDbOpenFileCmd, kDbSaveFileAsCmd, kDbDeleteFileCmd}) EXPECT_FALSE(Enabled(id)) << id;
  // Off the rows: no menu.
  EXPECT_EQ(Commands().MenuFor(7, kNoteColumn), nullptr);
  // The row exists here, but column 40 does not, so both indexes have to be valid for a menu.
  EXPECT_EQ(Commands().MenuFor(pictures, 40), nullptr);
}

TEST_F(DbRecordCommandsUiTest, ADoubleClickOpensTheRecordsPicturesOrTheCellsFile) {
  AddRecord(QStringLiteral("a"), {10, 20}, QStringLiteral("scan.pdf"));
  Open();
  // Emitting the list's signal runs the browser's handler directly, without simulating mouse
  // events.
  emit frame_->List()->cellDoubleClicked(0, kNoteColumn);
  ASSERT_EQ(opened_images_.size(), 2u);
  // Pictures must arrive in the order they were inserted, which the fill letters show: size 10 is
  // 'k', size 20 is 'u'.
  EXPECT_EQ(opened_images_[0].bytes, QByteArray(10, 'k'));
  EXPECT_EQ(opened_images_[1].bytes, QByteArray(20, 'u'));
  EXPECT_EQ(opened_images_[0].key.size(), 36);
  EXPECT_TRUE(opened_files_.isEmpty());

  emit frame_->List()->cellDoubleClicked(0, kScanColumn);
  ASSERT_EQ(opened_files_.size(), 1);
  EXPECT_EQ(opened_files_[0], files_.filePath(QStringLiteral("t1/scan.pdf")));
  EXPECT_EQ(Read(opened_files_[0]), QByteArray(40, 'F') + "a");
  // Still the two pictures from the first double click: a file cell opens its file and no
  // pictures.
  EXPECT_EQ(opened_images_.size(), 2u);
}

// The cell's name part is rewritten while its key stays, so the stored file is still found and the
// name alone decides where it would be written.
TEST_F(DbRecordCommandsUiTest, AStoredFileNameWithFoldersOpensOnlyInsideTheFreshFolder) {
  AddRecord(QStringLiteral("a"), {}, QStringLiteral("scan.pdf"));
  AddRecord(QStringLiteral("b"), {}, QStringLiteral("scan.pdf"));
  // Another client wrote names with folders into the cells.
  DbStatement s(*connection_);
  // Ordering by CID gives the first name below to record a, which the check on "x" relies on.
  s.Run("SELECT CID, " + *DbColumnSql(QStringLiteral("Scan"), dialect_) + " FROM TBMAINZY ORDER BY CID");
  std::vector<std::pair<int64_t, QString>> cells;
  while (s.Fetch()) cells.emplace_back(*s.GetInt(1), *s.GetText(2));
  // The cells are collected and the cursor closed before the updates run on the same connection.
  s.CloseCursor();
  ASSERT_EQ(cells.size(), 2u);
  // One name climbs with relative steps, the other is an absolute path.
  const char* hostile[] = {"../../x", "/etc/y"};
  for (size_t i = 0; i < 2; ++i) {
    // A file cell's text is its key, '*' and the file name.
    const QString text = ParseDbFileCell(cells[i].second)->key + u'*' + QString::fromLatin1(hostile[i]);
    DbStatement(*connection_).Run("UPDATE TBMAINZY SET " + *DbColumnSql(QStringLiteral("Scan"), dialect_) +
                                      " = ? WHERE CID = ?",
                                  {text, cells[i].first});
  }
  Open();
  for (int r = 0; r < 2; ++r) emit frame_->List()->cellDoubleClicked(r, kScanColumn);
  ASSERT_EQ(opened_files_.size(), 2);
  // Rows are double-clicked from 0 up, so row 0 gets folder t1 and row 1 gets t2. Just the last
  // part of "../../x" survives as the file name.
  EXPECT_EQ(QFileInfo(opened_files_[RowOf("a")]).filePath(), files_.filePath(QStringLiteral("t%1/x").arg(RowOf("a") + 1)));
  for (const QString& path : opened_files_)
    EXPECT_EQ(QFileInfo(path).absolutePath().section(u'/', 0, -2), QDir(files_.path()).absolutePath()) << path.toStdString();
  // From t1, "../../x" would lead to this path, one level above files_.
  EXPECT_FALSE(QFile::exists(QDir(files_.path()).absoluteFilePath(QStringLiteral("../x"))));
}

// The commands act on the cell recorded by this one MenuFor call, through saving, replacing and
// deleting.
TEST_F(DbRecordCommandsUiTest, AFileCellIsSavedDeletedAndReplacedFromItsMenu) {
  AddRecord(QStringLiteral("a"), {}, QStringLiteral("scan.pdf"));
  Open();
  Commands().MenuFor(0, kScanColumn);

  save_to_ = files_.filePath(QStringLiteral("saved.pdf"));
  frame_->Command(kDbSaveFileAsCmd)->trigger();
  EXPECT_EQ(save_defaults_, QStringList{"scan.pdf"});
  EXPECT_EQ(Read(save_to_), QByteArray(40, 'F') + "a");
  // The folder does not exist, so writing fails, and the error hook must receive the path that was
  // chosen.
  save_to_ = files_.filePath(QStringLiteral("no/such/folder/x.pdf"));
  frame_->Command(kDbSaveFileAsCmd)->trigger();
  EXPECT_EQ(file_errors_, QStringList{save_to_});

  // An empty chosen file leaves the cell as it was.
  open_from_ = files_.filePath(QStringLiteral("empty.bin"));
  // Opening for writing creates the file with zero bytes, and the temporary QFile closes it at the
  // end of the statement.
  QFile(open_from_).open(QIODevice::WriteOnly);
  frame_->Command(kDbModifyFileCmd)->trigger();
  EXPECT_EQ(Cell(0, kScanColumn), QStringLiteral("scan.pdf"));
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 1);

  open_from_ = files_.filePath(QStringLiteral("new.txt"));
  QFile chosen(open_from_);
  ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
  chosen.write("replacement");
  // Closing flushes the bytes, so the command reads the complete file.
  chosen.close();
  frame_->Command(kDbModifyFileCmd)->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(Cell(0, kScanColumn), QStringLiteral("new.txt"));
  // Still one row: the replacement must not leave the former file behind.
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 1);
  emit frame_->List()->cellDoubleClicked(0, kScanColumn);
  ASSERT_EQ(opened_files_.size(), 1);
  EXPECT_EQ(Read(opened_files_[0]), QByteArray("replacement"));

  boxes_.answerYes = true;
  frame_->Command(kDbDeleteFileCmd)->trigger();
  EXPECT_EQ(boxes_.texts.last(), QStringLiteral("Are you sure you want to delete it?"));
  EXPECT_EQ(Cell(0, kScanColumn), QString());
  EXPECT_EQ(Count("SELECT COUNT(CID) FROM TBIMGTX"), 0);
  // The enabling has to follow the deletion by itself, as no new MenuFor call comes in between.
  EXPECT_FALSE(Enabled(kDbDeleteFileCmd));
  EXPECT_TRUE(Enabled(kDbModifyFileCmd));
}

// The second record is inserted behind the open browser, so the list must stay at one row until
// Refresh counts and reads again.
TEST_F(DbRecordCommandsUiTest, RefreshShowsWhatAnotherClientAdded) {
  AddRecord(QStringLiteral("a"), {});
  Open();
  ASSERT_EQ(frame_->List()->rowCount(), 1);
  AddRecord(QStringLiteral("b"), {});
  EXPECT_EQ(frame_->List()->rowCount(), 1);
  ASSERT_TRUE(Enabled(kDbRefreshCmd));
  frame_->Command(kDbRefreshCmd)->trigger();
  Settle();
  EXPECT_EQ(frame_->List()->rowCount(), 2);
}

}  // namespace
