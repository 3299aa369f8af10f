// The connect dialog and the setup wizard's pages, offscreen: validation, the stored
// settings (never the password itself), the driver preselection, and the column
// page's buttons.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWizard>
#include <gtest/gtest.h>

#include "db_connect_dialog.h"
#include "db_password_question.h"
#include "db_setup_range.h"
#include "db_sheet_wizard.h"
#include "profile_store.h"
#include "test_message_sink.h"

namespace {

// The tests select drivers by their position here. SQLite stands at 1, not first, so that
// preselecting it can be told from falling back to entry 0.
const QStringList kDrivers = {QStringLiteral("PostgreSQL Unicode"), QStringLiteral("SQLite3"),
                              QStringLiteral("MariaDB Unicode")};

// Holds the profile, password store and folder that the dialogs read and write. Place() hands out
// pointers to these members, so a dialog or sheet must not outlive the fixture.
class DbDialogTest : public ::testing::Test {
 protected:
  DbSettingsPlace Place() { return {&profile_, &passwords_, folder_.path()}; }
  // Finds an edit field by its object name, a number as text. An unknown id gives null, which the
  // callers dereference unchecked.
  QLineEdit* Edit(QWidget* w, const char* id) { return w->findChild<QLineEdit*>(QString::fromLatin1(id)); }
  std::string Stored(const char* key) { return profile_.GetProfileString("Db", key, "<none>"); }

  // The declaration order matters: passwords_ builds its file store from folder_.path(), so
  // folder_ has to be constructed before it.
  MemoryProfileStore profile_;
  QTemporaryDir folder_;
  // No keyring here; the user, asked, chooses the file.
  DbPasswordStore passwords_{nullptr, std::make_unique<FileSecretStore>(folder_.path()),
                             [](const QString&) { return PasswordKeeping::kFile; }};
};

// Both fields are judged as they are typed. Surrounding blanks are ignored ("  Abc " passes), but
// a blank server, an empty database name, a leading digit, an underscore, a hyphen or a non-ASCII
// letter turns OK off.
TEST_F(DbDialogTest, OkFollowsTheServerAndDatabaseRules) {
  CDbConnectDlg dialog(kDrivers, Place());
  ASSERT_TRUE(dialog.OkButton()->isEnabled()) << "the defaults localhost and DIMAGE are valid";
  struct Case {
    const char* server;
    const char* database;
    bool ok;
  };
  const Case cases[] = {{"localhost", "DIMAGE", true}, {"  ", "DIMAGE", false}, {"db:5433", "Images2", true},
                        {"localhost", "2Images", false}, {"localhost", "my_images", false},
                        {"localhost", "my-images", false}, {"localhost", "", false}, {"localhost", "  Abc ", true},
                        {"localhost", "Bilder\u00e4", false}};
  // One dialog serves all cases, so this also shows that the button comes back on: the blank
  // server in the second case disables it and the third enables it again.
  for (const Case& c : cases) {
    Edit(&dialog, "1039")->setText(QString::fromUtf8(c.server));
    Edit(&dialog, "1044")->setText(QString::fromUtf8(c.database));
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok) << c.server << " / " << c.database;
  }
}

// Calls accept() directly because the disabled button cannot be clicked. The slot must hold the
// rule too, or settings without a driver would be stored.
TEST_F(DbDialogTest, NoDriverKeepsOkDisabled) {
  CDbConnectDlg dialog({}, Place());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.accept();
  // A dialog's result starts as Rejected, so this value means that accept() returned without
  // closing it as accepted.
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "nothing happens without a selected driver";
  EXPECT_EQ(Stored("Source"), "<none>");
}

// The stored name is matched without regard to case. With nothing stored SQLite at 1 is chosen,
// but a stored driver that is no longer installed gives entry 0, not SQLite.
TEST_F(DbDialogTest, PreselectsTheStoredDriverElseSqlite) {
  struct Case {
    const char* stored;  // null: none stored
    int selected;
  };
  const Case cases[] = {{nullptr, 1}, {"mariadb unicode", 2}, {"PostgreSQL Unicode", 0}, {"Gone Driver", 0}};
  for (const Case& c : cases) {
    // A fresh profile per case keeps a Source written by one case from deciding the next.
    MemoryProfileStore profile;
    if (c.stored) profile.WriteProfileString("Db", "Source", c.stored);
    CDbConnectDlg dialog(kDrivers, {&profile, &passwords_, folder_.path()});
    EXPECT_EQ(dialog.Fields()->Drivers()->currentIndex(), c.selected) << (c.stored ? c.stored : "(none)");
  }
}

// The password holds a semicolon and a closing brace, both of which have a meaning in ODBC
// connection strings, and must come back unchanged.
TEST_F(DbDialogTest, OkStoresTrimmedSettingsAndKeepsThePasswordOutOfTheProfile) {
  CDbConnectDlg dialog(kDrivers, Place());
  dialog.Fields()->Drivers()->setCurrentIndex(2);
  // 1039 is the server, 1050 the user, 1057 the password, 1044 the database and 1059 the
  // auto-connect box. The blanks around the first two and after the database are there to be
  // trimmed; the password is not padded.
  Edit(&dialog, "1039")->setText(QStringLiteral(" /run/mysqld "));
  Edit(&dialog, "1050")->setText(QStringLiteral(" ada "));
  Edit(&dialog, "1057")->setText(QStringLiteral("Se;cr}et"));
  Edit(&dialog, "1044")->setText(QStringLiteral("Images "));
  dialog.findChild<QCheckBox*>(QStringLiteral("1059"))->setChecked(true);
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Stored("Source"), "MariaDB Unicode");
  EXPECT_EQ(Stored("Host"), "/run/mysqld");
  EXPECT_EQ(Stored("User"), "ada");
  EXPECT_EQ(Stored("Db"), "Images");
  // The profile receives only a marker naming the store and an entry; the text itself went to the
  // file store, which the fixture's answer kFile selected.
  EXPECT_EQ(Stored("Password"), "file:1");
  EXPECT_EQ(profile_.GetProfileInt("Db", "AutoConnect", 0), 1);
  EXPECT_TRUE(dialog.PasswordStored());

  // A new dialog reads everything back, the password from its store.
  CDbConnectDlg again(kDrivers, Place());
  EXPECT_EQ(again.Fields()->Drivers()->currentIndex(), 2);
  EXPECT_EQ(Edit(&again, "1057")->text(), QStringLiteral("Se;cr}et"));
  EXPECT_EQ(Edit(&again, "1057")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(again.findChild<QCheckBox*>(QStringLiteral("1059"))->isChecked());
}

// With neither a keyring nor a file store, the password lives in the DbPasswordStore object
// itself. Reusing nowhere therefore stands for the same session, and a new store object for the
// next one.
TEST_F(DbDialogTest, PasswordNoStoreTakesIsKeptForTheSessionOnly) {
  DbPasswordStore nowhere(nullptr, nullptr);
  DbConnectSettings settings;
  settings.Init(kDrivers, {&profile_, &nowhere, {}});
  settings.password = QStringLiteral("hunter2");
  EXPECT_TRUE(settings.Save({&profile_, &nowhere, {}}));
  EXPECT_EQ(Stored("Password"), "session:1");
  DbConnectSettings again;
  again.Init(kDrivers, {&profile_, &nowhere, {}});
  EXPECT_EQ(again.password, QStringLiteral("hunter2")) << "this session";
  DbPasswordStore next(nullptr, nullptr);
  // The profile still holds "session:1", but next has no such entry, so the password comes back
  // empty instead of as the marker's text.
  again.Init(kDrivers, {&profile_, &next, {}});
  EXPECT_EQ(again.password, QString()) << "the next session";
  // An empty password overwrites the old marker with an empty value, so no reference to the
  // session entry remains.
  settings.password.clear();
  EXPECT_TRUE(settings.Save({&profile_, &nowhere, {}})) << "an empty password needs no store";
  EXPECT_EQ(Stored("Password"), "");
}

// With no keyring, OK in the connect dialog asks how to keep the password, naming the
// file; the user's click decides (Escape keeps it for the session).
TEST_F(DbDialogTest, WithoutAKeyringOkAsksHowToKeepThePassword) {
  // Each case gives the button to click, the marker then expected in the profile and whether the
  // secret file may exist afterwards.
  struct Case {
    const char* name;
    const char* button;  // null: Escape
    const char* marker;
    bool file;
  };
  const Case cases[] = {
      {"session", kDbPasswordSessionButton, "session:1", false},
      {"file", kDbPasswordFileButton, "file:1", true},
      {"escape", nullptr, "session:1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own folder, store and profile. With shared ones, the file written by the
    // "file" case would still exist when the "escape" case checks that there is none.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("db-secret"));
    QString question;
    // The null keyring makes the store call this function, which opens the real question box
    // instead of the fixture's fixed answer. The path it receives is the one the box must show.
    DbPasswordStore store(nullptr, std::make_unique<FileSecretStore>(folder.path()),
                          [](const QString& where) { return AskHowToKeepDbPassword(nullptr, where); });
    MemoryProfileStore profile;
    CDbConnectDlg dialog(kDrivers, {&profile, &store, folder.path()});
    Edit(&dialog, "1057")->setText(QStringLiteral("Se;cr}et"));
    dialog.show();
    // The question runs its own event loop inside the click on OK, so the code after that click
    // waits until the box closes. A timer that fires in the nested loop has to answer it, and it
    // must be started before the click.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* box = QApplication::activeModalWidget();
      // Until the question is up there may be no modal widget or a different one. Returning leaves
      // the timer running, so the next tick looks again.
      if (box == nullptr || box->objectName() != QLatin1String(kDbPasswordQuestionName)) return;
      // Stopped before the answer is given, so that a later tick cannot answer a second time.
      answer.stop();
      // Qt gives this object name to the informative text of a QMessageBox. The text is copied now
      // because the box is gone once the click on OK returns.
      question = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))->text();
      if (c.button != nullptr) {
        QTest::mouseClick(box->findChild<QPushButton*>(QLatin1String(c.button)), Qt::LeftButton);
      } else {
        QTest::keyClick(box, Qt::Key_Escape);
      }
    });
    answer.start(5);
    // Returns only after the timer has answered the question, so everything below sees the
    // finished dialog.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(question.contains(file)) << question.toStdString();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(profile.GetProfileString("Db", "Password", "<none>"), c.marker);
    // Only the "file" choice may leave a file; a session password must not reach the disk here.
    EXPECT_EQ(QFile::exists(file), c.file);
    // Keeping the password for the session counts as stored too, also when Escape was the answer.
    EXPECT_TRUE(dialog.PasswordStored());
  }
}

// A profile value in the scrambled form is still read, and accepting the dialog replaces it with a
// marker. The server and database keep their defaults, which are valid, so accept() goes through.
TEST_F(DbDialogTest, OldScrambledPasswordIsReadAndRewrittenProtected) {
  profile_.WriteProfileString("Db", "Source", "SQLite3");
  profile_.WriteProfileString("Db", "Password", EncodeScrambledDbPassword(QStringLiteral("old pw")).toStdString());
  CDbConnectDlg dialog(kDrivers, Place());
  EXPECT_EQ(Edit(&dialog, "1057")->text(), QStringLiteral("old pw"));
  dialog.accept();
  EXPECT_EQ(Stored("Password"), "file:1");
  // Loads through the path used without a dialog, which shows that the marker leads back to the
  // same password.
  EXPECT_EQ(LoadDbConnectValues(Place()).password, QStringLiteral("old pw"));
}

// Leaving the page copies its fields into the sheet's choice and writes AutoConnect at once, while
// the other settings stay out of the profile until Finish.
TEST_F(DbDialogTest, FirstWizardPageCompletesAsTheDialogValidates) {
  CDbSheet sheet(kDrivers, Place(), {});
  CDbStep1Page* page = sheet.Step1();
  page->initializePage();
  EXPECT_TRUE(page->isComplete());
  Edit(page, "1044")->setText(QStringLiteral("9lives"));
  EXPECT_FALSE(page->isComplete());
  Edit(page, "1044")->setText(QStringLiteral("Lives9"));
  EXPECT_TRUE(page->validatePage());
  EXPECT_EQ(sheet.Choice().settings.database, QStringLiteral("Lives9"));
  // The default of 7 matters: a result of 0 can only come from a written value, not from a missing
  // key.
  EXPECT_EQ(profile_.GetProfileInt("Db", "AutoConnect", 7), 0) << "leaving the page writes AutoConnect";
  EXPECT_EQ(Stored("Db"), "<none>") << "the settings are saved on Finish only";

  // Without drivers the page can neither be completed nor left, even though the default server and
  // database are valid.
  CDbSheet empty({}, Place(), {});
  EXPECT_FALSE(empty.Step1()->isComplete());
  EXPECT_FALSE(empty.Step1()->validatePage());
}

// The column page with an editor that names new columns Col<n>.
class DbColumnPageTest : public DbDialogTest {
 protected:
  // The lambda stands in for the column dialog: it edits the column in place, and its return value
  // plays OK or Cancel through accept_. Only unnamed columns get a name, so editing an existing
  // one would keep its own.
  void SetUp() override {
    sheet_ = std::make_unique<CDbSheet>(kDrivers, Place(), [this](QWidget*, DbColumn& c, const std::vector<DbColumn>&) {
      if (c.name.isEmpty()) c.name = QStringLiteral("Col%1").arg(++added_);
      // The counter advances even when accept_ is false, so a cancelled column uses up a number.
      c.kind = kDbKindInt64;
      return accept_;
    });
  }
  CDbStep2Page* Page() { return sheet_->Step2(); }
  // Makes exactly these rows the selection; an empty list leaves nothing selected. Rows count from
  // 0 and must exist, since the item is dereferenced unchecked.
  void Select(std::initializer_list<int> rows) {
    Page()->List()->clearSelection();
    for (int r : rows) Page()->List()->topLevelItem(r)->setSelected(true);
  }
  // Enabled state of Edit, Delete, Up, Down.
  std::array<bool, 4> Buttons() {
    return {Page()->Button(1131)->isEnabled(), Page()->Button(1101)->isEnabled(), Page()->Button(1097)->isEnabled(),
            Page()->Button(1111)->isEnabled()};
  }
  // Reads the names from the wizard's choice, not from the list widget, so tests that also look at
  // the list's texts check that the two agree.
  QStringList Names() {
    QStringList names;
    for (const DbColumn& c : sheet_->Choice().columns) names << c.name;
    return names;
  }
  std::unique_ptr<CDbSheet> sheet_;
  int added_ = 0;
  bool accept_ = true;
};

// The three fixed columns are not enough for a record table: the page completes once a user column
// joins them.
TEST_F(DbColumnPageTest, FixedRowsAloneKeepFinishDisabled) {
  EXPECT_EQ(Names(), QStringList({"CID", "CTIME", "CIMAGE"}));
  // In the list, text 0 is the column name, text 1 the display name and text 2 the kind's name.
  EXPECT_EQ(Page()->List()->topLevelItem(0)->text(1), QStringLiteral("ID"));
  EXPECT_EQ(Page()->List()->topLevelItem(1)->text(2), ColumnKindName(kDbKindDateTime));
  EXPECT_FALSE(Page()->isComplete());
  accept_ = false;
  Page()->AddColumn();
  EXPECT_EQ(Names().size(), 3) << "a cancelled column dialog adds nothing";
  accept_ = true;
  Page()->AddColumn();
  EXPECT_TRUE(Page()->isComplete());
  EXPECT_EQ(Page()->List()->topLevelItemCount(), 4);
  EXPECT_EQ(Page()->List()->topLevelItem(3)->text(2), ColumnKindName(kDbKindInt64));
  // The page sets no position on a new column. The position is a separate argument when its
  // configuration row is built.
  EXPECT_EQ(sheet_->Choice().columns[3].order, -1);
}

// Fixed rows 0 to 2 can only be edited. Of the user rows, 3 is the first and cannot go up past the
// fixed ones, and 4 is the last and cannot go down. Two selected rows disable everything.
TEST_F(DbColumnPageTest, ButtonStatesFollowTheSelectedRow) {
  Page()->AddColumn();
  Page()->AddColumn();  // rows: CID CTIME CIMAGE Col1 Col2
  struct Case {
    std::initializer_list<int> rows;
    std::array<bool, 4> states;  // Edit, Delete, Up, Down
  };
  const Case cases[] = {{{}, {false, false, false, false}},     {{0}, {true, false, false, false}},
                        {{2}, {true, false, false, false}},     {{3}, {true, true, false, true}},
                        {{4}, {true, true, true, false}},       {{3, 4}, {false, false, false, false}}};
  for (const Case& c : cases) {
    Select(c.rows);
    EXPECT_EQ(Buttons(), c.states) << "rows selected: " << c.rows.size();
  }
}

// The calls bypass the buttons, so the page itself must refuse moves and deletions that the button
// states would have prevented.
TEST_F(DbColumnPageTest, MovesAndDeletesOnlyUserColumns) {
  Page()->AddColumn();
  Page()->AddColumn();
  Page()->AddColumn();  // CID CTIME CIMAGE Col1 Col2 Col3
  Select({3});
  Page()->MoveColumn(-1);
  EXPECT_EQ(Names(), QStringList({"CID", "CTIME", "CIMAGE", "Col1", "Col2", "Col3"})) << "row 3 cannot move up";
  Select({4});
  Page()->MoveColumn(-1);
  EXPECT_EQ(Names(), QStringList({"CID", "CTIME", "CIMAGE", "Col2", "Col1", "Col3"}));
  EXPECT_TRUE(Page()->List()->topLevelItem(3)->isSelected()) << "the moved row stays selected";
  EXPECT_EQ(Page()->List()->topLevelItem(3)->text(0), QStringLiteral("Col2"));
  // No new selection is needed because it follows the moved row: Col2 goes from row 3 to 4 and
  // then to 5, which leaves Col1, Col3, Col2.
  Page()->MoveColumn(1);
  Page()->MoveColumn(1);
  EXPECT_EQ(Names(), QStringList({"CID", "CTIME", "CIMAGE", "Col1", "Col3", "Col2"}));
  Page()->MoveColumn(1);
  EXPECT_EQ(Names().last(), QStringLiteral("Col2")) << "the last row cannot move down";
  // Row 2 is the telling one: moving it down would exchange CIMAGE with the first user column and
  // break the fixed order at the front.
  for (int fixed : {0, 1, 2}) {
    Select({fixed});
    Page()->DeleteColumn();
    Page()->MoveColumn(1);
  }
  EXPECT_EQ(Names().mid(0, 3), QStringList({"CID", "CTIME", "CIMAGE"}));
  // Row 4 is Col3 after the moves above, so Col1 and Col2 remain.
  Select({4});
  Page()->DeleteColumn();
  EXPECT_EQ(Names(), QStringList({"CID", "CTIME", "CIMAGE", "Col1", "Col2"}));
  EXPECT_EQ(Page()->List()->topLevelItemCount(), 5);
}

TEST_F(DbColumnPageTest, EditReplacesTheRowAndItsTexts) {
  Page()->AddColumn();
  Select({3});
  // Replacing the sheet also replaces the page and its columns. Page() now means the new one,
  // which starts with the fixed rows, so row 1 below is CTIME.
  sheet_ = std::make_unique<CDbSheet>(kDrivers, Place(), [](QWidget*, DbColumn& c, const std::vector<DbColumn>&) {
    c.display_name = QStringLiteral("Shown");
    c.kind = kDbKindDate;
    return true;
  });
  Select({1});
  Page()->EditColumn();
  // The edit has to reach both the stored column and the texts of its list row; either one alone
  // would leave them disagreeing.
  EXPECT_EQ(sheet_->Choice().columns[1].display_name, QStringLiteral("Shown"));
  EXPECT_EQ(Page()->List()->topLevelItem(1)->text(1), QStringLiteral("Shown"));
  EXPECT_EQ(Page()->List()->topLevelItem(1)->text(2), ColumnKindName(kDbKindDate));
}

// Codes without an entry fall back to the text kind, so a stray code still gets a readable name
// instead of a null or empty one.
TEST(DbKindNames, TableKeysAndTextForUnknownCodes) {
  EXPECT_STREQ(DbKindTextKey(kDbKindFixed), "ids_fixn");
  EXPECT_STREQ(DbKindTextKey(kDbKindFile), "ids_file");
  EXPECT_STREQ(DbKindTextKey(1234), "ids_text");
  EXPECT_EQ(ColumnKindName(1234), ColumnKindName(kDbKindText));
  EXPECT_EQ(ColumnKindName(kDbKindSmallInt), QStringLiteral("Small Integer"));
}

// A semicolon separates the values and one inside a value is written as $$, so {"a;b", "c"}
// becomes "a$$b;c". Empty values at the ends survive (";x;" is three values), and an empty text is
// a list with none.
TEST(DbValueList, SplitsAndJoinsWithEscapedSeparators) {
  struct Case {
    QStringList values;
    const char* stored;
  };
  const Case cases[] = {{{"a;b", "c"}, "a$$b;c"}, {{}, ""}, {{"", "x", ""}, ";x;"}, {{"only"}, "only"}};
  for (const Case& c : cases) {
    EXPECT_EQ(JoinValueList(c.values), QString::fromUtf8(c.stored));
    EXPECT_EQ(SplitValueList(QString::fromUtf8(c.stored)), c.values) << c.stored;
  }
}

// The bound order is name, display name, kind, default, position, a flag, width, value list and a
// flag. The position is the argument 4, not the 7 held by the column, and the 2 decimals are not
// bound at all.
TEST(DbColumnConfig, InsertBindsTheNineValuesWithTheFoldedKey) {
  DbColumn c{kDbKindFixed, QStringLiteral("Weight"), QStringLiteral("Gewicht"), QStringLiteral("1.5"),
             true, false, true, 125000, 7, 2, QStringLiteral("1;2")};
  const DbBoundStatement insert = BuildColumnConfigInsert(c, 4, kDbPostgreSql);
  ASSERT_EQ(insert.values.size(), 9u);
  // std::get throws when the variant holds another type, so these helpers also check that each
  // value is bound as text or as a number.
  const auto text = [&](size_t i) { return std::get<QString>(insert.values[i]); };
  const auto number = [&](size_t i) { return std::get<int64_t>(insert.values[i]); };
  EXPECT_EQ(QStringList({text(0), text(1), text(3), text(7)}), QStringList({"weight", "Gewicht", "1.5", "1;2"}));
  EXPECT_EQ(std::vector<int64_t>({number(2), number(4), number(5), number(6), number(8)}),
            std::vector<int64_t>({3, 4, 0, 125000, 1}));
  // The key is folded the way the dialect folds unquoted names: upper case on Oracle, unchanged on
  // MySQL.
  EXPECT_EQ(std::get<QString>(BuildColumnConfigInsert(c, 4, kDbOracle).values[0]), QStringLiteral("WEIGHT"));
  EXPECT_EQ(std::get<QString>(BuildColumnConfigInsert(c, 4, kDbMySql).values[0]), QStringLiteral("Weight"));
  DbColumn other;
  other.name = QStringLiteral("Note");
  // The exchange must carry every field, not just the name: decimals and the value list now belong
  // to other.
  SwapDbColumns(c, other);
  EXPECT_EQ(c.name, QStringLiteral("Note"));
  EXPECT_EQ(other.decimals, 2);
  EXPECT_EQ(other.value_list, QStringLiteral("1;2"));
}

// The bounds themselves are allowed and the next value outside is not: 32767 passes and 32768
// warns. Kinds other than the small and 32-bit integers pass whatever the value, here 2 to the
// power of 40.
TEST(DbIntegerRange, SmallAndLongIntegersWarnWithTheirOwnBounds) {
  struct Case {
    int16_t kind;
    int64_t value;
    bool passes;
    const char* warning;
  };
  const Case cases[] = {{kDbKindSmallInt, -32768, true, nullptr},
                        {kDbKindSmallInt, 32767, true, nullptr},
                        {kDbKindSmallInt, 32768, false, "Please enter an integer between -32768 and 32767."},
                        {kDbKindSmallInt, -40000, false, "Please enter an integer between -32768 and 32767."},
                        {kDbKindInt32, 2147483647, true, nullptr},
                        {kDbKindInt32, -2147483649LL, false,
                         "Please enter an integer between -2147483648 and 2147483647."},
                        {kDbKindInt64, 1LL << 40, true, nullptr},
                        {kDbKindText, 1LL << 40, true, nullptr}};
  for (const Case& c : cases) {
    // The check is not handed the sink, so the sink must exist before the call. A new one per case
    // starts without texts, which lets passing cases prove that no warning was shown.
    RecordingMessageSink sink;
    EXPECT_EQ(CheckIntegerRange(c.kind, c.value), c.passes) << c.kind << " " << c.value;
    EXPECT_EQ(sink.texts, c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList()) << c.value;
  }
}

}  // namespace
