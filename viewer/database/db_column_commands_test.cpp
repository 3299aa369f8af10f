// The browser's column commands on each database: hide and select keep the page and
// store the visibility, a header drag stores the order of the shown columns, a resize
// the width share; add, modify and delete change the record table, its configuration
// and its indexes, and reconnect only when the table changed.
#include <QAction>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

#include "db_column_commands_ui.h"
#include "db_frame.h"
#include "db_test_backend.h"
#include "profile_store.h"
#include "test_message_sink.h"

namespace {

enum UserColumn { kWeight, kNote, kPrice, kScan, kUserColumns };

std::vector<DbColumn> ManagedColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  const std::pair<int16_t, const char*> user[] = {
      {kDbKindInt32, "Weight"}, {kDbKindText, "Note"}, {kDbKindFixed, "Price"}, {kDbKindFile, "Scan"}};
  for (const auto& [kind, name] : user) {
    DbColumn c;
    c.kind = kind;
    c.name = QString::fromLatin1(name);
    c.decimals = kind == kDbKindFixed ? 2 : 0;
    c.indexed = kind == kDbKindInt32;
    c.order = int32_t(columns.size());
    columns.push_back(c);
  }
  return columns;
}

class DbColumnCommandsTest : public DbRecordStoreTest {
 protected:
  DbColumnCommandsTest() : DbRecordStoreTest(ManagedColumns()) {}
  void SetUp() override {
    DbRecordStoreTest::SetUp();
    if (!Ready()) return;
    // The columns as the program has them: read back from the database.
    db_ = std::make_unique<CDb>(context_.notices);
    ASSERT_TRUE(db_->Connect(backend_.values) && db_->Prepare()) << errors_.join(u'\n').toStdString();
    for (int i = 1; i <= 5; ++i) {
      std::vector<DbFieldValue> values(kUserColumns);
      values[kWeight].value = QString::number(i);
      context_.ask_values = [values](const std::vector<DbColumn>&) { return values; };
      std::vector<DbBlobItem> none;
      ASSERT_TRUE(InsertImagesIntoDatabase(none, context_)) << errors_.join(u'\n').toStdString();
    }
  }
  void TearDown() override {
    frame_.reset();
    db_.reset();
    DbRecordStoreTest::TearDown();
  }

  SqlText Column(const char* name) const {
    return QuoteDbIdentifier(*DbIdentifier::From(QString::fromLatin1(name)), dialect_);
  }

  CDbFrame& Open() {
    DbFrameServices services;
    services.source.connection = &db_->Connection();
    services.source.dialect = dialect_;
    services.source.columns = &db_->Columns();
    services.source.notices = context_.notices;
    services.profile = &profile_;
    frame_ = std::make_unique<CDbFrame>(std::move(services));
    frame_->resize(900, 400);
    frame_->show();
    frame_->TimeBox(false)->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    frame_->TimeBox(true)->setDateTime(QDateTime(QDate(2100, 1, 1), QTime(23, 59, 59)));
    Settle();
    commands_ = frame_->ColumnCommands();
    commands_->reconnect = [this] { ++reconnects_; };
    return *frame_;
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  std::vector<DbColumn>& Columns() { return db_->Columns(); }
  int RecordOf(const char* name) {
    for (size_t i = 0; i < Columns().size(); ++i)
      if (Columns()[i].name == QLatin1String(name)) return int(i);
    return -1;
  }
  // The header menu opened over a record's list column (-1: the empty part).
  QMenu* MenuOver(int list_column) {
    frame_->List()->header_menu(list_column, QPoint());
    return commands_->HeaderMenu();
  }
  QStringList Captions() const {
    QStringList captions;
    for (int c = 0; c < frame_->List()->columnCount(); ++c) captions << frame_->List()->horizontalHeaderItem(c)->text();
    return captions;
  }
  // One configuration value of a column's row, as text ("<none>": no row).
  QString Config(const SqlText& query, const QString& name) {
    DbStatement s(*connection_);
    s.Run(query, {DbConfigKey(name, dialect_)});
    if (!s.Fetch()) return QStringLiteral("<none>");
    return s.GetText(1).value_or(QStringLiteral("<null>"));
  }
  int64_t ConfigRows() {
    DbStatement s(*connection_);
    s.Run("SELECT COUNT(*) FROM TBCFGPZ");
    return s.Fetch() ? s.GetText(1).value_or(QString()).toLongLong() : -1;
  }
  // The columns as a fresh connection reads them back.
  std::vector<DbColumn> ReadBack() {
    CDb fresh(context_.notices);
    EXPECT_TRUE(fresh.Connect(backend_.values) && fresh.Prepare()) << errors_.join(u'\n').toStdString();
    return fresh.Columns();
  }
  static const DbColumn* Named(const std::vector<DbColumn>& columns, const char* name) {
    for (const DbColumn& c : columns)
      if (c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
  }

  std::unique_ptr<CDb> db_;
  MemoryProfileStore profile_;
  RecordingMessageSink boxes_;
  std::unique_ptr<CDbFrame> frame_;
  CDbColumnCommands* commands_ = nullptr;
  int reconnects_ = 0;
};

TEST_F(DbColumnCommandsTest, TheHeaderMenuOffersWhatApplies) {
  if (!Ready()) return;
  Open();
  auto ids = [](QMenu* menu) {
    QStringList shown;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) shown << a->objectName() + (a->isEnabled() ? "" : "-");
    return shown;
  };
  // The empty part of the header: Select and Add only.
  EXPECT_EQ(ids(MenuOver(-1)), QStringList({"31576", "31650"}));
  // A fixed column: modified (its display name) but never deleted.
  EXPECT_EQ(ids(MenuOver(Columns()[1].order)), QStringList({"31575", "31576", "31652", "31650", "31651-"}));
  EXPECT_EQ(ids(MenuOver(Columns()[size_t(RecordOf("Note"))].order)),
            QStringList({"31575", "31576", "31652", "31650", "31651"}));
  // Deleting a fixed column does nothing even when asked directly.
  boxes_.answerYes = true;
  MenuOver(Columns()[0].order);
  commands_->OnDeleteColumn();
  EXPECT_TRUE(boxes_.texts.isEmpty());
  EXPECT_EQ(reconnects_, 0);
  EXPECT_EQ(ReadBack().size(), Columns().size());
}

TEST_F(DbColumnCommandsTest, HideAndSelectStoreTheVisibilityAndKeepThePage) {
  if (!Ready()) return;
  CDbFrame& frame = Open();
  ASSERT_EQ(frame.List()->rowCount(), 5);
  // Hiding an unsorted column refills the page in place.
  MenuOver(Columns()[size_t(RecordOf("Note"))].order);
  frame.Command(kDbHideColumnCmd)->trigger();
  EXPECT_FALSE(Captions().contains("Note"));
  EXPECT_EQ(frame.List()->rowCount(), 5);
  EXPECT_EQ(Config("SELECT CVISIBLE FROM TBCFGPZ WHERE CID = ?", "Note"), "0");
  EXPECT_FALSE(Named(ReadBack(), "Note")->visible);

  // Hiding the sorted column clears the sort and reloads on the same page.
  const int weight = Columns()[size_t(RecordOf("Weight"))].order;
  emit frame.List()->horizontalHeader()->sectionClicked(weight);
  Settle();
  ASSERT_EQ(frame.Sort().column, "Weight");
  MenuOver(weight);
  frame.Command(kDbHideColumnCmd)->trigger();
  EXPECT_TRUE(frame.Sort().column.isEmpty());
  Settle();
  EXPECT_EQ(frame.List()->rowCount(), 5);
  EXPECT_EQ(frame.List()->columnCount(), 5);  // ID, Time, Images, Price, Scan

  // The visibility dialog: what it changed is stored and shown.
  commands_->show_dialog = [](std::vector<DbColumn>& columns, std::function<void(const DbColumn&)> save,
                              bool& changed) {
    for (DbColumn& c : columns) {
      const bool visible = c.name == QLatin1String("CID") || c.name == QLatin1String("Note");
      if (c.visible == visible) continue;
      c.visible = visible;
      save(c);
      changed = true;
    }
    return true;
  };
  frame.Command(kDbSelectColumnsCmd)->trigger();
  EXPECT_EQ(Captions(), QStringList({"ID", "Note"}));
  EXPECT_EQ(frame.List()->rowCount(), 5);
  EXPECT_EQ(Config("SELECT CVISIBLE FROM TBCFGPZ WHERE CID = ?", "Note"), "1");
  EXPECT_EQ(Config("SELECT CVISIBLE FROM TBCFGPZ WHERE CID = ?", "CTIME"), "0");
  // Two columns left: hiding is not offered.
  MenuOver(0);
  EXPECT_FALSE(frame.Command(kDbHideColumnCmd)->isEnabled());
  frame.Command(kDbHideColumnCmd)->trigger();
  EXPECT_EQ(frame.List()->columnCount(), 2);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(DbColumnCommandsTest, AHeaderDragStoresTheOrderOfTheShownColumns) {
  if (!Ready()) return;
  // Note hidden: its order stays whatever the drag does.
  Columns()[size_t(RecordOf("Note"))].visible = false;
  CDbFrame& frame = Open();
  const int32_t note_order = Columns()[size_t(RecordOf("Note"))].order;
  ASSERT_EQ(Captions(), QStringList({"ID", "Time", "Images", "Weight", "Price", "Scan"}));
  // Scan dragged to the front.
  frame.List()->horizontalHeader()->moveSection(5, 0);
  Settle();
  EXPECT_EQ(Captions(), QStringList({"Scan", "ID", "Time", "Images", "Weight", "Price"}));
  QHeaderView* header = frame.List()->horizontalHeader();
  for (int p = 0; p < header->count(); ++p) EXPECT_EQ(header->logicalIndex(p), p) << "rebuilt in the new order";
  EXPECT_EQ(frame.List()->rowCount(), 5);
  const std::pair<const char*, const char*> stored[] = {{"Scan", "0"}, {"CID", "1"},    {"CTIME", "2"},
                                                        {"CIMAGE", "3"}, {"Weight", "4"}, {"Price", "5"}};
  for (const auto& [name, order] : stored) EXPECT_EQ(Config("SELECT CORD FROM TBCFGPZ WHERE CID = ?", QString::fromLatin1(name)), order) << name;
  EXPECT_EQ(Columns()[size_t(RecordOf("Note"))].order, note_order);
  // Read back, the list comes up in the stored order.
  std::vector<DbColumn> back = ReadBack();
  EXPECT_EQ(Named(back, "Scan")->order, 0);
  EXPECT_EQ(Named(back, "Price")->order, 5);
}

TEST_F(DbColumnCommandsTest, AResizeStoresTheWidthShareUnlessTheListHasNoWidth) {
  if (!Ready()) return;
  CDbFrame& frame = Open();
  const int usable = frame.UsableListWidth();
  ASSERT_GT(usable, 0);
  const int list_column = Columns()[size_t(RecordOf("Weight"))].order;
  frame.List()->horizontalHeader()->resizeSection(list_column, usable / 4);
  const QString expected = QString::number(int64_t(usable / 4) * 1000000 / usable);
  EXPECT_EQ(Config("SELECT CWIDTH FROM TBCFGPZ WHERE CID = ?", "Weight"), expected);
  EXPECT_EQ(QString::number(Columns()[size_t(RecordOf("Weight"))].width), expected);
  // A list without usable width: the stored share stays.
  frame.List()->setFixedWidth(8);
  Settle();
  ASSERT_LE(frame.UsableListWidth(), 0);
  commands_->OnColumnResized(list_column, 40);
  EXPECT_EQ(Config("SELECT CWIDTH FROM TBCFGPZ WHERE CID = ?", "Weight"), expected);
  EXPECT_EQ(QString::number(Columns()[size_t(RecordOf("Weight"))].width), expected);
}

TEST_F(DbColumnCommandsTest, AddedColumnsReachTheTableAndAFailedAddChangesNothing) {
  if (!Ready()) return;
  CDbFrame& frame = Open();
  struct Case {
    int16_t kind;
    const char* name;
    int32_t decimals;
  };
  const Case cases[] = {{kDbKindSmallInt, "Count", 0}, {kDbKindFixed, "Cost", 3}, {kDbKindFile, "Sheet", 0},
                        {kDbKindDate, "Taken", 0},     {kDbKindBool, "Done", 0}};
  size_t expected_columns = Columns().size();
  for (const Case& c : cases) {
    commands_->column_dialog = [&c](const std::vector<DbColumn>&, int index, bool add, DbColumn& column) {
      EXPECT_TRUE(add);
      EXPECT_EQ(index, -1);
      EXPECT_TRUE(column.visible);
      EXPECT_EQ(column.order, -1);
      column.kind = c.kind;
      column.name = QString::fromLatin1(c.name);
      column.display_name = QStringLiteral("It's \"%1\"").arg(c.name);
      column.decimals = c.decimals;
      return true;
    };
    frame.Command(kDbAddColumnCmd)->trigger();
    ++expected_columns;
    EXPECT_EQ(Columns().size(), expected_columns) << c.name;
  }
  EXPECT_EQ(reconnects_, int(std::size(cases)));
  const std::vector<DbColumn> back = ReadBack();
  ASSERT_EQ(back.size(), expected_columns);
  for (const Case& c : cases) {
    const DbColumn* column = Named(back, c.name);
    ASSERT_NE(column, nullptr) << c.name;
    EXPECT_EQ(column->kind, c.kind) << c.name;
    EXPECT_EQ(column->decimals, c.decimals) << c.name;
    EXPECT_EQ(column->display_name, QStringLiteral("It's \"%1\"").arg(c.name));
  }
  // Appended at the end of the list.
  EXPECT_EQ(back.back().name.compare("Done", Qt::CaseInsensitive), 0);

  // Names the table has already: one whose configuration row takes the same key (the
  // servers and SQLite fold the case of column names), and one whose row another client
  // removed, so that only the table change fails (the MySQL family has committed the
  // row by then: it goes by hand).
  {
    DbStatement s(*connection_);
    s.Run("DELETE FROM TBCFGPZ WHERE CID = ?", {DbConfigKey(QStringLiteral("Note"), dialect_)});
  }
  for (const char* name : {"WEIGHT", "Note"}) {
    commands_->column_dialog = [name](const std::vector<DbColumn>&, int, bool, DbColumn& column) {
      column.kind = kDbKindInt32;
      column.name = QString::fromLatin1(name);
      return true;
    };
    errors_.clear();
    const int64_t rows = ConfigRows();
    frame.Command(kDbAddColumnCmd)->trigger();
    EXPECT_EQ(errors_.size(), 1) << name;
    EXPECT_EQ(Columns().size(), expected_columns) << name;
    EXPECT_EQ(reconnects_, int(std::size(cases))) << name;
    EXPECT_EQ(ConfigRows(), rows) << name;
  }
  errors_.clear();
  EXPECT_EQ(ReadBack().size(), expected_columns);
}

TEST_F(DbColumnCommandsTest, ModifyChangesNamesAtOnceAndTheTableWithAReconnect) {
  if (!Ready()) return;
  CDbFrame& frame = Open();
  auto modify = [&](const char* name, std::function<void(DbColumn&)> change) {
    const int record = RecordOf(name);
    MenuOver(Columns()[size_t(record)].order);
    commands_->column_dialog = [&](const std::vector<DbColumn>&, int index, bool add, DbColumn& column) {
      EXPECT_FALSE(add);
      EXPECT_EQ(index, record);
      change(column);
      return true;
    };
    frame.Command(kDbModifyColumnCmd)->trigger();
  };
  // Display names, of a user and of a fixed column: stored, shown, no reconnect.
  modify("Note", [](DbColumn& c) {
    c.display_name = QStringLiteral("Remark 'x'");
    c.value_list = QStringLiteral("a$$b;c");
    c.exclusive = true;
    c.default_value = QStringLiteral("c");
  });
  modify("CTIME", [](DbColumn& c) { c.display_name = QStringLiteral("Taken at"); });
  EXPECT_TRUE(Captions().contains("Remark 'x'"));
  EXPECT_TRUE(Captions().contains("Taken at"));
  EXPECT_EQ(reconnects_, 0);
  std::vector<DbColumn> back = ReadBack();
  const DbColumn* note = Named(back, "Note");
  EXPECT_EQ(note->display_name, "Remark 'x'");
  EXPECT_EQ(note->value_list, "a$$b;c");
  EXPECT_TRUE(note->exclusive);
  EXPECT_EQ(note->default_value, "c");
  EXPECT_EQ(Named(back, "CTIME")->display_name, "Taken at");

  // The index, off and on again, as the catalogue tells.
  modify("Weight", [](DbColumn& c) { c.indexed = false; });
  EXPECT_FALSE(Named(ReadBack(), "Weight")->indexed);
  modify("Note", [](DbColumn& c) { c.indexed = true; });
  EXPECT_TRUE(Named(ReadBack(), "Note")->indexed);
  EXPECT_EQ(reconnects_, 0);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();

  // The decimals: the table changes and the database is read again; SQLite refuses.
  modify("Price", [](DbColumn& c) { c.decimals = 4; });
  if (dialect_ == kDbSqlite) {
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_EQ(reconnects_, 0);
    EXPECT_EQ(Named(ReadBack(), "Price")->decimals, 2);
  } else {
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
    EXPECT_EQ(reconnects_, 1);
    EXPECT_EQ(Named(ReadBack(), "Price")->decimals, 4);
  }
}

TEST_F(DbColumnCommandsTest, DeleteTakesTheColumnItsIndexAndItsRowOnYesOnly) {
  if (!Ready()) return;
  CDbFrame& frame = Open();
  MenuOver(Columns()[size_t(RecordOf("Weight"))].order);
  boxes_.answerYes = false;
  frame.Command(kDbDeleteColumnCmd)->trigger();
  ASSERT_EQ(boxes_.texts.size(), 1);
  EXPECT_EQ(boxes_.icons[0], MessageIcon::Question);
  EXPECT_NE(Named(ReadBack(), "Weight"), nullptr);
  EXPECT_EQ(reconnects_, 0);

  boxes_.answerYes = true;
  frame.Command(kDbDeleteColumnCmd)->trigger();
  EXPECT_EQ(reconnects_, 1);
  const std::vector<DbColumn> back = ReadBack();
  EXPECT_EQ(back.size(), Columns().size() - 1);
  EXPECT_EQ(Named(back, "Weight"), nullptr);
  EXPECT_EQ(Config("SELECT CNAME FROM TBCFGPZ WHERE CID = ?", "Weight"), "<none>");
  // The records stay, without the column.
  DbStatement s(*connection_);
  s.Run("SELECT COUNT(*) FROM TBMAINZY");
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(s.GetText(1), "5");
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

// The order after a drag, without a database: any number of columns, hidden records
// untouched, and no change reported when the header is in its own order.
TEST(DbHeaderOrder, VisibleRecordsTakeTheirDraggedPositionsForAnyNumberOfColumns) {
  std::vector<DbColumn> columns(600);
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i].name = QStringLiteral("C%1").arg(i);
    columns[i].order = int32_t(i);
    columns[i].visible = i % 3 != 1;
  }
  const std::vector<int> shown = RenumberVisibleDbColumns(columns);
  std::vector<DbColumn> hidden_before;
  for (const DbColumn& c : columns)
    if (!c.visible) hidden_before.push_back(c);
  std::vector<int> order(shown.size());
  for (size_t p = 0; p < order.size(); ++p) order[p] = int(p);
  EXPECT_FALSE(ApplyDbHeaderOrder(columns, order));
  // The last shown column dragged to the front, the others one place on.
  order.insert(order.begin(), order.back());
  order.pop_back();
  ASSERT_TRUE(ApplyDbHeaderOrder(columns, order));
  EXPECT_EQ(columns[size_t(shown.back())].order, 0);
  for (size_t p = 0; p + 1 < shown.size(); ++p) EXPECT_EQ(columns[size_t(shown[p])].order, int32_t(p + 1));
  std::vector<DbColumn> hidden_after;
  for (const DbColumn& c : columns)
    if (!c.visible) hidden_after.push_back(c);
  ASSERT_EQ(hidden_after.size(), hidden_before.size());
  for (size_t i = 0; i < hidden_after.size(); ++i) EXPECT_EQ(hidden_after[i].order, hidden_before[i].order);
}

}  // namespace
