// The column, value-list and options dialogs offscreen: what each accepts, what it
// refuses with which warning, and what it leaves in the record or the profile.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "db_column_dialog.h"
#include "db_option_dialog.h"
#include "db_show_dialog.h"
#include "db_sheet_wizard.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace {

template <class W = QWidget>
W* Control(QWidget* dialog, int id) {
  return dialog->findChild<W*>(QString::number(id));
}

QString Text(const char* id) { return xlate_qstring(id); }

std::vector<DbColumn> SampleColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Image"));
  DbColumn weight;
  weight.kind = kDbKindFixed;
  weight.name = QStringLiteral("Weight");
  weight.display_name = QStringLiteral("Mass");
  weight.decimals = 3;
  weight.default_value = QStringLiteral("1.5");
  columns.push_back(weight);
  DbColumn note;
  note.kind = kDbKindText;
  note.name = note.display_name = QStringLiteral("Note");
  note.default_value = QStringLiteral("~");
  note.value_list = QStringLiteral("red;green");
  note.exclusive = true;
  columns.push_back(note);
  return columns;
}

void SelectKind(QWidget* dialog, int16_t kind) {
  auto* kinds = Control<QComboBox>(dialog, 1143);
  kinds->setCurrentIndex(kinds->findData(int(kind)));
}

TEST(DbColumnDialog, OkFollowsTheIdentifierRule) {
  const std::vector<DbColumn> columns = SampleColumns();
  DbColumn column;
  CDbColumnDlg dialog(columns, -1, true, column);
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "a new column starts without an identifier";
  const std::pair<const char*, bool> cases[] = {{"", false},     {"2Width", false}, {"my_width", false},
                                                {"Br\u00e4ite", false}, {"a-b", false}, {"Width2", true},
                                                {"  Size ", true}};
  for (const auto& [identifier, enabled] : cases) {
    Control<QLineEdit>(&dialog, 1039)->setText(QString::fromUtf8(identifier));
    EXPECT_EQ(dialog.OkButton()->isEnabled(), enabled) << identifier;
  }
}

TEST(DbColumnDialog, OpeningShowsTheKindsAndFollowsTheKind) {
  const std::vector<DbColumn> columns = SampleColumns();
  DbColumn column;
  CDbColumnDlg dialog(columns, -1, true, column);
  auto* kinds = Control<QComboBox>(&dialog, 1143);
  ASSERT_EQ(kinds->count(), 10);
  const int16_t order[] = {kDbKindText,  kDbKindSmallInt, kDbKindInt32,    kDbKindInt64, kDbKindFloat,
                           kDbKindFixed, kDbKindFile,     kDbKindDateTime, kDbKindDate,  kDbKindBool};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kinds->itemData(i).toInt(), order[i]) << i;
  EXPECT_EQ(kinds->currentIndex(), 0);
  EXPECT_EQ(Control<QLineEdit>(&dialog, 1050)->text(), QStringLiteral("2"));
  EXPECT_EQ(Control<QComboBox>(&dialog, 1147)->itemText(0), QStringLiteral("[%1]").arg(Text("ids_lastinput")));
  struct Case {
    int16_t kind;
    bool values, index, decimals;
  };
  const Case cases[] = {{kDbKindText, true, true, false},   {kDbKindSmallInt, true, true, false},
                        {kDbKindFixed, true, true, true},   {kDbKindFile, false, false, false},
                        {kDbKindDate, false, true, false},  {kDbKindBool, false, true, false}};
  for (const Case& c : cases) {
    SelectKind(&dialog, c.kind);
    EXPECT_EQ(Control(&dialog, 1092)->isEnabled(), c.values) << c.kind;
    EXPECT_EQ(Control(&dialog, 1147)->isEnabled(), c.values) << c.kind;
    EXPECT_EQ(Control(&dialog, 1059)->isEnabled(), c.index) << c.kind;
    EXPECT_EQ(Control(&dialog, 1050)->isEnabled(), c.decimals) << c.kind;
    EXPECT_EQ(Control(&dialog, 1149)->isEnabled(), c.decimals) << c.kind;
  }
}

// Each refused input: its warning, the dialog open, the record untouched.
TEST(DbColumnDialog, RefusedInputsKeepTheDialogOpen) {
  struct Case {
    const char* name;
    int16_t kind;
    const char* identifier;
    const char* display;
    const char* decimals;  // null: as opened
    const char* default_text;
    QString warning;
    int focus;
  };
  const Case cases[] = {
      {"same id, other case", kDbKindText, "weight", "", nullptr, "", Text("ids_errsameid"), 1039},
      {"same display name", kDbKindText, "Size", "mass", nullptr, "", Text("ids_errsamename"), 1041},
      {"display name taken by an identifier's default", kDbKindText, "Size", "NOTE", nullptr, "",
       Text("ids_errsamename"), 1041},
      {"decimals 21", kDbKindFixed, "Size", "", "21", "", Text("ids_outofrange"), 1050},
      {"decimals empty", kDbKindFixed, "Size", "", "", "", Text("ids_integerinvalid"), 1050},
      {"smallint default 40000", kDbKindSmallInt, "Size", "", nullptr, "40000",
       xlate_qformat("ids_intminmax", -32768, 32767), 1147},
      {"int32 default 3000000000", kDbKindInt32, "Size", "", nullptr, "3000000000",
       xlate_qformat("ids_intminmax", -2147483647 - 1, 2147483647), 1147},
      {"integer default with letters", kDbKindInt64, "Size", "", nullptr, "12abc", Text("ids_integerinvalid"), 1147},
      {"number default", kDbKindFloat, "Size", "", nullptr, "1,5x", Text("ids_inputv"), 1147},
  };
  const std::vector<DbColumn> columns = SampleColumns();
  for (const Case& c : cases) {
    RecordingMessageSink sink;
    DbColumn column;
    CDbColumnDlg dialog(columns, -1, true, column);
    SelectKind(&dialog, c.kind);
    Control<QLineEdit>(&dialog, 1039)->setText(QString::fromUtf8(c.identifier));
    Control<QLineEdit>(&dialog, 1041)->setText(QString::fromUtf8(c.display));
    if (c.decimals) Control<QLineEdit>(&dialog, 1050)->setText(QString::fromUtf8(c.decimals));
    if (*c.default_text) Control<QComboBox>(&dialog, 1147)->setEditText(QString::fromUtf8(c.default_text));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
    EXPECT_EQ(sink.texts, QStringList{c.warning}) << c.name;
    EXPECT_TRUE(column.name.isEmpty()) << c.name << ": the record is filled on OK only";
    EXPECT_EQ(dialog.focusWidget(), Control(&dialog, c.focus)) << c.name;
  }
}

TEST(DbColumnDialog, EnumerationOnlyDefaultMustBeAValue) {
  const std::vector<DbColumn> columns = SampleColumns();
  DbColumn note = columns[4];
  for (const auto& [text, accepted] : {std::pair{"blue", false}, std::pair{"green", true}}) {
    RecordingMessageSink sink;
    CDbColumnDlg dialog(columns, 4, false, note);
    Control<QComboBox>(&dialog, 1147)->setEditText(QString::fromUtf8(text));
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, accepted) << text;
    EXPECT_EQ(sink.texts, accepted ? QStringList() : QStringList{Text("ids_inputv")}) << text;
  }
  EXPECT_EQ(note.default_value, QStringLiteral("green"));
}

TEST(DbColumnDialog, AddFillsTheRecord) {
  const std::vector<DbColumn> columns = SampleColumns();
  struct Case {
    int16_t kind;
    const char* default_text;  // null: the "last input" entry
    bool index_box;
    const char* default_value;
    bool indexed;
    int32_t decimals;
  };
  const Case cases[] = {{kDbKindText, nullptr, true, "~", true, 0},
                        {kDbKindInt32, " 42 ", false, "42", false, 0},
                        {kDbKindInt32, "", false, "", false, 0},
                        {kDbKindFixed, "2.25", true, "2.25", true, 4},
                        {kDbKindFile, "ignored", true, "~", false, 0},
                        {kDbKindBool, nullptr, false, "~", false, 0}};
  for (const Case& c : cases) {
    RecordingMessageSink sink;
    DbColumn column;
    column.order = -1;
    column.value_list = QStringLiteral("left;over");
    CDbColumnDlg dialog(columns, -1, true, column);
    SelectKind(&dialog, c.kind);
    Control<QLineEdit>(&dialog, 1039)->setText(QStringLiteral(" Size2 "));
    if (c.kind == kDbKindFixed) Control<QLineEdit>(&dialog, 1050)->setText(QStringLiteral("4"));
    if (c.default_text) Control<QComboBox>(&dialog, 1147)->setEditText(QString::fromUtf8(c.default_text));
    Control<QCheckBox>(&dialog, 1059)->setChecked(c.index_box);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.kind << " " << sink.texts.join(u'|').toStdString();
    EXPECT_EQ(column.name, QStringLiteral("Size2"));
    EXPECT_EQ(column.display_name, QStringLiteral("Size2")) << "an empty display name takes the identifier";
    EXPECT_EQ(column.kind, c.kind);
    EXPECT_EQ(column.default_value, QString::fromUtf8(c.default_value)) << c.kind;
    EXPECT_EQ(column.indexed, c.indexed) << c.kind;
    EXPECT_EQ(column.decimals, c.decimals) << c.kind;
    EXPECT_EQ(column.order, -1) << "fields the dialog does not show stay";
    EXPECT_EQ(column.value_list.isEmpty(), !IsDbValueKind(c.kind)) << c.kind;
  }
}

TEST(DbColumnDialog, ModifyingAUserColumnShowsItAndKeepsItsKind) {
  const std::vector<DbColumn> columns = SampleColumns();
  DbColumn weight = columns[3];
  CDbColumnDlg dialog(columns, 3, false, weight);
  EXPECT_EQ(Control<QLineEdit>(&dialog, 1039)->text(), QStringLiteral("Weight"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, 1041)->text(), QStringLiteral("Mass"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, 1050)->text(), QStringLiteral("3"));
  EXPECT_EQ(Control<QComboBox>(&dialog, 1147)->currentText(), QStringLiteral("1.5"));
  EXPECT_EQ(Control<QComboBox>(&dialog, 1143)->currentData().toInt(), kDbKindFixed);
  for (int id : {1039, 1143}) EXPECT_FALSE(Control(&dialog, id)->isEnabled()) << id;
  for (int id : {1041, 1092, 1147, 1059, 1050, 1149}) EXPECT_TRUE(Control(&dialog, id)->isEnabled()) << id;
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  Control<QLineEdit>(&dialog, 1050)->setText(QStringLiteral("5"));
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(weight.decimals, 5);
  EXPECT_EQ(weight.display_name, QStringLiteral("Mass")) << "its own display name is not a clash";

  // A display name equal to the identifier shows as an empty edit when reopened.
  DbColumn note = columns[4];
  CDbColumnDlg again(columns, 4, false, note);
  EXPECT_TRUE(Control<QLineEdit>(&again, 1041)->text().isEmpty());
  EXPECT_EQ(Control<QComboBox>(&again, 1147)->currentIndex(), 0) << "the default ~ selects the last-input entry";
}

TEST(DbColumnDialog, FixedColumnsChangeOnlyTheirDisplayName) {
  const std::vector<DbColumn> columns = SampleColumns();
  for (int index = 0; index < 3; ++index) {
    DbColumn fixed = columns[size_t(index)];
    CDbColumnDlg dialog(columns, index, false, fixed);
    for (int id : {1039, 1143, 1147, 1059, 1092, 1050, 1149})
      EXPECT_FALSE(Control(&dialog, id)->isEnabled()) << index << " " << id;
    SelectKind(&dialog, kDbKindBool);  // even a changed list would not change the kind
    Control<QLineEdit>(&dialog, 1041)->setText(QStringLiteral("Renamed"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << index;
    DbColumn expected = columns[size_t(index)];
    expected.display_name = QStringLiteral("Renamed");
    EXPECT_EQ(fixed.kind, expected.kind) << index;
    EXPECT_EQ(fixed.default_value, expected.default_value) << index;
    EXPECT_EQ(fixed.indexed, expected.indexed) << index;
    EXPECT_EQ(fixed.display_name, expected.display_name) << index;
  }
}

TEST(DbColumnDialog, DefineStoresTheValueListJoined) {
  const std::vector<DbColumn> columns = SampleColumns();
  DbColumn column;
  CDbColumnDlg dialog(columns, -1, true, column);
  QStringList seen;
  dialog.value_dialog = [&seen](QStringList& values, int16_t kind, bool& exclusive) {
    seen = values;
    EXPECT_EQ(kind, kDbKindText);
    values = {QStringLiteral("a;b"), QStringLiteral("c")};
    exclusive = true;
    return true;
  };
  dialog.DefineValues();
  Control<QLineEdit>(&dialog, 1039)->setText(QStringLiteral("Tag"));
  Control<QComboBox>(&dialog, 1147)->setEditText(QStringLiteral("c"));
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(column.value_list, QStringLiteral("a$$b;c"));
  EXPECT_TRUE(column.exclusive);
  EXPECT_EQ(SplitValueList(column.value_list), (QStringList{QStringLiteral("a;b"), QStringLiteral("c")}));

  // A cancelled value dialog leaves the list as it was.
  DbColumn note = columns[4];
  CDbColumnDlg other(columns, 4, false, note);
  other.value_dialog = [](QStringList& values, int16_t, bool&) {
    values.clear();
    return false;
  };
  other.DefineValues();
  other.accept();
  EXPECT_EQ(note.value_list, QStringLiteral("red;green"));
}

TEST(DbValueDialog, EnumerationOnlyNeedsAValue) {
  QStringList values;
  bool exclusive = false;
  CDbValueDlg dialog(values, kDbKindText, exclusive);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  Control<QCheckBox>(&dialog, 1059)->setChecked(true);
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "enumeration-only with no values";
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(exclusive);
  int asked = 0;
  dialog.ask_value = [&asked](int16_t, const QStringList&) -> std::optional<QString> {
    return ++asked == 1 ? std::optional<QString>(QStringLiteral("x")) : std::nullopt;
  };
  dialog.AddValue();
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.AddValue();  // cancelled: nothing added
  EXPECT_EQ(values, QStringList{QStringLiteral("x")});
  EXPECT_EQ(dialog.List()->count(), 1);
  dialog.DeleteValue();  // nothing selected
  EXPECT_EQ(values.size(), 1);
  dialog.List()->setCurrentRow(0);
  dialog.DeleteValue();
  EXPECT_TRUE(values.isEmpty());
  EXPECT_EQ(dialog.List()->count(), 0);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  Control<QCheckBox>(&dialog, 1059)->setChecked(false);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(exclusive);
}

TEST(DbValueDialog, OpensOnTheValuesAndStoresTheFlag) {
  QStringList values{QStringLiteral("a;b"), QStringLiteral("c")};
  bool exclusive = true;
  CDbValueDlg dialog(values, kDbKindText, exclusive);
  ASSERT_EQ(dialog.List()->count(), 2);
  EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("a;b"));
  EXPECT_TRUE(Control<QCheckBox>(&dialog, 1059)->isChecked());
  Control<QCheckBox>(&dialog, 1059)->setChecked(false);
  dialog.accept();
  EXPECT_FALSE(exclusive);
}

TEST(DbValueNameDialog, ChecksTheValueForItsKind) {
  const QStringList existing{QStringLiteral("7"), QStringLiteral("seven")};
  struct Case {
    int16_t kind;
    QString typed;
    QString warning;  // empty: accepted
    MessageIcon icon;
  };
  const Case cases[] = {{kDbKindInt32, QStringLiteral("12abc"), Text("ids_integerinvalid"), MessageIcon::Warning},
                        {kDbKindSmallInt, QStringLiteral("70000"), xlate_qformat("ids_intminmax", -32768, 32767),
                         MessageIcon::Warning},
                        {kDbKindFloat, QStringLiteral("one"), Text("ids_inputv"), MessageIcon::Warning},
                        {kDbKindFixed, QStringLiteral("inf"), Text("ids_inputv"), MessageIcon::Warning},
                        {kDbKindInt32, QStringLiteral(" 7 "), Text("ids_errsamename"), MessageIcon::Information},
                        {kDbKindText, QStringLiteral("US$$"), Text("ids_dbvaluelist"), MessageIcon::Warning},
                        {kDbKindText, QStringLiteral("a$;b"), Text("ids_dbvaluelist"), MessageIcon::Warning},
                        {kDbKindText, QStringLiteral("a;b $5"), QString(), MessageIcon::Warning},
                        {kDbKindText, QStringLiteral("Seven"), QString(), MessageIcon::Warning},
                        {kDbKindFloat, QStringLiteral("-2.5e3"), QString(), MessageIcon::Warning},
                        {kDbKindText, QString(300, u'w'), QString(), MessageIcon::Warning}};
  for (const Case& c : cases) {
    RecordingMessageSink sink;
    CDbValueNameDlg dialog(c.kind, existing);
    EXPECT_EQ(dialog.windowTitle(), Text("ids_enum"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "no text yet";
    dialog.Edit()->setText(c.typed);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.warning.isEmpty()) << c.typed.left(20).toStdString();
    if (c.warning.isEmpty()) {
      EXPECT_TRUE(sink.texts.isEmpty()) << c.typed.left(20).toStdString();
      EXPECT_EQ(dialog.name, c.typed.trimmed().left(259));
    } else {
      EXPECT_EQ(sink.texts, QStringList{c.warning});
      EXPECT_EQ(sink.icons, std::vector<MessageIcon>{c.icon});
    }
  }
}

// The wizard's Add reaches the real column dialog once it is installed.
TEST(DbColumnDialog, InstalledAsTheWizardsColumnEditor) {
  InstallDbColumnDialog();
  ASSERT_TRUE(TheDbColumnEditor());
  std::vector<DbColumn> columns = SampleColumns();
  CDbStep2Page page(columns, TheDbColumnEditor());
  bool seen = false;
  QTimer::singleShot(0, [&seen] {
    auto* dialog = qobject_cast<CDbColumnDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    Control<QLineEdit>(dialog, 1039)->setText(QStringLiteral("Colour"));
    dialog->accept();
  });
  page.AddColumn();
  EXPECT_TRUE(seen);
  ASSERT_EQ(columns.size(), 6u);
  EXPECT_EQ(columns.back().name, QStringLiteral("Colour"));
  EXPECT_EQ(page.List()->topLevelItemCount(), 6);
  TheDbColumnEditor() = nullptr;
}

TEST(DbShowDialog, KeepsTwoColumnsShownAndStoresEachChange) {
  std::vector<DbColumn> columns = SampleColumns();
  columns[2].visible = false;
  std::vector<QString> saved;
  bool changed = false;
  CDbShowDlg dialog(columns, [&saved](const DbColumn& c) { saved.push_back(c.name + (c.visible ? u'+' : u'-')); },
                    changed);
  ASSERT_EQ(dialog.List()->count(), 5);
  EXPECT_EQ(dialog.List()->item(3)->text(), QStringLiteral("Mass")) << "display names in column order";
  EXPECT_EQ(dialog.List()->item(2)->checkState(), Qt::Unchecked);
  auto set = [&dialog](int row, bool on) { dialog.List()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); };
  for (int row : {0, 1, 3}) set(row, false);
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "one column shown";
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(saved.empty());
  set(2, true);
  EXPECT_TRUE(dialog.OkButton()->isEnabled()) << "two columns shown";
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(changed);
  EXPECT_EQ(saved, (std::vector<QString>{QStringLiteral("CID-"), QStringLiteral("CTIME-"), QStringLiteral("CIMAGE+"),
                                         QStringLiteral("Weight-")}));
  EXPECT_FALSE(columns[0].visible);
  EXPECT_TRUE(columns[2].visible);
  EXPECT_TRUE(columns[4].visible);

  // Nothing changed: nothing stored, the flag untouched.
  std::vector<QString> none;
  bool untouched = false;
  CDbShowDlg same(columns, [&none](const DbColumn& c) { none.push_back(c.name); }, untouched);
  same.accept();
  EXPECT_EQ(same.result(), QDialog::Accepted);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(untouched);
}

TEST(DbShowDialog, TheListFollowsTheDialogsCorners) {
  std::vector<DbColumn> columns = SampleColumns();
  bool changed = false;
  CDbShowDlg dialog(columns, nullptr, changed);
  dialog.show();
  const QRect list = dialog.List()->geometry(), ok = dialog.OkButton()->geometry();
  dialog.resize(dialog.width() + 100, dialog.height() + 60);
  QApplication::processEvents();
  EXPECT_EQ(dialog.List()->geometry().topLeft(), list.topLeft());
  EXPECT_EQ(dialog.List()->geometry().size(), list.size() + QSize(100, 60));
  EXPECT_EQ(dialog.OkButton()->geometry().topLeft(), ok.topLeft() + QPoint(50, 60)) << "bottom centre";
}

TEST(DbOptionDialog, OpensOnTheProfile) {
  struct Case {
    int search, decimal, date_format;
    int radio, decimals_entry, date_entry;
  };
  const Case cases[] = {{0, 2, 0, 1197, 2, 0}, {1, 9, 7, 1207, 6, 7}, {5, -3, 8, 1207, 0, -1}};
  for (const Case& c : cases) {
    MemoryProfileStore profile;
    profile.WriteProfileInt("Db", "Search", c.search);
    profile.WriteProfileInt("Db", "Decimal", c.decimal);
    CDbOptionDlg dialog(profile, c.date_format);
    EXPECT_TRUE(Control<QRadioButton>(&dialog, c.radio)->isChecked()) << c.search;
    EXPECT_EQ(Control<QComboBox>(&dialog, 1143)->currentIndex(), c.decimals_entry) << c.decimal;
    EXPECT_EQ(Control<QComboBox>(&dialog, 1147)->currentIndex(), c.date_entry) << c.date_format;
    EXPECT_EQ(Control<QComboBox>(&dialog, 1147)->count(), 8);
    EXPECT_EQ(Control<QComboBox>(&dialog, 1147)->itemText(4), QStringLiteral("MM/DD/YYYY"));
  }
}

TEST(DbOptionDialog, OkWritesTheProfileAndSaysWhatChanged) {
  MemoryProfileStore profile;
  {
    CDbOptionDlg dialog(profile, 0);
    dialog.accept();
    const DbOptionResult& r = dialog.Result();
    EXPECT_FALSE(r.search_changed || r.decimals_changed || r.date_format_changed) << "nothing changed";
    EXPECT_EQ(profile.GetProfileInt("Db", "Decimal", -1), 2);
    EXPECT_EQ(profile.GetProfileInt("Db", "Search", -1), 0);
    EXPECT_EQ(profile.GetProfileInt("Db", "DateFormat", -1), 0);
  }
  CDbOptionDlg dialog(profile, 0);
  Control<QRadioButton>(&dialog, 1207)->setChecked(true);
  Control<QComboBox>(&dialog, 1143)->setCurrentIndex(3);
  Control<QComboBox>(&dialog, 1147)->setCurrentIndex(5);
  dialog.accept();
  const DbOptionResult& r = dialog.Result();
  EXPECT_TRUE(r.search_changed && r.decimals_changed && r.date_format_changed);
  EXPECT_EQ(r.decimals, 3);
  EXPECT_EQ(profile.GetProfileInt("Db", "Decimal", -1), 3);
  EXPECT_EQ(profile.GetProfileInt("Db", "Search", -1), 1);
  EXPECT_EQ(profile.GetProfileInt("Db", "DateFormat", -1), 5);
  EXPECT_EQ(DbDecimalFormat(r.decimals), QStringLiteral("%.3f"));
  EXPECT_EQ(DbDecimalFormat(0), QStringLiteral("%.0f"));
}

}  // namespace
