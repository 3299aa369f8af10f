// The preset machinery over the automatic counting dialog and the options presets: the
// menu, saving, loading, the name dialog, management and the files.
#include "count_presets.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "count_auto_fixture.h"
#include "count_otsu_dialog.h"
#include "modal_helper.h"
#include "preset_test_records.h"
#include "test_message_sink.h"
#include "xlate.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// Compared as a whole, so a failed check covers an item's text and its command together.
struct MenuItem {
  QString text;
  int command;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};
// GoogleTest finds this operator by argument type and prints text and command instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const MenuItem& m) {
  return os << m.text.toStdString() << " " << m.command;
}

// The menu a Preset button would show, item by item (separators as empty texts).
std::vector<MenuItem> MenuOf(CCountPresetMenuButton* button) {
  // The menu exists only while ShowMenu runs, so the texts are copied out inside the callback. A
  // separator has no data and yields command 0.
  std::vector<MenuItem> items;
  button->choose = [&items](QMenu& menu) {
    for (const QAction* a : menu.actions()) items.push_back({a->isSeparator() ? QString() : a->text(), a->data().toInt()});
    return 0;
  };
  // Called directly rather than by a click, so no commandChosen signal is sent and the dialog
  // under test does nothing.
  button->ShowMenu();
  // The callback refers to the local `items` and must not outlive this call.
  button->choose = nullptr;
  return items;
}

// Presses the button and picks `command` from its menu.
void Choose(CCountPresetMenuButton* button, int command) {
  // Answers without checking that the menu offers the command, which lets a test send one beyond
  // the list. The click then takes the real path through commandChosen.
  button->choose = [command](QMenu&) { return command; };
  button->click();
  button->choose = nullptr;
}

// Types `name` into the next modal name dialog and confirms it.
void NameNextPreset(const QString& name) {
  // Has to be set up before the action that opens the dialog, because that action blocks in the
  // modal loop until the dialog closes.
  WhenModalOpens([name](QDialog* d) {
    auto* dialog = qobject_cast<CNameDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->Edit()->setText(name);
    dialog->accept();
  });
}

// A missing value comes back as an empty vector, so it can't be told from a stored empty one.
std::vector<uint8_t> StoredValue(const ProfileStore& p, const CountPresetStorage& at) {
  return p.GetProfileBinary(at.section, at.value).value_or(std::vector<uint8_t>());
}

// Replaces the file dialog with a fixed answer and collects messages, so import and export run
// without a user.
struct PresetFixture : AutoFixture {
  RecordingMessageSink messages;
  QString chosenFile;
  explicit PresetFixture(Dib picture = DiscsPicture({{30, 30}, {80, 30}, {150, 100}}, {{40, 110}}))
      : AutoFixture(std::move(picture)) {
    // Reads chosenFile at the time of the call: a test can change it between imports, and while it
    // is empty the dialog counts as cancelled.
    TheCountPresetFileChooser() = [this](QWidget*, bool, const QString&) { return chosenFile; };
  }
  // The chooser is shared by the whole process and its function holds `this`, so it has to be
  // dropped before the fixture goes.
  ~PresetFixture() { TheCountPresetFileChooser() = CountPresetFileChooser(); }
  QString File(const char* name) const { return temp.filePath(QString::fromLatin1(name)); }
  // Writes straight to the profile; call it before Open() if the dialog is to start with these
  // presets.
  void StoreAuto(const std::vector<CountAutoSave>& list) {
    profile.WriteProfileBinary("CountAutoDlg", "preset1", SerializeCountAutoPresets(list));
  }
};

TEST(CountPresets, TheMenuShowsNamesAsWrittenAfterSaveAndManagement) {
  QMenu menu;
  // The indexes 0 and 3 have a gap on purpose: the second item's command must be 31529 + 3 =
  // 31532, not 31530.
  FillCountPresetMenu(menu, {{0, QStringLiteral("R&D")}, {3, QStringLiteral("&&x")}});
  ASSERT_EQ(menu.actions().size(), 5);
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("&Save..."));
  EXPECT_EQ(menu.actions()[0]->data().toInt(), kCmdPresetSave);
  EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("&Management..."));
  EXPECT_EQ(menu.actions()[1]->data().toInt(), kCmdPresetManage);
  EXPECT_TRUE(menu.actions()[2]->isSeparator());
  EXPECT_EQ(menu.actions()[3]->text(), QStringLiteral("R&&D")) << "shown as R&D, not R with D underlined";
  EXPECT_EQ(menu.actions()[3]->data().toInt(), 31529);
  // Each '&' is doubled on its own, so two in the name become four in the text.
  EXPECT_EQ(menu.actions()[4]->text(), QStringLiteral("&&&&x"));
  EXPECT_EQ(menu.actions()[4]->data().toInt(), 31532);
  // A menu built again holds no items of the time before.
  FillCountPresetMenu(menu, {});
  EXPECT_EQ(menu.actions().size(), 3);
  // The edges of the range: 31529 and 31560 are the first and last load commands, 31528 saves and
  // 31561 opens the management dialog.
  EXPECT_EQ(PresetOfCommand(31529), 0u);
  EXPECT_EQ(PresetOfCommand(31560), 31u);
  EXPECT_FALSE(PresetOfCommand(31561));
  EXPECT_FALSE(PresetOfCommand(31528));
}

TEST(CountPresets, ThirtyTwoSavesFillTheMenuAndAThirtyThirdDoesNothing) {
  PresetFixture f;
  f.Classes() = {RangeClass("red", kRed)};
  CCountAutoDlg* d = f.Open();
  for (int i = 0; i < kMaxCountPresets; ++i) {
    // The name's handler goes first, since the save that follows doesn't return until its dialog
    // is closed.
    NameNextPreset(QStringLiteral("p%1").arg(i));
    Choose(d->PresetButton(), kCmdPresetSave);
  }
  ASSERT_EQ(d->Presets().size(), 32u);
  // Each save stores the full list, so the profile must agree with the dialog without any further
  // step.
  EXPECT_EQ(ParseCountAutoPresets(StoredValue(f.profile, kCountAutoPresetStorage)), d->Presets());
  EXPECT_EQ(d->Presets()[7].bits, 24);
  EXPECT_EQ(d->Presets()[7].classes, f.Classes());
  const std::vector<MenuItem> menu = MenuOf(d->PresetButton());
  // 32 presets after Save, Management and the separator; the load items therefore start at
  // position 3.
  ASSERT_EQ(menu.size(), 35u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(menu[size_t(3 + i)], (MenuItem{QStringLiteral("p%1").arg(i), 31529 + i}));
  bool asked = false;
  // Rejects the dialog if one does appear, so a failure shows up in `asked` instead of blocking
  // the test.
  WhenModalOpens([&asked](QDialog* dialog) {
    asked = true;
    dialog->reject();
  });
  Choose(d->PresetButton(), kCmdPresetSave);
  Settle();
  EXPECT_FALSE(asked) << "a full list asks for no name";
  EXPECT_EQ(d->Presets().size(), 32u);
}

TEST(CountPresets, TheMenuOffersThePresetsOfThePicturesBitCountByTheirFullIndex) {
  // The picture has 48 bits, which decides which of the stored presets the menu offers.
  PresetFixture f(fixtures::Blank(kWidth, kHeight, 48));
  const CountAutoSave deep = AutoPresets()[1];  // saved on 48 bits
  // Each preset's first class carries the preset's name, so a load shows which one it was.
  auto named = [](CountAutoSave s, const char* name, int32_t bits) {
    s.name = QString::fromLatin1(name);
    s.bits = bits;
    s.classes[0].name = s.name;
    return s;
  };
  // Only "two" and "five" match the picture. Their positions in the menu are 0 and 1, but their
  // commands must be 31529 + 2 and 31529 + 5.
  const std::vector<CountAutoSave> list = {named(deep, "zero", 24), named(deep, "one", 24), named(deep, "two", 48),
                                           named(deep, "three", 24), named(deep, "four", 36), named(deep, "five", 48)};
  f.StoreAuto(list);  // 48-bit presets at positions 2 and 5 only
  CCountAutoDlg* d = f.Open();
  const std::vector<MenuItem> menu = MenuOf(d->PresetButton());
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_EQ(menu[3], (MenuItem{QStringLiteral("two"), 31531}));
  EXPECT_EQ(menu[4], (MenuItem{QStringLiteral("five"), 31534}));

  // Created before the load so that the run it causes is counted.
  SegmentationRecord record;
  Choose(d->PresetButton(), 31534);
  EXPECT_EQ(f.Classes(), list[5].classes);
  EXPECT_EQ(d->List()->Rows()->rowCount(), 2) << "one row per loaded class";
  // Lets pending work finish, so that a second run would be seen as well.
  Settle();
  EXPECT_EQ(record.Runs(), 1) << "loading asks for one run";
  // Emptied first, so the classes compared next can only come from the second load.
  f.Classes().clear();
  Choose(d->PresetButton(), 31531);
  EXPECT_EQ(f.Classes(), list[2].classes);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("two"));
  f.Classes().clear();
  // 31535 is a valid load command, but index 6 lies just past a list of six. The cleared class
  // list must stay empty.
  Choose(d->PresetButton(), 31529 + 6);  // beyond the list
  EXPECT_TRUE(f.Classes().empty());
}

TEST(CountPresets, APresetOfAnotherBitCountIsNotOfferedButManaged) {
  PresetFixture f(fixtures::Blank(kWidth, kHeight, 48));
  f.StoreAuto({AutoPresets()[0]});  // saved on 24 bits
  CCountAutoDlg* d = f.Open();
  // Save, Management and the separator alone.
  EXPECT_EQ(MenuOf(d->PresetButton()).size(), 3u);
  // Loads its own list from the profile and knows nothing of the picture, so the 24-bit preset
  // appears.
  CCountAutoPresetDlg manage(&f.profile, d);
  manage.InitList();
  EXPECT_EQ(manage.List()->rowCount(), 1);
}

TEST(CountPresets, LoadingReplacesTheClassListAndRebuildsTheRows) {
  PresetFixture f;
  f.StoreAuto(AutoPresets());
  f.Classes() = {RangeClass("a", kRed), RangeClass("b", kRed), RangeClass("c", kRed)};
  CCountAutoDlg* d = f.Open();
  // The preset has a single class, so row 2 no longer exists after the load and a kept selection
  // would point past the end.
  d->List()->selectRow(2);
  Choose(d->PresetButton(), 31529);
  ASSERT_EQ(f.Classes(), AutoPresets()[0].classes);
  EXPECT_EQ(d->List()->Rows()->rowCount(), 1);
  EXPECT_FALSE(d->Button(1131)->isEnabled()) << "the selection went with the rows";
  // The loaded list is the view's own copy.
  f.Classes()[0].name = QStringLiteral("edited");
  EXPECT_EQ(d->Presets()[0].classes[0].name, QStringLiteral("Kerne"));
}

TEST(CountPresets, NoPresetLoadsWhileAMethodDialogEditsAClass) {
  PresetFixture f;
  f.StoreAuto(AutoPresets());
  f.Classes() = {RangeClass("a", kRed), MethodClass("dark", MethodOtsuDark)};
  CCountAutoDlg* d = f.Open();
  d->List()->selectRow(1);
  // Returns with the method dialog still open, which is the state the load has to respect.
  d->OnEditClass();
  ASSERT_NE(d->OtsuDialog(), nullptr);
  // The preset has one class, while the open dialog edits the one at index 1. Replacing the list
  // now would leave it without its class.
  Choose(d->PresetButton(), 31529);
  EXPECT_EQ(f.Classes().size(), 2u) << "the list the method dialog edits stays";
  d->OtsuDialog()->CategoryEdit()->setText(QStringLiteral("edited"));
  d->OtsuDialog()->OnOK();
  Settle();
  // OK in the method dialog must write to the class it was opened for and leave its neighbour
  // alone.
  ASSERT_EQ(f.Classes().size(), 2u);
  EXPECT_EQ(f.Classes()[1].name, QStringLiteral("edited"));
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("a"));
  // Once the method dialog has gone, presets load again.
  Choose(d->PresetButton(), 31529);
  EXPECT_EQ(f.Classes(), AutoPresets()[0].classes);
}

TEST(CountPresets, TheNameDialogKeepsNamesUniqueAndShort) {
  RecordingMessageSink messages;
  const QStringList taken = {QStringLiteral("Cells"), QStringLiteral("Pores")};
  // One row per attempt: the initial text, whether it is a rename, what is typed, and the name
  // expected if accepted.
  struct Case {
    const char* initial;
    bool renaming;
    QString typed;
    bool accepted;
    QString name;
  };
  // Longer than the limit of 64, which leaves room for 63 characters.
  const QString eighty(80, QLatin1Char('x'));
  // " Pores " shows that trimming comes before the comparison; otherwise the spaces would make the
  // name look unused.
  const Case cases[] = {
      {"Cells", true, QStringLiteral("Cells"), true, QStringLiteral("Cells")},  // its own name
      {"Cells", true, QStringLiteral(" Pores "), false, {}},                    // another preset's
      {"Cells", true, QStringLiteral("pores"), true, QStringLiteral("pores")},  // letter case differs
      {"", false, QStringLiteral("Cells"), false, {}},
      {"", false, eighty, true, eighty.left(63)},
      // A proposed name is no own name: a taken proposal is refused like a typed one.
      {"Cells", false, QStringLiteral("Cells"), false, {}},
  };
  for (const Case& c : cases) {
    // The sink is shared by all cases, so each must start without the messages of the one before.
    messages.texts.clear();
    CCountPresetNameDlg dialog(QString::fromUtf8(c.initial), taken, c.renaming);
    // Called by hand because the dialog isn't run modally here; the edit field is needed before a
    // text can be set.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit()->text(), QString::fromUtf8(c.initial));
    dialog.Edit()->setText(c.typed);
    dialog.accept();
    // A refused name leaves the dialog open, so its result isn't Accepted.
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed.toStdString();
    if (c.accepted) {
      EXPECT_EQ(dialog.name, c.name);
      EXPECT_TRUE(messages.texts.isEmpty());
    } else {
      EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(xlate_string("ids_errsamename"))});
      EXPECT_EQ(messages.icons.back(), MessageIcon::Information);
    }
  }
  // OK stays off while the trimmed name is empty.
  CCountPresetNameDlg empty(QString(), taken, false);
  empty.OnInitDialog();
  empty.Edit()->setText(QStringLiteral("   "));
  EXPECT_FALSE(empty.OkButton()->isEnabled());
}

TEST(CountPresets, RenamingAndRemovingWorkOnTheWorkingListUntilOk) {
  PresetFixture f;
  f.StoreAuto(AutoPresets());
  // Taken before any change, as the reference for the two comparisons at the end.
  const std::vector<uint8_t> stored = StoredValue(f.profile, kCountAutoPresetStorage);
  CCountAutoPresetDlg d(&f.profile, nullptr);
  d.InitList();
  ASSERT_EQ(d.List()->rowCount(), 3);
  EXPECT_EQ(d.List()->item(2, 0)->text(), QStringLiteral("3"));
  EXPECT_EQ(d.List()->item(0, 1)->text(), QStringLiteral("Zellkerne größer"));
  EXPECT_FALSE(d.Button(1340)->isEnabled());
  EXPECT_FALSE(d.Button(1343)->isEnabled());
  EXPECT_TRUE(d.Button(1329)->isEnabled());
  d.List()->selectRow(1);
  EXPECT_TRUE(d.Button(1340)->isEnabled());
  NameNextPreset(QStringLiteral("renamed"));
  d.RenamePreset();
  EXPECT_EQ(d.Presets()[1].name, QStringLiteral("renamed"));
  EXPECT_EQ(d.List()->item(1, 1)->text(), QStringLiteral("renamed"));
  // No new selection is needed: renaming changes just the cell's text, so row 1 is still selected.
  d.RemovePreset();
  ASSERT_EQ(d.Presets().size(), 2u);
  // The former third preset has moved up to row 1.
  EXPECT_EQ(d.List()->item(1, 1)->text(), QStringLiteral("leer"));
  EXPECT_EQ(StoredValue(f.profile, kCountAutoPresetStorage), stored) << "nothing stored before OK";
  d.reject();
  EXPECT_EQ(StoredValue(f.profile, kCountAutoPresetStorage), stored) << "Cancel stores nothing";
}

TEST(CountPresets, TheManagementListGrowsWithTheDialog) {
  MemoryProfileStore profile;
  CCountOptionsPresetDlg d(&profile, nullptr);
  // The show event still runs, and InitList with it, but no window appears on the screen.
  d.setAttribute(Qt::WA_DontShowOnScreen);
  d.show();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Management"));
  // Measured after show(), since the anchors are set up there and changes of size are followed
  // only from then on.
  const QRect list = d.List()->geometry(), rename = d.Button(1340)->geometry(), ok = d.Button(1)->geometry();
  d.resize(d.size() + QSize(100, 60));
  // The list's upper left corner stays in place and its size takes up the full 100 by 60.
  EXPECT_EQ(d.List()->geometry(), list.adjusted(0, 0, 100, 60));
  EXPECT_EQ(d.Button(1340)->geometry(), rename.translated(100, 0)) << "the actions stay at the top right";
  EXPECT_EQ(d.Button(1)->geometry(), ok.translated(100, 60)) << "OK stays at the bottom right";
  EXPECT_EQ(d.List()->horizontalHeaderItem(1)->text(), QString::fromUtf8(xlate_string("ids_name")));
}

TEST(CountPresets, RemovingEveryPresetStoresTheEmptyList) {
  PresetFixture f;
  f.StoreAuto(AutoPresets());
  CCountAutoDlg* d = f.Open();
  ASSERT_EQ(d->Presets().size(), 3u);
  WhenModalOpens([&f](QDialog* dialog) {
    // The class is built from a template without Q_OBJECT, so qobject_cast can't be used.
    auto* manage = dynamic_cast<CCountAutoPresetDlg*>(dialog);
    ASSERT_NE(manage, nullptr);
    EXPECT_FALSE(f.view->Interaction()) << "other views' closing leaves this one's windows alone";
    while (manage->List()->rowCount() > 0) {
      // Must be repeated in each pass: RemovePreset refills the list without a selection, and
      // without a selected row it does nothing, so the loop would never end.
      manage->List()->selectRow(0);
      manage->RemovePreset();
    }
    EXPECT_FALSE(manage->Button(1329)->isEnabled()) << "nothing to export";
    // Goes through the overridden accept() to OnOK, the same way as the button, and so stores the
    // list.
    manage->accept();
  });
  EXPECT_TRUE(f.view->Interaction());
  // Blocks until the handler above has accepted the dialog; the checks below see the state after
  // it.
  Choose(d->PresetButton(), kCmdPresetManage);
  EXPECT_TRUE(f.view->Interaction()) << "the view's flag is back";
  EXPECT_TRUE(d->Presets().empty());
  // An empty list is stored as a value of its own. If nothing were written, the three old presets
  // would return at the next load.
  EXPECT_EQ(StoredValue(f.profile, kCountAutoPresetStorage), DigestedBlob("[]"));
  EXPECT_EQ(MenuOf(d->PresetButton()).size(), 3u) << "only Save and Management";
}

TEST(CountPresets, OneChangedByteInTheProfileEmptiesTheListAtTheNextLoad) {
  PresetFixture f;
  std::vector<uint8_t> blob = SerializeCountAutoPresets(AutoPresets());
  // Byte 40 lies behind the 16-byte digest, in the records, so the digest no longer matches them.
  blob[40] ^= 0x20;
  f.profile.WriteProfileBinary("CountAutoDlg", "preset1", blob);
  CCountAutoDlg* d = f.Open();
  EXPECT_TRUE(d->Presets().empty());
  EXPECT_EQ(MenuOf(d->PresetButton()).size(), 3u);
  // A value no longer than a digest is no list: whatever the dialog holds stays.
  std::vector<CountAutoSave> kept = AutoPresets();
  // Exactly as long as a digest, so it is taken as no list and `kept` stays. The changed blob
  // above is longer, is parsed, and gives an empty list instead.
  f.profile.WriteProfileBinary("CountAutoDlg", "preset1", std::vector<uint8_t>(16, 0));
  LoadCountAutoPresets(&f.profile, kept);
  EXPECT_EQ(kept, AutoPresets());
}

TEST(CountPresets, ExportThenImportRoundTripsTheList) {
  PresetFixture f;
  f.StoreAuto(AutoPresets());
  CCountAutoPresetDlg from(&f.profile, nullptr);
  from.InitList();
  f.chosenFile = f.File("classes.capst");
  from.ExportPresets();
  QFile file(f.chosenFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The tag is UTF-16 with the low byte first, 6 characters in 12 bytes. The length is given
  // because the text contains zero bytes.
  EXPECT_TRUE(bytes.startsWith(QByteArray(".\0c\0a\0p\0s\0t\0", 12)));

  // A second, empty profile makes sure the presets can reach this dialog only through the file.
  MemoryProfileStore other;
  CCountAutoPresetDlg to(&other, nullptr);
  to.InitList();
  EXPECT_EQ(to.List()->rowCount(), 0);
  to.ImportPresets();
  EXPECT_TRUE(f.messages.texts.isEmpty());
  EXPECT_EQ(to.Presets(), AutoPresets());
  EXPECT_EQ(to.List()->rowCount(), 3);
  EXPECT_FALSE(other.GetProfileBinary("CountAutoDlg", "preset1")) << "nothing reaches the profile before OK";
  // Stores the list under the same value that the load below reads.
  to.OnOK();
  std::vector<CountAutoSave> stored;
  LoadCountAutoPresets(&other, stored);
  EXPECT_EQ(stored, AutoPresets());
}

// Files that import nothing and leave the working list as it was.
TEST(CountPresets, RefusedImportsKeepTheWorkingList) {
  PresetFixture f;
  const QString format = QString::fromUtf8(xlate_string("ids_errfileformat"));
  const QString open = QString::fromUtf8(xlate_string("ids_erropenfile"));
  // Returns the path so that it can be used directly in the table. The file is closed when the
  // lambda ends, before any import opens it.
  auto write = [&f](const char* name, const std::vector<uint8_t>& bytes) {
    QFile file(f.File(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return f.File(name);
  };
  std::vector<uint8_t> changed = PresetFileBytes(u".copst", SerializeCountOptionPresets(OptionPresets()));
  // Alters the records but not the digest in front of them.
  changed.back() = ' ';
  // DigestedBlob supplies a matching digest, so the refusal has to come from reading the text and
  // not from the digest.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string nanList = JsonTextOf(SerializeCountOptionPresets(OptionPresets()));
  // Replaces six characters, the quotes included. If the text weren't found, replace() would
  // throw, so the case can't pass unchanged by accident.
  nanList.replace(nanList.find("\"12.5\""), 6, "\"nan\"");
  struct Case {
    const char* what;
    QString path;
    QStringList messages;
  };
  // Three outcomes: a format message, an open message for the missing file, and silence for a file
  // of 12 + 16 = 28 bytes, which holds nothing behind the digest.
  const Case cases[] = {
      {"an automatic counting file", write("a.capst", PresetFileBytes(u".capst", SerializeCountAutoPresets(AutoPresets()))),
       {format}},
      {"a digest that does not match", write("b.copst", changed), {format}},
      {"an empty list", write("c.copst", PresetFileBytes(u".copst", SerializeCountOptionPresets({}))), {format}},
      {"100,000 nested arrays", write("d.copst", PresetFileBytes(u".copst", DigestedBlob(deep))), {format}},
      {"a limit of nan", write("e.copst", PresetFileBytes(u".copst", DigestedBlob(nanList))), {format}},
      {"no file", f.File("missing.copst"), {open}},
      {"only the tag and a digest", write("g.copst", PresetFileBytes(u".copst", std::vector<uint8_t>(16, 1))), {}},
  };
  const std::vector<CountOptionsSave> before = OptionPresets();
  f.profile.WriteProfileBinary("CountOption", "preset", SerializeCountOptionPresets(before));
  CCountOptionsPresetDlg withList(&f.profile, nullptr);
  withList.InitList();
  for (const Case& c : cases) {
    // Cleared for each case, so the comparison also catches a second message.
    f.messages.texts.clear();
    f.chosenFile = c.path;
    withList.ImportPresets();
    EXPECT_EQ(f.messages.texts, c.messages) << c.what;
    // Every case starts from the same dialog, so a list damaged by one refusal would show up here
    // at once.
    EXPECT_EQ(withList.Presets(), before) << c.what;
    EXPECT_EQ(withList.List()->rowCount(), 2) << c.what;
  }
  // A file of 20 MiB is refused before it is read.
  {
    // Resizing gives the file its length of 20 * 1,048,576 = 20,971,520 bytes without writing
    // content. The inner block closes it before the import.
    QFile big(f.File("big.copst"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(20) << 20));
  }
  f.messages.texts.clear();
  f.chosenFile = f.File("big.copst");
  withList.ImportPresets();
  EXPECT_EQ(f.messages.texts, QStringList{format});
  EXPECT_EQ(withList.Presets(), before);
}

}  // namespace
}  // namespace kestrix
