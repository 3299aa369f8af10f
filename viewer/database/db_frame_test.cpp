// The browser and its record list on each database: paging without a row missing or
// repeated, the server's sort, the search, the time range, the status panes, and cell
// edits stored, refused with their warnings, or left alone.
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "db_frame.h"
#include "db_images.h"
#include "db_test_backend.h"
#include "profile_store.h"
#include "test_message_sink.h"

namespace {

// The user columns after the fixed three, in vector order.
enum UserColumn { kWeight, kNote, kPrice, kSmall, kFlag, kDay, kScan, kUserColumns };

std::vector<DbColumn> FrameColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  const struct {
    int16_t kind;
    const char* name;
  } user[] = {{kDbKindInt32, "Weight"}, {kDbKindText, "Note"}, {kDbKindFixed, "Price"}, {kDbKindSmallInt, "Small"},
              {kDbKindBool, "Flag"},    {kDbKindDate, "Day"},  {kDbKindFile, "Scan"}};
  for (const auto& u : user) {
    DbColumn c;
    c.kind = u.kind;
    c.name = QString::fromLatin1(u.name);
    c.decimals = u.kind == kDbKindFixed ? 2 : 0;
    c.order = int32_t(columns.size());
    columns.push_back(c);
  }
  for (DbColumn& c : columns) c.width = int32_t(1000000 / columns.size());
  return columns;
}

class DbFrameTest : public DbBackendTest {
 protected:
  void SetUp() override {
    DbBackendTest::SetUp();
    if (!Ready()) return;
    DropDbSchema(*connection_, dialect_);
    CreateDbSchema(*connection_, dialect_, columns_);
    context_.connection = connection_.get();
    context_.dialect = dialect_;
    context_.columns = &columns_;
    context_.notices = Notices();
    context_.ask_values = [this](const std::vector<DbColumn>&) { return values_; };
  }
  void TearDown() override {
    frame_.reset();
    if (connection_ && connection_->IsOpen()) DropDbSchema(*connection_, dialect_);
  }

  DbNotices Notices() {
    return {[this](const QString& m) { errors_.push_back(m); }, [this](const QString& id) { errors_.push_back(id); }};
  }

  // Records weighing 1..count; the notes hold the weight's remainder by 7, so the sort
  // by note has ties that CID must break.
  void InsertRecords(int count) {
    for (int i = 1; i <= count; ++i) {
      std::vector<DbFieldValue> v(kUserColumns);
      v[kWeight].value = QString::number(i);
      v[kNote].value = QStringLiteral("n%1").arg(i % 7);
      v[kFlag].value = i % 2 == 1;
      v[kDay].value = QDateTime(QDate(2024, 5, 6), QTime(0, 0));
      values_ = v;
      std::vector<DbBlobItem> none;
      ASSERT_TRUE(InsertImagesIntoDatabase(none, context_)) << errors_.join(u'\n').toStdString();
    }
  }

  // A shown browser of `rows` rows' height, its first reload done; with `wide` its
  // time range takes in every record (else it keeps what the last browser left).
  CDbFrame& Open(int rows = 20, bool wide = true) {
    DbFrameServices services;
    services.source.connection = connection_.get();
    services.source.dialect = dialect_;
    services.source.columns = &columns_;
    services.source.notices = Notices();
    services.profile = &profile_;
    services.panes = [this](const QString& counts, const QString& page) { panes_ = {counts, page}; };
    services.tell_main = [this](int message, int64_t wparam) { told_.push_back({message, wparam}); };
    frame_ = std::make_unique<CDbFrame>(std::move(services));
    frame_->resize(900, 300);
    frame_->show();
    QCoreApplication::processEvents();
    // The list's height that holds exactly `rows` rows.
    CDbListCtrl* list = frame_->List();
    const int row = list->verticalHeader()->defaultSectionSize();
    frame_->resize(900, frame_->height() + rows * row + row / 2 - list->viewport()->height());
    QCoreApplication::processEvents();
    if (wide) {
      frame_->TimeBox(false)->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
      frame_->TimeBox(true)->setDateTime(QDateTime(QDate(2100, 1, 1), QTime(23, 59, 59)));
    }
    Settle();
    return *frame_;
  }

  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  std::vector<int64_t> ShownRecords() const {
    std::vector<int64_t> ids;
    for (int r = 0; r < frame_->List()->rowCount(); ++r) ids.push_back(frame_->List()->RecordOfRow(r));
    return ids;
  }

  int ListColumnOf(int user_column) const { return columns_[size_t(3 + user_column)].order; }

  QString StoredText(int64_t record, const char* column) {
    DbStatement s(*connection_);
    s.Run("SELECT " + *DbColumnSql(QString::fromLatin1(column), dialect_) + " FROM TBMAINZY WHERE CID = ?", {record});
    if (!s.Fetch()) return QStringLiteral("<no row>");
    return s.GetText(1).value_or(QStringLiteral("<null>"));
  }

  std::vector<DbColumn> columns_ = FrameColumns();
  DbInsertContext context_;
  std::optional<std::vector<DbFieldValue>> values_;
  QStringList errors_;
  MemoryProfileStore profile_;
  std::pair<QString, QString> panes_;
  std::vector<std::pair<int, int64_t>> told_;
  RecordingMessageSink boxes_;
  std::unique_ptr<CDbFrame> frame_;
};

TEST_F(DbFrameTest, PagesCoverEveryRecordOnceAndTheCommandsFollowThePage) {
  if (!Ready()) return;
  InsertRecords(250);
  CDbFrame& frame = Open(20);
  ASSERT_EQ(frame.RowsPerPage(), 20);
  EXPECT_EQ(frame.Records().total, 250);
  EXPECT_EQ(frame.Records().found, 250);
  ASSERT_EQ(frame.PageCount(), 13);
  EXPECT_EQ(panes_.first, QStringLiteral("Total: 250"));
  EXPECT_EQ(panes_.second, QStringLiteral("Page: 1/13"));
  EXPECT_EQ(frame.PageBox()->text(), QStringLiteral("1"));
  EXPECT_FALSE(frame.Command(kDbFirstPageCmd)->isEnabled());
  EXPECT_FALSE(frame.Command(kDbPrevPageCmd)->isEnabled());
  EXPECT_TRUE(frame.Command(kDbNextPageCmd)->isEnabled());

  QSet<int64_t> seen;
  for (int page = 0; page < 13; ++page) {
    ASSERT_EQ(frame.Page(), page);
    const std::vector<int64_t> ids = ShownRecords();
    EXPECT_EQ(ids.size(), page == 12 ? 10u : 20u) << page;
    for (const int64_t id : ids) EXPECT_FALSE(seen.contains(id)) << id;
    seen.unite(QSet<int64_t>(ids.begin(), ids.end()));
    frame.Command(kDbNextPageCmd)->trigger();
  }
  EXPECT_EQ(seen.size(), 250);
  EXPECT_EQ(frame.Page(), 12);  // next on the last page changes nothing
  EXPECT_FALSE(frame.Command(kDbNextPageCmd)->isEnabled());
  EXPECT_FALSE(frame.Command(kDbLastPageCmd)->isEnabled());
  EXPECT_EQ(panes_.second, QStringLiteral("Page: 13/13"));

  frame.Command(kDbPrevPageCmd)->trigger();
  EXPECT_EQ(frame.Page(), 11);
  frame.Command(kDbFirstPageCmd)->trigger();
  EXPECT_EQ(frame.Page(), 0);
  frame.Command(kDbLastPageCmd)->trigger();
  EXPECT_EQ(frame.Page(), 12);

  // Go to: a number of at least 1; letters, 0 and pages past the end change nothing.
  const struct {
    const char* typed;
    int64_t page;
  } go[] = {{"3", 2}, {"x4", 2}, {"0", 2}, {"14", 2}, {" 5 ", 4}, {"", 4}, {"99999999999999999999", 4}};
  for (const auto& g : go) {
    frame.PageBox()->setText(QString::fromLatin1(g.typed));
    frame.Command(kDbGoToCmd)->trigger();
    EXPECT_EQ(frame.Page(), g.page) << g.typed;
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(DbFrameTest, AReloadFromOutsideStaysOnThePageOrStartsAgain) {
  if (!Ready()) return;
  InsertRecords(45);
  CDbFrame& frame = Open(20);
  frame.GoToPage(2);
  // The record insert's refresh: stay on the page, which now shows the new record.
  InsertRecords(1);
  QCoreApplication::postEvent(&frame, new DbFrameMessage(kDbRequeryMessage, 1));
  Settle();
  EXPECT_EQ(frame.Page(), 2);
  EXPECT_EQ(frame.Records().found, 46);
  EXPECT_EQ(frame.List()->rowCount(), 6);
  QCoreApplication::postEvent(&frame, new DbFrameMessage(kDbRequeryMessage, 0));
  Settle();
  EXPECT_EQ(frame.Page(), 0);
  // Records gone below the page: the last page there is.
  frame.GoToPage(2);
  DbStatement(*connection_).Run("DELETE FROM TBMAINZY WHERE CID > ?", {int64_t{30}});
  QCoreApplication::postEvent(&frame, new DbFrameMessage(kDbRequeryMessage, 1));
  Settle();
  EXPECT_EQ(frame.Page(), 1);
  EXPECT_EQ(frame.List()->rowCount(), 10);
}

TEST_F(DbFrameTest, AHeaderClickSortsOnTheServerAndASecondClickTurnsIt) {
  if (!Ready()) return;
  InsertRecords(45);
  CDbFrame& frame = Open(20);
  QHeaderView* header = frame.List()->horizontalHeader();
  header->sectionClicked(ListColumnOf(kWeight));
  Settle();
  EXPECT_EQ(frame.Sort(), (DbSort{QStringLiteral("Weight"), false}));
  EXPECT_EQ(frame.List()->item(0, ListColumnOf(kWeight))->text(), QStringLiteral("1"));
  header->sectionClicked(ListColumnOf(kWeight));
  Settle();
  EXPECT_EQ(frame.Sort(), (DbSort{QStringLiteral("Weight"), true}));
  EXPECT_EQ(frame.List()->item(0, ListColumnOf(kWeight))->text(), QStringLiteral("45"));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(header->sortIndicatorSection(), ListColumnOf(kWeight));

  // Ties of the note are broken by CID: the three pages hold every record once.
  header->sectionClicked(ListColumnOf(kNote));
  Settle();
  QSet<int64_t> seen;
  for (int page = 0; page < 3; ++page) {
    frame.GoToPage(page);
    for (const int64_t id : ShownRecords()) seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 45);

  // The image and file columns do not sort.
  const DbSort before = frame.Sort();
  header->sectionClicked(columns_[2].order);
  header->sectionClicked(ListColumnOf(kScan));
  Settle();
  EXPECT_EQ(frame.Sort(), before);
}

TEST_F(DbFrameTest, SearchTimeRangeAndRefusedFilters) {
  if (!Ready()) return;
  InsertRecords(30);
  CDbFrame& frame = Open(20);
  profile_.WriteProfileInt("Db", "Search", 0);
  QComboBox* column = frame.FindColumnBox();
  // Searchable visible columns only: no images, no file, no bool.
  QStringList names;
  for (int i = 0; i < column->count(); ++i) names << column->itemText(i);
  EXPECT_EQ(names, QStringList({"ID", "Time", "Weight", "Note", "Price", "Small", "Day"}));

  column->setCurrentIndex(column->findText(QStringLiteral("Weight")));
  frame.FindTextBox()->setEditText(QStringLiteral("5,3"));
  frame.OnFind();
  Settle();
  EXPECT_EQ(frame.Records().found, 3);
  EXPECT_EQ(panes_.first, QStringLiteral("Total: 3/30"));
  EXPECT_EQ(profile_.GetProfileString("Db", "Findid", ""), "Weight");

  // A filter the parser cannot read is refused with its warning; the list stays.
  frame.FindTextBox()->setEditText(QStringLiteral("1;2;3"));
  frame.OnFind();
  Settle();
  ASSERT_EQ(boxes_.texts.size(), 1);
  EXPECT_EQ(boxes_.texts[0], QStringLiteral("Please enter a number."));
  EXPECT_EQ(frame.Records().found, 3);

  // Simple search on a text column: '*' matches anything.
  column->setCurrentIndex(column->findText(QStringLiteral("Note")));
  frame.FindTextBox()->setEditText(QStringLiteral("n3*"));
  frame.OnFind();
  Settle();
  EXPECT_EQ(frame.Find().text, QStringLiteral("n3%"));
  EXPECT_EQ(frame.Records().found, 4);  // 3, 10, 17, 24

  // The history: newest first, no repeats ignoring case, ten at most, kept in the
  // profile when the browser ends.
  for (int i = 0; i < 12; ++i) {
    frame.FindTextBox()->setEditText(QStringLiteral("n%1").arg(i));
    frame.OnFind();
  }
  frame.FindTextBox()->setEditText(QStringLiteral("N11"));
  frame.OnFind();
  Settle();
  const QStringList history = frame.FindHistory();
  ASSERT_EQ(history.size(), 10);
  EXPECT_EQ(history[0], QStringLiteral("n11"));
  EXPECT_EQ(history[9], QStringLiteral("n2"));

  // A time range without any record: no page commands, the page pane at 1 of 0.
  frame.FindTextBox()->setEditText(QString());
  frame.OnFind();
  frame.TimeBox(false)->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
  frame.TimeBox(true)->setDateTime(QDateTime(QDate(2001, 1, 2), QTime(23, 59, 59)));
  Settle();
  EXPECT_EQ(frame.GetTimeRange().upper, QStringLiteral("2001-01-03 00:00:00"));
  EXPECT_EQ(frame.Records().found, 0);
  EXPECT_EQ(frame.List()->rowCount(), 0);
  EXPECT_EQ(panes_.second, QStringLiteral("Page: 1/0"));
  for (const int id : {kDbFirstPageCmd, kDbPrevPageCmd, kDbNextPageCmd, kDbLastPageCmd})
    EXPECT_FALSE(frame.Command(id)->isEnabled()) << id;

  frame_.reset();
  EXPECT_EQ(told_.back(), (std::pair<int, int64_t>{kDbFrameClosedMessage, 0}));
  EXPECT_EQ(profile_.GetProfileString("Db", "Findstr0", ""), "n11");
  EXPECT_EQ(profile_.GetProfileString("Db", "Findstr9", ""), "n2");
  // The next browser starts with the bounds the last one left.
  CDbFrame& next = Open(20, false);
  EXPECT_EQ(next.TimeBox(false)->dateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
  EXPECT_EQ(next.FindHistory().first(), QStringLiteral("n11"));
  EXPECT_EQ(told_.back(), (std::pair<int, int64_t>{kDbFrameKindMessage, 1}));
}

TEST_F(DbFrameTest, CellEditsAreStoredRefusedOrLeftAlone) {
  if (!Ready()) return;
  InsertRecords(2);
  CDbFrame& frame = Open(20);
  CDbListCtrl* list = frame.List();
  ASSERT_EQ(list->rowCount(), 2);
  const int64_t record = list->RecordOfRow(0);
  QString shown;

  // Refused before anything is sent; the warning comes from the browser afterwards.
  const struct {
    int column;
    const char* typed;
    const char* warning;
  } refused[] = {{kSmall, "70000", "Please enter an integer between -32768 and 32767."},
                 {kWeight, "12abc", "Please enter a whole number between 0 and 2147483647."},
                 {kWeight, "2147483648", "Please enter an integer between -2147483648 and 2147483647."},
                 {kPrice, "1.2.3", "Please enter a number."}};
  for (const auto& r : refused) {
    boxes_.texts.clear();
    const QString before = StoredText(record, columns_[size_t(3 + r.column)].name.toLatin1().constData());
    EXPECT_FALSE(list->CommitCell(0, ListColumnOf(r.column), QString::fromLatin1(r.typed), shown));
    Settle();
    ASSERT_EQ(boxes_.texts.size(), 1) << r.typed;
    EXPECT_EQ(boxes_.texts[0], QString::fromLatin1(r.warning));
    EXPECT_EQ(StoredText(record, columns_[size_t(3 + r.column)].name.toLatin1().constData()), before);
  }

  // Stored: the fixed-point value as the database rounded it, an empty number as 0.
  ASSERT_TRUE(list->CommitCell(0, ListColumnOf(kPrice), QStringLiteral("12.346"), shown));
  EXPECT_EQ(shown, QStringLiteral("12.35"));
  ASSERT_TRUE(list->CommitCell(0, ListColumnOf(kWeight), QString(), shown));
  EXPECT_EQ(shown, QStringLiteral("0"));
  EXPECT_EQ(StoredText(record, "Weight").toInt(), 0);
  const QString hostile = QStringLiteral("x'); DROP TABLE TBIMGTX; -- \\ %_[ \t\n\U0001F600z");
  ASSERT_TRUE(list->CommitCell(0, ListColumnOf(kNote), hostile, shown)) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(StoredText(record, "Note"), hostile);

  // Through the editor: Enter stores, Escape drops, and both give the focus back.
  list->BeginEdit(0, ListColumnOf(kNote));
  auto* edit = qobject_cast<QLineEdit*>(list->Editor());
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->objectName(), QStringLiteral("3"));
  edit->setText(QStringLiteral("  typed  "));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(StoredText(record, "Note"), QStringLiteral("typed"));
  EXPECT_EQ(list->item(0, ListColumnOf(kNote))->text(), QStringLiteral("typed"));
  EXPECT_EQ(list->EditedRow(), -1);
  EXPECT_FALSE(edit->isVisible());
  list->BeginEdit(0, ListColumnOf(kNote));
  edit = qobject_cast<QLineEdit*>(list->Editor());
  ASSERT_TRUE(edit);
  edit->setText(QStringLiteral("dropped"));
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(StoredText(record, "Note"), QStringLiteral("typed"));

  // An unchanged text sends nothing: another client's value stays.
  DbStatement(*connection_).Run("UPDATE TBMAINZY SET " + *DbColumnSql(QStringLiteral("Note"), dialect_) +
                                    " = ? WHERE CID = ?",
                                {QStringLiteral("theirs"), record});
  list->BeginEdit(0, ListColumnOf(kNote));
  list->EndEdit(true);
  EXPECT_EQ(StoredText(record, "Note"), QStringLiteral("theirs"));

  // A click on another editable cell stores the open one first.
  list->BeginEdit(0, ListColumnOf(kNote));
  qobject_cast<QLineEdit*>(list->Editor())->setText(QStringLiteral("first"));
  const QRect other = list->visualRect(list->model()->index(1, ListColumnOf(kSmall)));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, other.center());
  EXPECT_EQ(StoredText(record, "Note"), QStringLiteral("first"));
  EXPECT_EQ(list->EditedRow(), 1);
  EXPECT_EQ(list->EditedColumn(), ListColumnOf(kSmall));
  list->EndEdit(false);

  // The fixed columns, the images and files open no editor.
  for (const int fixed : {columns_[0].order, columns_[1].order, columns_[2].order, ListColumnOf(kScan)}) {
    list->BeginEdit(0, fixed);
    EXPECT_EQ(list->EditedRow(), -1) << fixed;
    EXPECT_FALSE(list->CommitCell(0, fixed, QStringLiteral("1"), shown)) << fixed;
  }

  // An empty bool cell preselects the first entry: ending with store writes true.
  list->item(1, ListColumnOf(kFlag))->setText(QString());
  list->BeginEdit(1, ListColumnOf(kFlag));
  auto* combo = qobject_cast<QComboBox*>(list->Editor());
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->currentIndex(), 0);
  list->EndEdit(true);
  EXPECT_EQ(list->item(1, ListColumnOf(kFlag))->text(), QStringLiteral("True"));
  const QString flag = StoredText(list->RecordOfRow(1), "Flag");
  EXPECT_TRUE(flag == QStringLiteral("1") || flag.startsWith(u't') || flag.startsWith(u'T')) << flag.toStdString();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(DbFrameTest, DateAndValueListEditorsStoreWhatWasChosen) {
  if (!Ready()) return;
  InsertRecords(1);
  CDbFrame& frame = Open(5);
  CDbListCtrl* list = frame.List();
  ASSERT_EQ(list->rowCount(), 1);
  const int64_t record = list->RecordOfRow(0);

  list->BeginEdit(0, ListColumnOf(kDay));
  auto* date = qobject_cast<QDateTimeEdit*>(list->Editor());
  ASSERT_TRUE(date);
  EXPECT_EQ(date->displayFormat(), QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(date->date(), QDate(2024, 5, 6));  // read from the cell
  date->setDate(QDate(2023, 2, 3));
  list->EndEdit(true);
  EXPECT_TRUE(StoredText(record, "Day").startsWith(QStringLiteral("2023-02-03"))) << StoredText(record, "Day").toStdString();
  EXPECT_EQ(list->item(0, ListColumnOf(kDay))->text(), FormatOleDate(QDate(2023, 2, 3), 0));

  // An enumeration-only value list: a list without typing; otherwise typing is kept.
  DbColumn& note = columns_[size_t(3 + kNote)];
  note.value_list = QStringLiteral("red;green");
  note.exclusive = true;
  list->BeginEdit(0, ListColumnOf(kNote));
  auto* combo = qobject_cast<QComboBox*>(list->Editor());
  ASSERT_TRUE(combo);
  EXPECT_FALSE(combo->isEditable());
  ASSERT_EQ(combo->count(), 2);
  combo->setCurrentIndex(1);
  list->EndEdit(true);
  EXPECT_EQ(StoredText(record, "Note"), QStringLiteral("green"));
  note.exclusive = false;
  list->BeginEdit(0, ListColumnOf(kNote));
  combo = qobject_cast<QComboBox*>(list->Editor());
  ASSERT_TRUE(combo);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->currentText(), QStringLiteral("green"));
  combo->setEditText(QStringLiteral(" blue "));
  list->EndEdit(true);
  EXPECT_EQ(StoredText(record, "Note"), QStringLiteral("blue"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(DbFrameTest, AClosedBrowserNoLongerUsesItsConnection) {
  if (!Ready()) return;
  InsertRecords(3);
  CDbFrame* frame = &Open(5);
  const QPointer<CDbFrame> alive = frame;
  frame->close();
  // Its database may be gone now; what is still in flight touches nothing.
  connection_->Close();
  QCoreApplication::postEvent(frame, new DbFrameMessage(kDbRequeryMessage, 1));
  EXPECT_FALSE(frame->GoToPage(0));
  frame->List()->BeginEdit(0, ListColumnOf(kNote));
  EXPECT_EQ(frame->List()->Editor(), nullptr);
  frame_.release();  // deleted by the close
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(DbFrameTest, AListWithoutWidthKeepsItsColumnWidths) {
  if (!Ready()) return;
  CDbFrame& frame = Open(5);
  CDbListCtrl* list = frame.List();
  ASSERT_GT(frame.UsableListWidth(), 0);
  const int expected = int(int64_t(frame.UsableListWidth()) * columns_[0].width / 1000000);
  EXPECT_EQ(list->columnWidth(0), expected);
  std::vector<int> widths;
  for (int c = 0; c < list->columnCount(); ++c) widths.push_back(list->columnWidth(c));
  // Narrower than its margin and scroll bar: nothing left to share.
  list->setMaximumWidth(10);
  QCoreApplication::processEvents();
  ASSERT_LE(frame.UsableListWidth(), 0);
  frame.ApplyColumnWidths();
  for (int c = 0; c < list->columnCount(); ++c) EXPECT_EQ(list->columnWidth(c), widths[size_t(c)]) << c;
}

}  // namespace
