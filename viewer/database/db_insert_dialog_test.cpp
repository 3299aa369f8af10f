// The record insert dialog, offscreen: first values from the defaults and the last
// inputs, the checks on OK, the last inputs kept, file columns, the date rows and their
// editor, and the dialog as the insert's step.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "db_insert_dialog.h"
#include "db_insert_dialog_test_util.h"
#include "db_records.h"
#include "profile_store.h"
#include "qt_test_print.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace {

DbColumn Column(int16_t kind, const char* name, const char* def = "", const char* values = "",
                bool exclusive = false) {
  DbColumn c;
  c.kind = kind;
  c.name = QString::fromLatin1(name);
  c.default_value = QString::fromUtf8(def);
  c.value_list = QString::fromUtf8(values);
  c.exclusive = exclusive;
  return c;
}

// Puts the three fixed columns in front, because the dialog skips the first three entries of the
// list it is given.
std::vector<DbColumn> WithFixed(std::vector<DbColumn> user) {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  columns.insert(columns.end(), user.begin(), user.end());
  return columns;
}

using Initial = decltype(DbFieldValue::value);

// Names the held type along with the value, so a case also fails when only the type is wrong: the
// text "0" and false give different descriptions.
std::string Describe(const Initial& v) {
  if (const auto* t = std::get_if<QString>(&v)) return "text \"" + t->toStdString() + "\"";
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* d = std::get_if<QDateTime>(&v)) return "date " + d->toString(Qt::ISODate).toStdString();
  return "nothing";
}

class DbInsertDialogTest : public ::testing::Test {
 protected:
  // The lambdas read date_format_ and chosen_ when called, so a test can change chosen_ while the
  // dialog exists. The dialog asks for the date format once, in its constructor.
  DbInsertDialogPlace Place() {
    return {&profile_, [this] { return date_format_; }, [this](QWidget*) { return chosen_; }};
  }
  void Remember(const char* column, const char* value) {
    profile_.WriteProfileString(kDbLastInputSection, column, value);
  }
  // The marker tells a column that was never kept from one kept as empty text.
  std::string Kept(const char* column) { return profile_.GetProfileString(kDbLastInputSection, column, "<none>"); }
  // The file is closed when `file` goes out of scope, so its bytes are written before the caller
  // uses the path.
  QString MakeFile(const char* name, const QByteArray& bytes) {
    const QString path = folder_.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  MemoryProfileStore profile_;
  int date_format_ = 0;
  QString chosen_;
  QTemporaryDir folder_;
  RecordingMessageSink boxes_;
};

TEST_F(DbInsertDialogTest, FirstValuesComeFromTheDefaultOrTheLastInput) {
  Remember("Kept", "abc");
  Remember("Off", "0");
  Remember("On", "1");
  Remember("Odd", "yes");
  Remember("Choice", "zzz");
  Remember("Good", "b");
  Remember("Count", "17");
  // Remembered on purpose: the Scan case below has to start empty although an entry exists.
  Remember("Scan", "/etc/passwd");
  // A fixed time is passed in as `now`, so the date cases can compare exactly and do not depend on
  // the clock.
  const QDateTime now(QDate(2024, 5, 6), QTime(14, 30, 15));
  struct Case {
    DbColumn column;
    Initial expected;
  };
  // The column name picks the remembered entry, and names are reused with other defaults: Kept
  // with the default "fixed" shows that the profile counts only for "~". In the list "a$$x;b" the
  // values are a;x and b, so zzz gives way to a;x. An exclusive column with an empty list keeps
  // zzz.
  const Case cases[] = {
      {Column(kDbKindText, "Kept", "~"), QStringLiteral("abc")},
      {Column(kDbKindText, "Never", "~"), QString()},
      {Column(kDbKindText, "Kept", "fixed"), QStringLiteral("fixed")},
      {Column(kDbKindInt32, "Count", "~"), QStringLiteral("17")},
      // Booleans: "0" is false, anything else (nothing remembered too) true.
      {Column(kDbKindBool, "Off", "~"), false},
      {Column(kDbKindBool, "Never", "~"), true},
      {Column(kDbKindBool, "On", "~"), true},
      {Column(kDbKindBool, "Odd", "~"), true},
      {Column(kDbKindBool, "Off", "1"), true},
      {Column(kDbKindBool, "On", "0"), false},
      {Column(kDbKindBool, "Any", ""), true},
      // Enumeration-only lists take their first value for a text that is not one of them.
      {Column(kDbKindText, "Choice", "~", "a$$x;b", true), QStringLiteral("a;x")},
      {Column(kDbKindText, "Good", "~", "a;b", true), QStringLiteral("b")},
      {Column(kDbKindText, "Never", "~", "a;b", true), QStringLiteral("a")},
      {Column(kDbKindSmallInt, "Any", "7", "1;2", true), QStringLiteral("1")},
      {Column(kDbKindText, "Choice", "~", "a;b", false), QStringLiteral("zzz")},
      {Column(kDbKindText, "Choice", "~", "", true), QStringLiteral("zzz")},
      // Dates start now, whatever their default; files start empty.
      {Column(kDbKindDateTime, "When", "2020-01-01 00:00:00"), now},
      {Column(kDbKindDate, "Day", "~"), now},
      {Column(kDbKindFile, "Scan", "~"), QString()},
  };
  for (const Case& c : cases) {
    // All cases share one profile, which works because the function only reads from it.
    const Initial got = DbInsertInitialValue(c.column, &profile_, now);
    EXPECT_EQ(Describe(got), Describe(c.expected))
        << c.column.name.toStdString() << " default \"" << c.column.default_value.toStdString() << "\"";
  }
}

TEST_F(DbInsertDialogTest, RowsFollowTheUserColumns) {
  std::vector<DbColumn> user = {Column(kDbKindText, "Note"), Column(kDbKindBool, "Flag"),
                                Column(kDbKindDate, "Day"),  Column(kDbKindText, "Kind", "", "a;b", true),
                                Column(kDbKindText, "Tag", "", "x;y"), Column(kDbKindFile, "Scan"),
                                Column(kDbKindDateTime, "When")};
  // The display name replaces the row's label; Flag has none and shows its column name.
  user[0].display_name = QStringLiteral("Remark");
  // The second of slack is needed because the dialog cuts the milliseconds from its start time: a
  // dialog opened at 10:00:00.700 proposes 10:00:00.000, which is before the time of the call.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  CDbInserDlg dialog(WithFixed(user), Place());
  const QDateTime after = QDateTime::currentDateTime();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert into database"));
  ASSERT_EQ(dialog.Grid()->GetPropertyCount(), int(user.size())) << "no rows for the fixed columns";
  EXPECT_EQ(dialog.Row(0)->GetName(), QStringLiteral("Remark"));
  EXPECT_EQ(dialog.Row(1)->GetName(), QStringLiteral("Flag"));
  EXPECT_EQ(dialog.Row(1)->ValueType(), QMetaType::Bool);
  EXPECT_EQ(dialog.Grid()->TrueText(), xlate_qstring("ids_true"));
  EXPECT_EQ(dialog.Grid()->FalseText(), xlate_qstring("ids_false"));
  // Rows 2 and 6 are Day and When, so their control ids are 1002 and 1006.
  for (size_t i : {size_t(2), size_t(6)}) {
    auto* date = dynamic_cast<CPropertyGridDateTimeProperty*>(dialog.Row(i));
    ASSERT_NE(date, nullptr) << i;
    EXPECT_EQ(date->ControlId(), 997 + 3 + int(i)) << "997 + the index in the column list";
    const QDateTime start = date->GetValue().toDateTime();
    EXPECT_TRUE(start >= before && start <= after) << start.toString().toStdString();
  }
  // The enumeration-only list offers its values and takes no typing; the open list does.
  EXPECT_EQ(dialog.Row(3)->GetOptionCount(), 2);
  // With typing off, the two listed values are the only choice.
  EXPECT_FALSE(dialog.Row(3)->IsAllowEdit());
  EXPECT_EQ(dialog.Row(4)->GetOption(1), QStringLiteral("y"));
  EXPECT_TRUE(dialog.Row(4)->IsAllowEdit());
  EXPECT_TRUE(dialog.Row(5)->HasButton());
  EXPECT_EQ(dialog.Row(5)->GetValue().toString(), QString());

  // The open list keeps a typed value that is not among its options.
  dialog.Row(4)->SetValue(QStringLiteral("typed"));
  // The combo exists only while its row is being edited, so its state can be checked from here on.
  ASSERT_TRUE(dialog.Grid()->EditItem(dialog.Row(4)));
  ASSERT_NE(dialog.Row(4)->InPlaceCombo(), nullptr);
  EXPECT_TRUE(dialog.Row(4)->InPlaceCombo()->isEditable());
  EXPECT_EQ(dialog.Row(4)->InPlaceCombo()->currentText(), QStringLiteral("typed"));
  // Ending with true takes the combo's text over, which must still be the typed one and not an
  // option.
  dialog.Grid()->EndEditItem(true);
  EXPECT_EQ(dialog.Row(4)->GetValue().toString(), QStringLiteral("typed"));
  ASSERT_TRUE(dialog.Grid()->EditItem(dialog.Row(3)));
  // The same row class as for the open list; only the typing flag from `exclusive` differs.
  EXPECT_FALSE(dialog.Row(3)->InPlaceCombo()->isEditable());
}

TEST_F(DbInsertDialogTest, OkChecksNumbersAndKeepsTheDialogOpenOnARefusal) {
  const QString integer_warning = xlate_qstring("ids_integerinvalid");
  const QString number_warning = xlate_qstring("ids_inputv");
  struct Case {
    int16_t kind;
    const char* typed;
    const char* returned;  // null: refused with `warning`
    QString warning;
  };
  // Empty numbers return a zero, and a number keeps its spelling: 1.5e3 is not rewritten, only the
  // blanks around 12.346 go. Text keeps its blanks. "nan" parses as a number and is refused for
  // not being finite. 3000000000 fits 64 bits, so it fails by range, while 9223372036854775808
  // does not and fails as no integer. The lowest 32-bit value is written as a difference because
  // 2147483648 alone does not fit an int.
  const Case cases[] = {
      {kDbKindFloat, "", "0.0", {}},
      {kDbKindFixed, "", "0.0", {}},
      {kDbKindInt32, "", "0", {}},
      {kDbKindSmallInt, "", "0", {}},
      {kDbKindInt64, "", "0", {}},
      {kDbKindFloat, "1.5e3", "1.5e3", {}},
      {kDbKindFixed, " 12.346 ", "12.346", {}},
      {kDbKindFloat, "12abc", nullptr, number_warning},
      {kDbKindFloat, "nan", nullptr, number_warning},
      {kDbKindInt32, "12abc", nullptr, integer_warning},
      {kDbKindInt32, "1.5", nullptr, integer_warning},
      {kDbKindSmallInt, "70000", nullptr, xlate_qformat("ids_intminmax", -32768, 32767)},
      {kDbKindSmallInt, "-32768", "-32768", {}},
      {kDbKindInt32, "3000000000", nullptr, xlate_qformat("ids_intminmax", -2147483647 - 1, 2147483647)},
      {kDbKindInt64, "9223372036854775807", "9223372036854775807", {}},
      {kDbKindInt64, "9223372036854775808", nullptr, integer_warning},
      {kDbKindText, " as typed ", " as typed ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DbKindTextKey(c.kind)) + " \"" + c.typed + "\"");
    // The sink serves all cases, so the warnings of the case before have to go first.
    boxes_.texts.clear();
    // The checked row sits after a good one: the refusal selects its own row.
    CDbInserDlg dialog(WithFixed({Column(kDbKindText, "First"), Column(c.kind, "Value")}), Place());
    dialog.Row(1)->SetValue(QString::fromUtf8(c.typed));
    // Called without exec, so nothing blocks. A refusal leaves result() at its first value, which
    // is not Accepted.
    dialog.accept();
    if (c.returned) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(boxes_.texts.isEmpty());
      ASSERT_EQ(dialog.Result().size(), 2u);
      // Checked numbers come back as text too, so one comparison serves all kinds.
      EXPECT_EQ(std::get<QString>(dialog.Result()[1].value), QString::fromUtf8(c.returned));
    } else {
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      // A refusal empties the result, although the first row had already been taken.
      EXPECT_TRUE(dialog.Result().empty());
      EXPECT_EQ(boxes_.texts, QStringList{c.warning});
      EXPECT_EQ(dialog.Grid()->GetCurSel(), dialog.Row(1));
    }
  }
}

TEST_F(DbInsertDialogTest, LastInputsAreKeptForTheTildeColumnsOnly) {
  const std::vector<DbColumn> columns =
      WithFixed({Column(kDbKindFloat, "Ratio", "~"), Column(kDbKindInt32, "Count", "~"),
                 Column(kDbKindBool, "Flag", "~"), Column(kDbKindText, "Note", "~"),
                 Column(kDbKindDateTime, "When", "~"), Column(kDbKindText, "Other", "x")});
  {
    // The block ends this dialog before the next is built, so the second can know the values only
    // from the profile.
    CDbInserDlg dialog(columns, Place());
    dialog.Row(2)->SetValue(false);
    // Quotes, a semicolon, a tab and a character beyond the basic plane have to survive the way to
    // the profile and back.
    dialog.Row(3)->SetValue(QStringLiteral("it's; \"odd\"\t\u00e9\U0001F600"));
    dialog.Row(5)->SetValue(QStringLiteral("typed"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Kept("Ratio"), "0.0") << "an empty number is remembered as the value returned";
  EXPECT_EQ(Kept("Count"), "0");
  EXPECT_EQ(Kept("Flag"), "0");
  EXPECT_EQ(Kept("Note"), "it's; \"odd\"\t\u00e9\U0001F600");
  EXPECT_EQ(Kept("When"), "<none>") << "dates are not remembered";
  EXPECT_EQ(Kept("Other"), "<none>") << "a column with its own default";

  // The next insert proposes them; a Cancel keeps nothing.
  CDbInserDlg next(columns, Place());
  EXPECT_EQ(next.Row(0)->GetValue().toString(), QStringLiteral("0.0"));
  EXPECT_EQ(next.Row(2)->GetValue(), QVariant(false));
  EXPECT_EQ(next.Row(3)->GetValue().toString(), QStringLiteral("it's; \"odd\"\t\u00e9\U0001F600"));
  EXPECT_EQ(next.Row(5)->GetValue().toString(), QStringLiteral("x"));
  // Cancel does not run Validate or StoreLastInput, so 99 reaches neither the result nor the
  // profile, and Count stays at 0.
  next.Row(1)->SetValue(QStringLiteral("99"));
  next.reject();
  EXPECT_TRUE(next.Result().empty());
  EXPECT_EQ(Kept("Count"), "0");
}

TEST_F(DbInsertDialogTest, AFileColumnReadsItsFileAndAnUnreadableOrEmptyOneKeepsTheDialogOpen) {
  const std::vector<DbColumn> columns = WithFixed({Column(kDbKindFile, "Scan", "~")});
  const QString good = MakeFile("scan one.pdf", QByteArray("%PDF-1.4 body", 13));
  const QString empty = MakeFile("empty.pdf", {});
  const QString missing = folder_.filePath(QStringLiteral("gone.pdf"));

  // One dialog goes through all the tries, which also shows that a refusal leaves it fit for
  // another OK.
  CDbInserDlg dialog(columns, Place());
  dialog.Row(0)->SetValue(missing);
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(boxes_.texts.size(), 1) << "the system's error";
  EXPECT_TRUE(boxes_.texts[0].contains(missing));
  // The row is selected before the file is read, so it is the current one when the error appears.
  EXPECT_EQ(dialog.Grid()->GetCurSel(), dialog.Row(0));

  boxes_.texts.clear();
  dialog.Row(0)->SetValue(empty);
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(boxes_.texts.isEmpty()) << "an empty file stops without a message";

  // "..." chooses the file.
  chosen_ = good;
  // No file dialog opens, because the chooser from Place answers with chosen_ instead.
  dialog.Row(0)->OnClickButton({});
  EXPECT_EQ(dialog.Row(0)->GetValue().toString(), good);
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(dialog.Result().size(), 1u);
  const DbFieldValue& value = dialog.Result()[0];
  // The value holds the full path, while the file part holds the bytes and the bare name.
  EXPECT_EQ(std::get<QString>(value.value), good);
  EXPECT_EQ(value.file.bytes, QByteArray("%PDF-1.4 body", 13));
  EXPECT_EQ(value.file.file_name, QStringLiteral("scan one.pdf"));

  // No path: an empty entry, nothing read.
  CDbInserDlg none(columns, Place());
  // An untouched file row is accepted: TakeValue returns before it reads anything.
  none.accept();
  ASSERT_EQ(none.result(), QDialog::Accepted);
  EXPECT_EQ(std::get<QString>(none.Result()[0].value), QString());
  EXPECT_TRUE(none.Result()[0].file.bytes.isEmpty());
}

TEST_F(DbInsertDialogTest, DateRowsShowAndEditInTheCurrentDateFormat) {
  const QDateTime when(QDate(2024, 5, 6), QTime(14, 30, 15));
  // The editor's format writes a date exactly as the cells show it, for every index.
  for (int index = 0; index <= 8; ++index) {
    EXPECT_EQ(when.toString(DbDateEditFormat(index, true)), FormatOleDateTime(when, index)) << index;
    EXPECT_EQ(when.date().toString(DbDateEditFormat(index, false)), FormatOleDate(when.date(), index)) << index;
  }
  EXPECT_EQ(DbDateEditFormat(4, true), QStringLiteral("MM/dd/yyyy HH:mm:ss"));
  EXPECT_EQ(DbDateEditFormat(8, false), QStringLiteral("yy.MM.dd"));

  // Has to be set before the dialog is built, as the constructor hands the index to each date row;
  // 4 is MM/dd/yyyy.
  date_format_ = 4;
  CDbInserDlg dialog(WithFixed({Column(kDbKindDateTime, "When"), Column(kDbKindDate, "Day")}), Place());
  dialog.resize(600, 400);
  dialog.show();
  auto* stamp = dynamic_cast<CPropertyGridDateTimeProperty*>(dialog.Row(0));
  auto* day = dynamic_cast<CPropertyGridDateTimeProperty*>(dialog.Row(1));
  ASSERT_TRUE(stamp && day);
  // Both rows get the same moment, so the two texts below differ only by the time part.
  stamp->SetValue(when);
  day->SetValue(when);
  EXPECT_EQ(stamp->FormatProperty(), QStringLiteral("05/06/2024 14:30:15"));
  EXPECT_EQ(day->FormatProperty(), QStringLiteral("05/06/2024"));

  // Editing opens the picker over the value cell; Enter ends the edit with its date.
  ASSERT_TRUE(dialog.Grid()->EditItem(stamp));
  CDateTimePropertyCtrl* editor = stamp->Editor();
  ASSERT_NE(editor, nullptr);
  // The first user column has index 3 in the full list, and 997 + 3 gives 1000.
  EXPECT_EQ(editor->objectName(), QStringLiteral("1000"));
  EXPECT_EQ(editor->displayFormat(), QStringLiteral("MM/dd/yyyy HH:mm:ss"));
  EXPECT_EQ(editor->dateTime(), when);
  // The picker starts where the name column ends, so it leaves the row's name visible.
  EXPECT_EQ(editor->geometry().left(), dialog.Grid()->NameColumnWidth());
  const QDateTime edited(QDate(2023, 12, 31), QTime(23, 59, 59));
  editor->setDateTime(edited);
  QTest::keyClick(editor, Qt::Key_Return);
  // Asks the row again instead of using `editor`, which may be gone once the edit has ended.
  EXPECT_EQ(stamp->Editor(), nullptr);
  EXPECT_EQ(dialog.Grid()->EditedProperty(), nullptr);
  EXPECT_EQ(stamp->GetValue().toDateTime(), edited);

  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  // The date set in the picker reaches the result, so Enter stored it in the row and did not just
  // close the editor.
  EXPECT_EQ(std::get<QDateTime>(dialog.Result()[0].value), edited);
  EXPECT_EQ(std::get<QDateTime>(dialog.Result()[1].value).date(), when.date());
}

TEST_F(DbInsertDialogTest, TheNameColumnKeepsThirtyPercentOfTheGrid) {
  CDbInserDlg dialog(WithFixed({Column(kDbKindText, "Note")}), Place());
  dialog.show();
  // The widths go up and then down, so both growing and shrinking are checked.
  for (int width : {500, 900, 361}) {
    dialog.resize(width, 400);
    // Lets pending layout and resize events run before the widths are read.
    QApplication::processEvents();
    CDbPropertyGridCtrl* grid = dialog.Grid();
    // The same integer division as in resizeEvent, so both sides round down alike: a viewport of
    // 361 gives 108.
    EXPECT_EQ(grid->NameColumnWidth(), grid->viewport()->width() * 30 / 100) << width;
    EXPECT_GT(grid->width(), width / 2) << "the grid follows the dialog";
  }
}

TEST_F(DbInsertDialogTest, TheInsertStepRunsTheDialogAndAnswersItsValues) {
  const std::vector<DbColumn> columns = WithFixed({Column(kDbKindText, "Note", "~"), Column(kDbKindInt32, "Count")});
  QWidget owner;
  // One step serves both runs below. It builds a new dialog each time, so the second run can learn
  // of the first only through the profile.
  const DbAskInsertValues ask = MakeDbInsertDialogStep(Place(), [&owner] { return &owner; });

  // Has to be registered before `ask` is called, which returns only when the dialog closes.
  WhenInsertDialogOpens([](CDbInserDlg& dialog) {
    dialog.Row(0)->SetValue(QStringLiteral("hello"));
    PressInsertDialogButton(dialog, 1);
  });
  const std::optional<std::vector<DbFieldValue>> values = ask(columns);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ(std::get<QString>((*values)[0].value), QStringLiteral("hello"));
  // Count was not touched; its empty entry comes back as 0.
  EXPECT_EQ(std::get<QString>((*values)[1].value), QStringLiteral("0"));
  EXPECT_EQ(Kept("Note"), "hello");

  WhenInsertDialogOpens([&owner](CDbInserDlg& dialog) {
    EXPECT_EQ(dialog.parentWidget(), &owner) << "opened over the owner";
    dialog.Row(0)->SetValue(QStringLiteral("not kept"));
    PressInsertDialogButton(dialog, 2);
  });
  // Cancel gives no value list at all, which differs from the empty list of a table without user
  // columns.
  EXPECT_FALSE(ask(columns).has_value()) << "Cancel: no values, nothing stored";
  // Still the input of the first run, as the cancelled one must not replace it.
  EXPECT_EQ(Kept("Note"), "hello");
}

}  // namespace
