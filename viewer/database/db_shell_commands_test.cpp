// The database commands in the started program: message 1170 posted by start-up
// connects without a frame, "&Connect..." makes the list frame through the frame
// factory and the status bar takes the database layout, "&Disconnect" ends it.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include "command_routing.h"
#include "db_commands.h"
#include "db_column_commands_ui.h"
#include "db_commands_shell.h"
#include "db_images.h"
#include "db_insert_dialog_test_util.h"
#include "db_option_dialog.h"
#include "db_view_commands.h"
#include "db_frame.h"
#include "toolbar_ex.h"
#include "main_frame.h"
#include "startup_fixture.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "view/view_services.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "tab_group_area.h"
#include "image_frames.h"
#include "child_command_states.h"
#include <QBuffer>
#include <QDateTimeEdit>
#include "test_message_sink.h"
#include <QImage>

namespace kestrix {
namespace {

class DbShellTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    WriteBranding("");
    // For CDbFrame the factory hands out a plain widget, so a test can check that a frame was
    // asked for without building a browser. Any other class gets null but is still logged.
    env_.child_frames = [this](const QString& frame_class, int resource) -> QWidget* {
      requests_.push_back({frame_class, resource});
      return frame_class == QLatin1String("CDbFrame") ? new QWidget : nullptr;
    };
  }
  void TearDown() override {
    // The program state is shut down before the base fixture tears down its own part.
    RunShutdown(&state_);
    StartupTest::TearDown();
  }

  // A SQLite image database where the program keeps its database files.
  void CreateDatabase() {
    // The path is built from the branding in state_, so the tests call this after RunStartup. The
    // database name and folder must agree with the profile values the tests write, or the program
    // would look elsewhere.
    const QString folder = env_.data_home + u'/' + state_.branding.company + u'/' + state_.branding.product;
    ASSERT_TRUE(QDir().mkpath(folder));
    DbConnectValues values{QStringLiteral("SQLite3"), QStringLiteral("localhost"), {}, {}, QStringLiteral("DIMAGE"),
                           true, folder};
    DbConnection connection;
    connection.Open(ComposeDbConnectionString(values));
    std::vector<DbColumn> columns;
    // Three fixed columns plus Weight make four, the number the column counts in the tests below
    // rely on.
    AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Image"));
    DbColumn weight;
    weight.kind = kDbKindInt32;
    weight.name = QStringLiteral("Weight");
    columns.push_back(weight);
    CreateDbSchema(connection, kDbSqlite, columns);
  }

  // Searches two levels, the menu bar's menus and then their items, since the submenu sits inside
  // another menu. The text is compared with its ampersand; null means it was not found.
  QMenu* DatabaseMenu() {
    for (QAction* top : state_.main_frame->menuBar()->actions())
      if (top->menu())
        for (QAction* item : top->menu()->actions())
          if (item->menu() && item->text() == QLatin1String("&Database")) return item->menu();
    return nullptr;
  }

  // Started with the stored values of a prepared SQLite database, its commands
  // installed.
  void StartWithStoredDatabase(DbCommands*& commands) {
    for (const auto& [key, value] : {std::pair{"Source", "SQLite3"}, {"Host", "localhost"}, {"Db", "DIMAGE"}})
      profile_.WriteProfileString("Db", key, value);
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
    ASSERT_NO_THROW(CreateDatabase());
    commands = InstallDatabaseCommands(state_);
    ASSERT_NE(commands, nullptr);
  }

  // The frame class and resource of each factory call, in call order; tests compare its size
  // before and after a command.
  std::vector<std::pair<QString, int>> requests_;
};

TEST_F(DbShellTest, StartupConnectsAndConnectOpensTheFrameWithTheDatabasePanes) {
  for (const auto& [key, value] : {std::pair{"Source", "SQLite3"}, {"Host", "localhost"}, {"Db", "DIMAGE"}})
    profile_.WriteProfileString("Db", key, value);
  // The switch must be in the profile before RunStartup, which decides there whether to post the
  // connect message.
  profile_.WriteProfileInt("Db", "AutoConnect", 1);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  // The database and the command handlers can still be put in place after start-up, because the
  // posted message waits until WaitFor lets events run.
  ASSERT_NO_THROW(CreateDatabase());
  DbCommands* commands = InstallDatabaseCommands(state_);
  ASSERT_NE(commands, nullptr);
  CMainFrame* frame = state_.main_frame.get();

  // Start-up posted 1170; it is handled once the event loop runs.
  ASSERT_TRUE(WaitFor([] { return IsDatabaseConnected(); }));
  EXPECT_EQ(CurrentDatabase()->Columns().size(), 4u);
  EXPECT_TRUE(requests_.empty()) << "the automatic connection opens no frame";

  QMenu* menu = DatabaseMenu();
  ASSERT_NE(menu, nullptr) << "the View menu holds the Database submenu";
  QStringList ids;
  // The nested submenu is listed as "setup", the other entries by their object name, so one
  // comparison covers both content and order.
  for (QAction* a : menu->actions()) ids << (a->menu() ? QStringLiteral("setup") : a->objectName());
  EXPECT_EQ(ids, QStringList({"31627", "31637", "31653", "setup", "31648"}));
  EXPECT_EQ(frame->Action(kDbInsertCmd)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

  // Enabled states are brought up to date by this call, so it is made by hand before they are
  // checked, here and again after the disconnect.
  frame->Routing().Update();
  ASSERT_TRUE(frame->Action(kDbConnectCmd)->isEnabled());
  EXPECT_TRUE(frame->Action(kDbDropCmd)->isEnabled());
  frame->Action(kDbConnectCmd)->trigger();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0], std::make_pair(QStringLiteral("CDbFrame"), kDbFrameResource));
  // The status bar changes its layout through the event loop, so the test waits for the mode
  // before it reads the panes.
  EXPECT_TRUE(WaitFor([frame] { return frame->StatusMode() == kStatusDatabase; }));
  ASSERT_EQ(frame->StatusBar()->PaneCount(), 2);
  EXPECT_EQ(frame->StatusBar()->PaneId(0), 566);
  EXPECT_EQ(frame->StatusBar()->PaneId(1), 563);

  frame->Action(kDbDisconnectCmd)->trigger();
  EXPECT_EQ(CurrentDatabase(), nullptr);
  frame->Routing().Update();
  EXPECT_FALSE(frame->Action(kDbDisconnectCmd)->isEnabled());
  EXPECT_FALSE(frame->Action(kDbDropCmd)->isEnabled());
}

TEST_F(DbShellTest, ConnectOpensTheBrowserWhoseCountsFillTheDatabasePanes) {
  // The program's own factory makes no browser: the database part adds its class.
  env_.child_frames = [this](const QString& frame_class, int resource) -> QWidget* {
    // The request is still logged, but the null result means the browser found below cannot have
    // come from this factory.
    requests_.push_back({frame_class, resource});
    return nullptr;
  };
  DbCommands* commands = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithStoredDatabase(commands));
  CMainFrame* frame = state_.main_frame.get();
  // Connected from the stored values (no dialog here); "&Connect..." then opens the browser.
  commands->OnDbAutoConnect();
  ASSERT_TRUE(IsDatabaseConnected());
  frame->Action(kDbConnectCmd)->trigger();
  ASSERT_TRUE(WaitFor([commands] { return commands->ListFrame() != nullptr; }));
  auto* browser = qobject_cast<CDbFrame*>(commands->ListFrame());
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->property(kFrameClassProperty).toString(), QStringLiteral("CDbFrame"));
  ASSERT_TRUE(WaitFor([frame] { return frame->StatusMode() == kStatusDatabase; }));
  // The new database has no records, so the count pane must read zero. The pane's text is printed
  // on failure to show what it held instead.
  EXPECT_TRUE(WaitFor([frame] { return frame->StatusBar()->PaneText(kDbCountPane) == QLatin1String("Total: 0"); }))
      << frame->StatusBar()->PaneText(kDbCountPane).toStdString();
  EXPECT_EQ(browser->List()->columnCount(), 4);
  EXPECT_EQ(browser->ToolBar()->objectName(), QStringLiteral("59650"));

  // Disconnecting closes the browser with its database: it goes, and nothing it still
  // receives reaches the closed connection.
  const QPointer<CDbFrame> closed = browser;
  // Posted rather than sent, so the requery is still in the queue when the disconnect runs and the
  // later waits let events through.
  QCoreApplication::postEvent(browser, new DbFrameMessage(kDbRequeryMessage, 1));
  frame->Action(kDbDisconnectCmd)->trigger();
  // The commands drop the frame at once, while the widget itself may live until events run; that
  // is why the next check waits and this one does not.
  EXPECT_EQ(commands->ListFrame(), nullptr);
  EXPECT_TRUE(WaitFor([closed] { return closed.isNull(); }));
  EXPECT_TRUE(WaitFor([frame] { return frame->StatusMode() != kStatusDatabase; }));
}

TEST_F(DbShellTest, NoAutomaticConnectionWithoutTheSwitch) {
  profile_.WriteProfileString("Db", "Source", "SQLite3");
  profile_.WriteProfileString("Db", "Db", "DIMAGE");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NO_THROW(CreateDatabase());
  ASSERT_NE(InstallDatabaseCommands(state_), nullptr);
  // There is no event to wait for in a negative check, so the queue is emptied once. The database
  // does exist, so a stray connect message would find it and fail the test.
  QCoreApplication::processEvents();
  EXPECT_FALSE(IsDatabaseConnected());
}

// "&Options..." writes the profile and the program's settings at once; a changed date
// format reopens the open browser through a reconnection.
TEST_F(DbShellTest, OptionsUpdateTheSettingsAndReopenTheBrowser) {
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NO_THROW(CreateDatabase());
  // The values are written after start-up here, so the connection below depends on the profile
  // being read when ReconnectDatabase runs.
  for (const auto& [key, value] : {std::pair{"Source", "SQLite3"}, {"Host", "localhost"}, {"Db", "DIMAGE"}})
    profile_.WriteProfileString("Db", key, value);
  DbCommands* commands = InstallDatabaseCommands(state_);
  ASSERT_NE(commands, nullptr);
  CMainFrame* frame = state_.main_frame.get();
  commands->ReconnectDatabase();  // connects from the profile and opens the browser
  ASSERT_TRUE(IsDatabaseConnected());
  // The count is taken after the first connection, so the later check sees just the frame that the
  // options add.
  const size_t frames = requests_.size();
  ASSERT_GE(frames, 1u);
  frame->Routing().Update();
  ASSERT_TRUE(frame->Action(kDbOptionsCmd)->isEnabled());

  bool seen = false;
  // The trigger below blocks while the dialog is open, so the answer is queued first and runs
  // inside the dialog's own event loop. A failed ASSERT in the lambda leaves just the lambda; the
  // seen flag carries the result out to the test.
  QTimer::singleShot(0, [&seen] {
    auto* dialog = qobject_cast<CDbOptionDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    // Index 3 ends up as three decimals and the format "%.3f"; index 4 in the next box is stored
    // as the date format number.
    dialog->findChild<QComboBox*>(QStringLiteral("1143"))->setCurrentIndex(3);
    dialog->findChild<QComboBox*>(QStringLiteral("1147"))->setCurrentIndex(4);
    dialog->accept();
  });
  frame->Action(kDbOptionsCmd)->trigger();
  ASSERT_TRUE(seen);
  EXPECT_EQ(state_.settings.db_decimal, 3);
  EXPECT_EQ(state_.settings.db_decimal_format, "%.3f");
  EXPECT_EQ(state_.settings.db_date_format, 4);
  // The default of -1 differs from both expected values, so a key that was never written fails the
  // check.
  EXPECT_EQ(profile_.GetProfileInt("Db", "Decimal", -1), 3);
  EXPECT_EQ(profile_.GetProfileInt("Db", "DateFormat", -1), 4);
  EXPECT_EQ(requests_.size(), frames + 1) << "the browser is reopened for the new date format";
  EXPECT_TRUE(IsDatabaseConnected());
}

// The image views' hooks follow the program's current database.
TEST_F(DbShellTest, ViewHooksFollowTheCurrentDatabase) {
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NO_THROW(CreateDatabase());
  for (const auto& [key, value] : {std::pair{"Source", "SQLite3"}, {"Host", "localhost"}, {"Db", "DIMAGE"}})
    profile_.WriteProfileString("Db", key, value);
  DbCommands* commands = InstallDatabaseCommands(state_);
  ASSERT_NE(commands, nullptr);
  ViewServices services;
  InstallDatabaseViewServices(
      services, *commands, [] { return 0; }, [] { return nullptr; });
  // The hook is checked for being set before it is called.
  ASSERT_TRUE(services.handOn.databaseConnected);
  EXPECT_FALSE(services.handOn.databaseConnected());
  commands->OnDbAutoConnect();
  ASSERT_TRUE(IsDatabaseConnected());
  // The same hook that answered false before the connection now answers true, so it looks up the
  // current database at each call and not at installation.
  EXPECT_TRUE(services.handOn.databaseConnected());

  // A picture stored under a key is written back through the hook.
  CDb* db = CurrentDatabase();
  // The key goes in empty and is filled by InsertImageBlob; the lines below use it to address the
  // same picture.
  DbBlobItem stored{QByteArray("old bytes"), {}, QStringLiteral("a.png")};
  ASSERT_NO_THROW(InsertImageBlob(db->Connection(), stored));
  DbInsertItem edited{{'n', 'e', 'w'}, stored.key, QStringLiteral("a.png")};
  EXPECT_TRUE(services.handOn.updateImage(edited));
  // Just the key is given. ReadImageBlob fills in the bytes, which must be the three letters
  // written through the hook and not the old content.
  DbBlobItem back{{}, stored.key, {}};
  ASSERT_TRUE(ReadImageBlob(db->Connection(), back, commands->Notices()));
  EXPECT_EQ(back.bytes, QByteArray("new"));

  // The views' insert asks for the record's values in the insert dialog: Cancel stores
  // nothing, OK stores the picture under a new record.
  std::vector<DbInsertItem> pictures{{{'p', 'n', 'g'}, {}, QStringLiteral("b.png")}};
  // The answer is arranged before the insert, because the hook does not return until the dialog is
  // closed.
  WhenInsertDialogOpens([](CDbInserDlg& dialog) { PressInsertDialogButton(dialog, 2); });
  EXPECT_FALSE(services.handOn.insertImages(pictures));
  EXPECT_TRUE(pictures[0].recordKey.isEmpty());
  WhenInsertDialogOpens([](CDbInserDlg& dialog) { PressInsertDialogButton(dialog, 1); });
  EXPECT_TRUE(services.handOn.insertImages(pictures));
  // A filled record key is the sign that the picture was stored; after Cancel the same field had
  // to stay empty.
  EXPECT_FALSE(pictures[0].recordKey.isEmpty());

  commands->OnDbDisconnect();
  EXPECT_FALSE(services.handOn.databaseConnected());
  // The item still carries a valid key from before, so the refusal comes from the missing
  // connection and not from the item.
  EXPECT_FALSE(services.handOn.updateImage(edited)) << "nothing is written without a database";
}

TEST_F(DbShellTest, TheBrowserOpensARecordsPicturesInImageWindowsBoundToTheirKeys) {
  // Collects the message texts for the checks below; it is created first so that it covers the
  // whole test.
  RecordingMessageSink boxes_;
  env_.child_frames = ImageFrameFactory(&state_);  // as the program's main sets them
  DbCommands* commands = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithStoredDatabase(commands));
  commands->OnDbAutoConnect();
  ASSERT_TRUE(IsDatabaseConnected());
  // One record with a picture that opens and one that does not.
  QImage image(8, 6, QImage::Format_RGB888);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
  DbConnection& connection = CurrentDatabase()->Connection();
  DbBlobItem good{png, {}, QStringLiteral("../a.png")}, bad{QByteArray("not a picture"), {}, QStringLiteral("b.png")};
  ASSERT_NO_THROW(InsertImageBlob(connection, good));
  ASSERT_NO_THROW(InsertImageBlob(connection, bad));
  // The record names both pictures in one field, their keys joined by a semicolon. The keys exist
  // only after the two inserts above, so the record has to be written last.
  DbStatement(connection).Run("INSERT INTO TBMAINZY (CTIME, CIMAGE, \"Weight\") VALUES (datetime('now','localtime'), ?, 1)", {good.key + u';' + bad.key});

  CMainFrame* frame = state_.main_frame.get();
  frame->Action(kDbConnectCmd)->trigger();
  ASSERT_TRUE(WaitFor([commands] { return commands->ListFrame() != nullptr; }));
  auto* browser = qobject_cast<CDbFrame*>(commands->ListFrame());
  ASSERT_NE(browser, nullptr);
  // The record carries the current time, so the box is set back to 1990 and the test then waits
  // for the single row.
  browser->TimeBox(false)->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
  ASSERT_TRUE(WaitFor([browser] { return browser->List()->rowCount() == 1; }))
      << browser->Records().found << " found, " << browser->RowsPerPage() << " rows a page, " << browser->isVisible();

  // The browser is already among the children, so the count is taken now and compared after the
  // pictures are opened.
  const size_t before = frame->TabGroups()->Children().size();
  browser->OpenRecordImages(0);
  std::vector<CScopeFrame*> opened;
  for (QWidget* child : frame->TabGroups()->Children())
    if (auto* image_frame = qobject_cast<CScopeFrame*>(child)) opened.push_back(image_frame);
  // Two pictures were stored but one window is expected: the readable one opens and the other ends
  // in a message.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(frame->TabGroups()->Children().size(), before + 1);
  ASSERT_NE(opened[0]->View(), nullptr);
  EXPECT_EQ(opened[0]->View()->DbRecordKey(), good.key);
  // Titled by the stored name reduced to a plain file name, with no file behind it.
  EXPECT_EQ(opened[0]->windowTitle(), QStringLiteral("a.png"));
  // The picture that does not open says so, with its name.
  ASSERT_FALSE(boxes_.texts.isEmpty());
  EXPECT_TRUE(boxes_.texts.last().startsWith(QStringLiteral("Cannot open the file"))) << boxes_.texts.last().toStdString();
  EXPECT_TRUE(boxes_.texts.last().endsWith(QStringLiteral("\r\nb.png")));

  // The main menus' Edit commands reach the browser through the child routing.
  EXPECT_EQ(ChildCommandState(browser, kDbDeleteRecordsCmd), std::optional<bool>(false));
  ChildCommandHandler* handler = ChildHandlerOf(browser, kDbSelectAllCmd);
  ASSERT_NE(handler, nullptr);
  handler->RunCommand(kDbSelectAllCmd);
  EXPECT_EQ(ChildCommandState(browser, kDbDeleteRecordsCmd), std::optional<bool>(true));
  EXPECT_EQ(ChildCommandState(browser, kDbOpenFileCmd), std::nullopt);  // the row menus' own
}

}  // namespace
// A column added from the browser's header menu reaches the table; the program then
// reconnects and opens a new browser that shows it.
TEST_F(DbShellTest, AnAddedColumnReopensTheBrowserWithIt) {
  env_.child_frames = [](const QString&, int) -> QWidget* { return nullptr; };
  for (const auto& [key, value] : {std::pair{"Source", "SQLite3"}, {"Host", "localhost"}, {"Db", "DIMAGE"}})
    profile_.WriteProfileString("Db", key, value);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NO_THROW(CreateDatabase());
  DbCommands* commands = InstallDatabaseCommands(state_);
  ASSERT_NE(commands, nullptr);
  commands->ReconnectDatabase();
  // Kept as a QPointer so the test can tell when the first browser has been destroyed.
  const QPointer<CDbFrame> first = qobject_cast<CDbFrame*>(commands->ListFrame());
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->List()->columnCount(), 4);
  // This hook takes the place of the column dialog: it fills in a text column and returns true, as
  // OK would, so no modal dialog blocks the trigger below.
  first->ColumnCommands()->column_dialog = [](const std::vector<DbColumn>&, int, bool, DbColumn& column) {
    column.kind = kDbKindText;
    column.name = QStringLiteral("Remark");
    return true;
  };
  first->Command(31650)->trigger();
  // Both conditions are needed, since a non-null ListFrame alone could still be the old browser.
  ASSERT_TRUE(WaitFor([&] { return first.isNull() && commands->ListFrame() != nullptr; }));
  auto* second = qobject_cast<CDbFrame*>(commands->ListFrame());
  ASSERT_NE(second, nullptr);
  // The four earlier columns plus Remark make five, so the new header is at index 4.
  EXPECT_EQ(second->List()->columnCount(), 5);
  EXPECT_EQ(second->List()->horizontalHeaderItem(4)->text(), QStringLiteral("Remark"));
  ASSERT_NE(CurrentDatabase(), nullptr);
  // The reconnected database must list the column too, which shows that it reached the table and
  // not just the browser's header.
  EXPECT_EQ(CurrentDatabase()->Columns().back().name, QStringLiteral("Remark"));
}

}  // namespace kestrix
