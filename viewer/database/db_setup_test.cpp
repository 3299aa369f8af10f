// The connection and setup commands and the column read-back, on SQLite and on each
// server that a fixture started: "&New..." through the wizard's result, Prepare,
// message 1170, "&Connect...", "&Disconnect" and "&Drop".
#include <QFile>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "db_commands.h"
#include "db_test_backend.h"
#include "profile_store.h"

namespace {

// Fields not set here keep their defaults. The empty display name matters: the column is then
// shown under its own name after the read-back.
DbColumn UserColumn(int16_t kind, const char* name) {
  DbColumn c;
  c.kind = kind;
  c.name = QString::fromLatin1(name);
  return c;
}

// Drives DbCommands with its windows and questions replaced by functions that count calls and
// return prepared answers. The commands open their own connection; connection_ from the base class
// is a separate one for preparing and inspecting tables.
class DbSetupTest : public DbBackendTest {
 protected:
  void SetUp() override {
    DbBackendTest::SetUp();
    // Without a usable server commands_ stays null, so TearDown has to work for a half-made
    // fixture as well.
    if (!Ready()) return;
    DropDbSchema(*connection_, dialect_);  // a schema left by an earlier run
    DbCommandServices services;
    services.place = Place();
    // Errors arrive as message texts but warnings as text ids, which is why tests compare
    // warnings_ with names such as ids_dbver.
    services.notices.error = [this](const QString& m) { errors_ << m; };
    services.notices.warning = [this](const QString& id) { warnings_ << id; };
    services.create_list_frame = [this] {
      auto* frame = new QWidget;
      // Closing a frame destroys it, as with a real window. The QPointer in frames_ then turns
      // null instead of dangling.
      frame->setAttribute(Qt::WA_DeleteOnClose);
      frames_.push_back(frame);
      return frame;
    };
    services.activate_list_frame = [this](QWidget*) { ++activations_; };
    // An unset answer is returned as an empty optional. A test that expects no dialog checks
    // dialogs_ instead.
    services.connect_dialog = [this] {
      ++dialogs_;
      return dialog_answer_;
    };
    services.setup_wizard = [this] { return wizard_answer_; };
    services.confirm_drop = [this] { return drop_answer_; };
    commands_ = std::make_unique<DbCommands>(std::move(services));
  }
  void TearDown() override {
    // The commands go first because their callbacks use this fixture and its frames. Frames still
    // open are deleted next, where a null pointer is harmless, and the schema is dropped last,
    // when the commands are gone.
    commands_.reset();
    for (const QPointer<QWidget>& frame : frames_) delete frame.data();
    if (connection_) DropDbSchema(*connection_, dialect_);
  }

  DbSettingsPlace Place() { return {&profile_, &passwords_, backend_.values.sqlite_folder}; }

  // The run's connection settings as the dialogs keep them.
  DbConnectSettings Settings() {
    // A single driver with index 0 selected. Tests change fields of the returned copy without
    // touching the backend's values.
    DbConnectSettings s;
    s.drivers = {backend_.values.driver};
    s.selected = 0;
    s.server = backend_.values.server;
    s.user = backend_.values.user;
    s.password = backend_.values.password;
    s.database = backend_.values.database;
    return s;
  }

  // The fixed columns and these user columns, through "&New...".
  bool New(std::vector<DbColumn> user) {
    // The fixed columns come first, so the user columns start at index 3 in everything read back.
    DbSetupChoice choice{Settings(), {}};
    AddFixedDbColumns(choice.columns, QStringLiteral("No."), QStringLiteral("Taken at"), QStringLiteral("Pictures"));
    choice.columns.insert(choice.columns.end(), user.begin(), user.end());
    wizard_answer_ = choice;
    commands_->OnDbNew();
    // Tells whether a database is current, not whether this call created one: after a refused
    // creation on top of an open database it is still true.
    return commands_->IsConnected();
  }

  // Counts the frames still alive. frames_ keeps an entry for each closed one too, so its size is
  // the number ever created.
  int OpenFrames() const {
    // Closed frames go at the next pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int open = 0;
    for (const QPointer<QWidget>& frame : frames_) open += frame ? 1 : 0;
    return open;
  }

  // Runs a statement on the test's own connection; fails the test with the driver's text.
  void Exec(const SqlText& sql, std::vector<DbValue> values = {}) {
    try {
      // The statement lives only within this block, so it is finished before the test goes on to
      // use the tables from another connection.
      DbStatement s(*connection_);
      s.Run(sql, std::move(values));
    } catch (const DbError& e) {
      // Records the failure without ending the test, so later expectations still run after a
      // failed statement.
      ADD_FAILURE() << e.ErrorText().toStdString();
    }
  }

  // Ignores case because PostgreSQL reports unquoted names in lower case and Oracle in upper case.
  // The result is null for an unknown name and points into the current column list, so ask again
  // after each Prepare.
  const DbColumn* Column(const char* name) {
    for (const DbColumn& c : commands_->Current()->Columns())
      if (c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
  }

  MemoryProfileStore profile_;
  // No keyring here; the user, asked, chooses the file.
  DbPasswordStore passwords_{nullptr, std::make_unique<FileSecretStore>(data_.path() + QStringLiteral("/secret")),
                             [](const QString&) { return PasswordKeeping::kFile; }};
  std::unique_ptr<DbCommands> commands_;
  QStringList errors_, warnings_;
  std::vector<QPointer<QWidget>> frames_;
  int activations_ = 0, dialogs_ = 0;
  std::optional<DbConnectSettings> dialog_answer_;
  std::optional<DbSetupChoice> wizard_answer_;
  bool drop_answer_ = false;
};

// Each user column carries one or more settings that must survive the trip through the tables:
// index, visibility, width, display name, decimals, value list, exclusiveness and default. None of
// them is read from the wizard's own copy.
TEST_F(DbSetupTest, NewCreatesTheSchemaAndPrepareReadsEveryColumnBack) {
  DbColumn weight = UserColumn(kDbKindInt32, "Weight");
  weight.indexed = true;
  weight.visible = false;
  weight.width = 300000;
  weight.display_name = QStringLiteral("Gewicht");
  DbColumn scan = UserColumn(kDbKindFile, "Scan");
  scan.indexed = true;  // a file column is never indexed
  DbColumn price = UserColumn(kDbKindFixed, "Price");
  price.decimals = 2;
  DbColumn taken = UserColumn(kDbKindDate, "Taken");
  DbColumn note = UserColumn(kDbKindText, "Note");
  // The first value contains the separator, so the stored text must escape it or three values
  // would come back.
  note.value_list = JoinValueList({QStringLiteral("a;b"), QStringLiteral("c")});
  note.exclusive = true;
  note.default_value = QStringLiteral("c");
  DbColumn big = UserColumn(kDbKindInt64, "Count");
  big.indexed = true;
  ASSERT_TRUE(New({weight, scan, price, taken, note, big})) << errors_.join(u'\n').toStdString();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(OpenFrames(), 1) << "the list frame opens on success";
  EXPECT_EQ(profile_.GetProfileString("Db", "Source", ""), backend_.values.driver.toStdString());

  const std::vector<DbColumn>& columns = commands_->Current()->Columns();
  ASSERT_EQ(columns.size(), 9u);
  struct Expect {
    const char* name;
    int16_t kind;
    const char* display;
    bool indexed, visible;
    int32_t width, order;
  };
  // Columns without a stored width get an equal part by integer division, here 111111. The divisor
  // is all nine columns: Weight's own 300000 is not taken off first, so the widths add up to more
  // than 1000000.
  const int32_t share = 1000000 / 9;
  // CID and CTIME come back indexed without being asked for, CIMAGE and the file column never. The
  // last number is the column's position in the table.
  const Expect expected[] = {{"CID", kDbKindInt32, "No.", true, true, share, 0},
                             {"CTIME", kDbKindDateTime, "Taken at", true, true, share, 1},
                             {"CIMAGE", kDbKindText, "Pictures", false, true, share, 2},
                             {"Weight", kDbKindInt32, "Gewicht", true, false, 300000, 3},
                             {"Scan", kDbKindFile, "Scan", false, true, share, 4},
                             {"Price", kDbKindFixed, "Price", false, true, share, 5},
                             {"Taken", kDbKindDate, "Taken", false, true, share, 6},
                             {"Note", kDbKindText, "Note", false, true, share, 7},
                             {"Count", kDbKindInt64, "Count", true, true, share, 8}};
  for (size_t i = 0; i < columns.size(); ++i) {
    const DbColumn& c = columns[i];
    const Expect& e = expected[i];
    // Only the letters' case may differ, as the server may have folded the name.
    EXPECT_EQ(c.name.compare(QLatin1String(e.name), Qt::CaseInsensitive), 0) << c.name.toStdString();
    EXPECT_EQ(c.kind, e.kind) << e.name;
    EXPECT_EQ(c.display_name, QString::fromUtf8(e.display)) << e.name;
    EXPECT_EQ(c.indexed, e.indexed) << e.name;
    EXPECT_EQ(c.visible, e.visible) << e.name;
    EXPECT_EQ(c.width, e.width) << e.name;
    EXPECT_EQ(c.order, e.order) << e.name;
  }
  EXPECT_EQ(columns[5].decimals, 2);
  EXPECT_EQ(SplitValueList(columns[7].value_list), QStringList({"a;b", "c"}));
  EXPECT_TRUE(columns[7].exclusive);
  EXPECT_EQ(columns[7].default_value, QStringLiteral("c"));
  EXPECT_FALSE(columns[3].exclusive);
}

// First checks the kinds and equal widths of a new schema, then adds columns and configuration
// rows by hand, as another client could, and prepares again to see which stored values are taken
// and which are replaced.
TEST_F(DbSetupTest, KindsComeFromTheConfigurationWhereTheTypeCannotTellAndWidthsShareEqually) {
  DbColumn price = UserColumn(kDbKindFixed, "Price");
  price.decimals = 2;
  ASSERT_TRUE(New({UserColumn(kDbKindFloat, "Ratio"), price})) << errors_.join(u'\n').toStdString();
  // Five columns without stored widths: a fifth each. DOUBLE PRECISION is reported
  // as DOUBLE, which only the configuration row's kind names.
  for (const DbColumn& c : commands_->Current()->Columns()) EXPECT_EQ(c.width, 200000) << c.name.toStdString();
  EXPECT_EQ(Column("Ratio")->kind, kDbKindFloat);
  // The scale is not in the configuration row, so the 2 decimals must come from the column's
  // reported type.
  EXPECT_EQ(Column("Price")->kind, kDbKindFixed);
  EXPECT_EQ(Column("Price")->decimals, 2);

  // A wide-text column added by another client: its kind from CTYPE with a row, 0 without.
  // TEXT is reported as a character type other than VARCHAR on each driver.
  Exec("ALTER TABLE TBMAINZY ADD Memo TEXT");
  Exec("ALTER TABLE TBMAINZY ADD Plain TEXT");
  DbColumn memo = UserColumn(kDbKindText, "Memo");
  memo.display_name = QStringLiteral("Memo text");
  // Its position is outside the list: the result position stays.
  DbBoundStatement insert = BuildColumnConfigInsert(memo, 99, dialect_);
  // The values are moved out, after which insert may only be assigned anew, as happens for the
  // next row.
  Exec(insert.sql, std::move(insert.values));
  // A row another client broke: an unknown kind, a negative width and a negative
  // position are not trusted.
  DbColumn broken = UserColumn(1234, "Plain");
  // Together with the kind 1234 above and the position -3 below, this gives one row with three
  // unusable values. Each must be replaced on its own while the column itself stays in the list.
  broken.width = -5;
  insert = BuildColumnConfigInsert(broken, -3, dialect_);
  Exec(insert.sql, std::move(insert.values));
  Exec("ALTER TABLE TBMAINZY ADD Extra TEXT");
  // The column list was read when the schema was made; only another Prepare sees the three added
  // columns and the two new rows.
  ASSERT_TRUE(commands_->Current()->Prepare());
  EXPECT_EQ(Column("Memo")->kind, kDbKindText);
  EXPECT_EQ(Column("Memo")->display_name, QStringLiteral("Memo text"));
  // An unknown stored kind leaves 0, the same as for a column without a configuration row, instead
  // of passing 1234 on.
  EXPECT_EQ(Column("Plain")->kind, 0);
  // Eight columns now share the width, the five from before and the three added, so -5 is replaced
  // by 125000.
  EXPECT_EQ(Column("Plain")->width, 1000000 / 8);
  // The result position counts from 0: after the five original columns Memo is 5, not its stored
  // 99, and Plain is 6, not its stored -3.
  EXPECT_EQ(Column("Memo")->order, 5);
  EXPECT_EQ(Column("Plain")->order, 6);
  EXPECT_EQ(Column("Extra")->kind, 0) << "no configuration row";
  // Without a row there is no display name to read, so the column's own name is shown.
  EXPECT_EQ(Column("Extra")->display_name, Column("Extra")->name);
}

// The configuration table holds a version row under the key @VER, with a number in CORD and a GUID
// in CVLIST. Prepare must refuse the schema and give one warning if either does not match.
TEST_F(DbSetupTest, ABrokenVersionRowIsRefused) {
  ASSERT_TRUE(New({UserColumn(kDbKindInt32, "Weight")}));
  struct Case {
    int64_t order;
    QString guid;
  };
  const QString upper = QString::fromUtf16(kDbVersionGuid).toUpper();
  // The first and third cases keep the GUID and break only the number. The second changes the case
  // of the GUID's letters, which shows that it is compared exactly.
  const Case cases[] = {{0, QString::fromUtf16(kDbVersionGuid)}, {-1, upper}, {5, QString::fromUtf16(kDbVersionGuid)}};
  for (const Case& c : cases) {
    Exec("UPDATE TBCFGPZ SET CORD = ?, CVLIST = ? WHERE CID = ?", {c.order, c.guid, QStringLiteral("@VER")});
    warnings_.clear();
    // A separate database object leaves the fixture's current one alone. It shares the notices, so
    // its warning still lands in warnings_.
    CDb db(commands_->Notices());
    // Connecting must succeed, because the version is looked at by Prepare and not by Connect.
    ASSERT_TRUE(db.Connect(backend_.values));
    EXPECT_FALSE(db.Prepare()) << c.order << " " << c.guid.toStdString();
    EXPECT_EQ(warnings_, QStringList({"ids_dbver"}));
  }
}

// Follows one database through disconnect, automatic connection, two connect commands and a
// reconnection, counting frames at each step.
TEST_F(DbSetupTest, AutoConnectMessageConnectsWithoutAFrame) {
  ASSERT_TRUE(New({UserColumn(kDbKindInt32, "Weight")}));
  commands_->OnDbDisconnect();
  EXPECT_EQ(OpenFrames(), 0) << "disconnecting closes the list frame";
  EXPECT_EQ(commands_->Current(), nullptr);
  commands_->OnDbAutoConnect();
  ASSERT_TRUE(commands_->IsConnected()) << errors_.join(u'\n').toStdString();
  // The automatic connection prepares the columns but opens no window, unlike the connect command
  // below.
  EXPECT_EQ(OpenFrames(), 0);
  ASSERT_EQ(commands_->Current()->Columns().size(), 4u) << "prepared";
  // Four columns without stored widths: a quarter each.
  for (const DbColumn& c : commands_->Current()->Columns()) EXPECT_EQ(c.width, 250000) << c.name.toStdString();
  // The free functions must report the same database that the commands object holds.
  EXPECT_TRUE(IsDatabaseConnected());
  EXPECT_EQ(CurrentDatabase(), commands_->Current());

  // "&Connect..." while connected asks nothing and opens the frame; again, it only
  // brings the frame forward.
  commands_->OnDbConnect();
  commands_->OnDbConnect();
  EXPECT_EQ(dialogs_, 0);
  EXPECT_EQ(OpenFrames(), 1);
  // The first of the two calls opened a frame, so only the second one counts as an activation.
  EXPECT_EQ(activations_, 1);
  commands_->ReconnectDatabase();
  EXPECT_TRUE(commands_->IsConnected());
  EXPECT_EQ(OpenFrames(), 1) << "the reconnection closes the old frame and opens a new one";
  // One frame each from New, the connect command and the reconnection; the automatic connection
  // added none.
  EXPECT_EQ(frames_.size(), 3u);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
}

TEST_F(DbSetupTest, MissingSettingsMeanNoAttemptAndNoMessage) {
  ASSERT_TRUE(New({UserColumn(kDbKindInt32, "Weight")}));
  commands_->OnDbDisconnect();
  for (const char* key : {"Source", "Db"}) {
    // The whole profile is put back after each round, so in every round just one setting is
    // missing.
    MemoryProfileStore saved = profile_;
    profile_.WriteProfileString("Db", key, "");
    commands_->OnDbAutoConnect();
    // A blank setting counts as "not set up" and is passed over in silence, while a wrong one is
    // reported.
    EXPECT_EQ(commands_->Current(), nullptr) << key;
    profile_ = saved;
  }
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_TRUE(warnings_.isEmpty());
}

// A profile edited behind the program's back: its values are refused with a message
// before any reaches a driver or becomes a file name.
TEST_F(DbSetupTest, TamperedSettingsAreRefusedBeforeAnyConnection) {
  // A working schema and profile come first, so the changed value is the only reason left for a
  // refusal.
  ASSERT_TRUE(New({UserColumn(kDbKindInt32, "Weight")}));
  commands_->OnDbDisconnect();
  errors_.clear();
  // The message is matched by a fragment that tells the two checks apart: the database name is
  // validated as a name, and the source must be one of the installed drivers.
  const struct {
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"Db", "../../escaped", "database name"},
      {"Db", "DIMAGE;Driver=x", "database name"},
      {"Source", "No Such Driver", "not installed"},
      {"Source", "SQLite3;Database=/tmp/kx_tampered", "not installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    MemoryProfileStore saved = profile_;
    profile_.WriteProfileString("Db", c.key, c.value);
    commands_->OnDbAutoConnect();
    EXPECT_EQ(commands_->Current(), nullptr);
    // Fatal on purpose: the next line reads the first entry, which would not exist if no error had
    // been shown.
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(QLatin1String(c.message))) << errors_[0].toStdString();
    errors_.clear();
    profile_ = saved;
  }
  // This is the file that the last case's Source names. Its absence shows that the text after the
  // semicolon was never used as a connection attribute.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/kx_tampered")));
  commands_->OnDbAutoConnect();
  EXPECT_TRUE(commands_->IsConnected()) << "the saved values as they were connect";
}

TEST_F(DbSetupTest, TheEmbeddedDatabaseGetsItsTablesOnItsFirstConnectionOnly) {
  if (dialect_ != kDbSqlite) GTEST_SKIP() << "only the embedded database is made on first use";
  DbConnectSettings fresh = Settings();
  // No file has this name yet, so connecting has to create both the database and its tables.
  fresh.database = QStringLiteral("Fresh");
  dialog_answer_ = fresh;
  commands_->OnDbConnect();
  ASSERT_TRUE(commands_->IsConnected());
  EXPECT_TRUE(errors_.isEmpty() && warnings_.isEmpty()) << (errors_ + warnings_).join(u'\n').toStdString();
  EXPECT_EQ(OpenFrames(), 1);
  QStringList names;
  for (const DbColumn& c : commands_->Current()->Columns()) names << c.name;
  // The tables made on first use have the three fixed columns and two standard ones, without the
  // wizard being asked.
  EXPECT_EQ(names, QStringList({"CID", "CTIME", "CIMAGE", "Title", "Comment"}));
  for (const DbColumn& c : commands_->Current()->Columns()) EXPECT_GT(c.width, 0) << c.name.toStdString();

  // A file holding another program's tables is no new database: it is refused as it is.
  commands_->OnDbDisconnect();
  DbConnectSettings foreign = Settings();
  foreign.database = QStringLiteral("Foreign");
  {
    // The block ends this connection before the commands open the same file, so the table is in
    // place and nothing else holds the file.
    DbConnection other;
    DbConnectValues values = foreign.Values(Place());
    other.Open(ComposeDbConnectionString(values));
    other.Execute("CREATE TABLE notes (a INTEGER)");
  }
  dialog_answer_ = foreign;
  commands_->OnDbConnect();
  // The file exists and has a table, so it does not count as new. It lacks the version row and is
  // refused with the version warning.
  EXPECT_EQ(commands_->Current(), nullptr);
  EXPECT_TRUE(warnings_.contains(QStringLiteral("ids_dbver"))) << warnings_.join(u' ').toStdString();
  DbConnection check;
  check.Open(ComposeDbConnectionString(foreign.Values(Place())));
  DbStatement tables(check);
  // sqlite_master lists the file's tables. A count of 1 means that only notes is there, so the
  // refusal came before any table was created.
  tables.Run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
  ASSERT_TRUE(tables.Fetch());
  EXPECT_EQ(tables.GetText(1).value_or(QString()).trimmed(), QStringLiteral("1")) << "nothing added to it";
}

TEST_F(DbSetupTest, AFailedConnectionLeavesNothingCurrentAndNeverShowsThePassword) {
  DbConnectSettings wrong = Settings();
  const QString password = QStringLiteral("Wr0ng-Pa55");
  wrong.password = password;
  // SQLite takes any password: there a file that holds no database fails instead.
  if (dialect_ == kDbSqlite) {
    // The file gets no SQLite header, only 4096 equal bytes. It is closed when this block ends, so
    // its content is written out before the connection is tried.
    wrong.database = QStringLiteral("Garbled");
    QFile garbled(SqliteDatabasePath(backend_.values.sqlite_folder, wrong.database));
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write(QByteArray(4096, 'x'));
  }
  dialog_answer_ = wrong;
  commands_->OnDbConnect();
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(commands_->Current(), nullptr);
  EXPECT_EQ(OpenFrames(), 0);
  // Either list will do, because the failure may be reported as an error text or as a warning id
  // depending on the backend.
  EXPECT_FALSE(errors_.isEmpty() && warnings_.isEmpty()) << "the failure is shown";
  // Driver messages are shown to the user, so both lists are searched for the password that was
  // part of the attempt.
  for (const QString& m : errors_ + warnings_) EXPECT_FALSE(m.contains(password)) << m.toStdString();

  // Stored by the dialog, the profile holds the store's marker only.
  ASSERT_TRUE(wrong.Save(Place()));
  // The failed attempt must not keep the settings from being saved, and the saved form holds a
  // marker in place of the password.
  EXPECT_EQ(profile_.GetProfileString("Db", "Password", ""), "file:1");
  EXPECT_EQ(LoadDbConnectValues(Place()).password, password);
}

TEST_F(DbSetupTest, DropAnsweredYesDropsWhatIsThereAndShowsEachFailure) {
  ASSERT_TRUE(New({UserColumn(kDbKindInt32, "Weight")}));
  drop_answer_ = false;
  commands_->OnDbDrop();
  EXPECT_TRUE(commands_->IsConnected()) << "No changes nothing";
  EXPECT_TRUE(Answers("SELECT COUNT(*) FROM TBMAINZY"));

  // Removing one table beforehand makes exactly one of the drop statements fail. The remaining
  // tables must still go and that single failure must be shown.
  Exec("DROP TABLE TBIMGTX");
  drop_answer_ = true;
  commands_->OnDbDrop();
  // A partly failed drop still ends the connection and closes the frame, since the tables it
  // showed are gone.
  EXPECT_EQ(commands_->Current(), nullptr);
  EXPECT_EQ(OpenFrames(), 0);
  EXPECT_EQ(errors_.size(), 1) << errors_.join(u'\n').toStdString();
  EXPECT_FALSE(Answers("SELECT COUNT(*) FROM TBMAINZY"));
  EXPECT_FALSE(Answers("SELECT COUNT(*) FROM TBCFGPZ"));
}

TEST_F(DbSetupTest, NewOnExistingTablesShowsTheErrorAndKeepsTheCurrentDatabase) {
  ASSERT_TRUE(New({UserColumn(kDbKindInt32, "Weight")}));
  CDb* first = commands_->Current();
  // The result is ignored because it is true either way: the first database stays current when the
  // creation fails.
  New({UserColumn(kDbKindInt32, "Height")});
  // The same pointer, not just some connected database: the first one must not be closed until the
  // new one has succeeded.
  EXPECT_EQ(commands_->Current(), first);
  EXPECT_EQ(errors_.size(), 1);
  EXPECT_EQ(OpenFrames(), 1);
  EXPECT_TRUE(Answers("SELECT * FROM TBMAINZY")) << "the existing tables are untouched";
  // Weight can still be found, so the column list was not replaced by the refused one with Height.
  EXPECT_NE(Column("Weight"), nullptr);
}

TEST_F(DbSetupTest, NewOnADriverWithoutARecordTableFormIsRefusedBeforeAnyStatement) {
  // Fills the wizard's answer by hand because New() would put in the backend's own driver.
  DbSetupChoice choice{Settings(), {}};
  // The dialect follows from the driver's name. That driver need not be installed, as the refusal
  // comes before a connection is needed.
  choice.settings.drivers = {QStringLiteral("IBM DB2 ODBC DRIVER")};
  AddFixedDbColumns(choice.columns, {}, {}, {});
  choice.columns.push_back(UserColumn(kDbKindInt32, "Weight"));
  wizard_answer_ = choice;
  commands_->OnDbNew();
  EXPECT_EQ(commands_->Current(), nullptr);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("cannot be created"))) << errors_[0].toStdString();
  EXPECT_EQ(OpenFrames(), 0);
}

}  // namespace
