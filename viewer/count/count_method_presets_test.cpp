// The method dialogs' presets: menus by bit count, management of every preset, files
// that cross between the colour-cube and Otsu kinds and between the histogram forms,
// and the export and import of every kind.
#include "count_method_presets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "color_button.h"
#include "count_auto_fixture.h"
#include "count_option_dialog.h"
#include "modal_helper.h"
#include "preset_test_records.h"
#include "test_message_sink.h"
#include "xlate.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// Returns the command number and text of each load item as a real menu holds them. The load items
// start at index 3; the three actions before them are skipped.
std::vector<std::pair<int, QString>> Items(const std::vector<CountPresetMenuEntry>& entries) {
  QMenu menu;
  FillCountPresetMenu(menu, entries);
  std::vector<std::pair<int, QString>> items;
  for (qsizetype i = 3; i < menu.actions().size(); ++i)
    items.emplace_back(menu.actions()[i]->data().toInt(), menu.actions()[i]->text());
  return items;
}

// A file that can't be opened gives an empty array, so a failed export shows up as a failed
// comparison in the test.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Supplies a memory profile, recorded messages and a temporary folder, and replaces the file
// chooser by one that answers with `chosen`. Export and import ask the same chooser, so a test
// sets `chosen` before each import that must not read the file exported last.
struct FilesFixture {
  MemoryProfileStore profile;
  RecordingMessageSink messages;
  QTemporaryDir temp;
  QString chosen;
  FilesFixture() {
    TheCountPresetFileChooser() = [this](QWidget*, bool, const QString&) { return chosen; };
  }
  // The chooser is global and its lambda holds this fixture's address, so it must be reset before
  // the fixture is gone.
  ~FilesFixture() { TheCountPresetFileChooser() = CountPresetFileChooser(); }
  template <class Save>
  void Store(const CountPresetStorage& at, const std::vector<Save>& list) {
    StoreCountPresets(&profile, at, list);
  }
  // Reads through a fresh list, so the result shows what the profile holds and not a dialog's
  // working list.
  template <class Save>
  std::vector<Save> Stored(const CountPresetStorage& at) {
    std::vector<Save> list;
    LoadCountPresets(&profile, at, list);
    return list;
  }
  // Exports the dialog's whole list to `name`.
  QString Export(CCountPresetDialog& dialog, const char* name) {
    // The path has to be set before ExportPresets, which asks the chooser for it. It stays set
    // afterwards.
    chosen = temp.filePath(QString::fromLatin1(name));
    dialog.InitList();
    dialog.ExportPresets();
    return chosen;
  }
};

TEST(CountMethodPresets, ColourCubeAndHistogramMenusOfferThePicturesBitCountOtsuOffersAll) {
  const std::vector<CountColorCubeSave> cubes = {{QStringLiteral("A"), {}, 24, 0, {}, {}},
                                                 {QStringLiteral("B"), {}, 48, 0, {}, {}},
                                                 {QStringLiteral("C"), {}, 24, 0, {}, {}}};
  using Items_ = std::vector<std::pair<int, QString>>;
  // Commands count from 31529 by position in the whole list: A is at 0 and C at 2, so C has 31531
  // although it is the second item shown.
  EXPECT_EQ(Items(ColorCubePresetMenu(cubes, 24)), (Items_{{31529, "A"}, {31531, "C"}}));
  EXPECT_EQ(Items(ColorCubePresetMenu(cubes, 48)), (Items_{{31530, "B"}}));
  std::vector<CountHistogramSave> histograms = HistogramPresets();  // 24, 48
  EXPECT_EQ(Items(HistogramPresetMenu(histograms, 48)), (Items_{{31530, "deep"}}));
  // The presets were saved on 24 and 48 bits; 36 matches neither, and the bit count must be equal,
  // not merely close.
  EXPECT_TRUE(HistogramPresetMenu(histograms, 36).empty());
  // A doubled ampersand is how Qt menu text shows one literal ampersand; a single one would mark a
  // shortcut letter.
  EXPECT_EQ(Items(OtsuPresetMenu(OtsuPresets())), (Items_{{31529, "dunkel"}, {31530, "A&&B"}}));

  FilesFixture f;
  f.Store(kColorCubePresetStorage, cubes);
  CCountColorCubePresetDlg manage(&f.profile, nullptr);
  manage.InitList();
  ASSERT_EQ(manage.List()->rowCount(), 3) << "management lists every bit count";
  EXPECT_EQ(manage.List()->item(1, 1)->text(), QStringLiteral("B"));
}

TEST(CountMethodPresets, AColourCubeFileImportsIntoTheOtsuPresetsButNotTheReverse) {
  FilesFixture f;
  f.Store(kColorCubePresetStorage, ColorCubePresets());
  f.Store(kOtsuPresetStorage, OtsuPresets());
  CCountColorCubePresetDlg cubes(&f.profile, nullptr);
  const QString cubeFile = f.Export(cubes, "cubes.ccpst");
  CCountOtsuPresetDlg otsu(&f.profile, nullptr);
  // Both files are written before either dialog imports, so each holds its own kind's original
  // presets.
  const QString otsuFile = f.Export(otsu, "otsu.ccpst");
  // The file opens with its extension as UTF-16 with the low byte first: six characters, 12 bytes.
  // The length is given because the literal contains zero bytes, at which a plain C string would
  // end.
  EXPECT_TRUE(FileBytes(cubeFile).startsWith(QByteArray(".\0c\0c\0p\0s\0t\0", 12)));

  f.chosen = cubeFile;
  otsu.ImportPresets();
  EXPECT_TRUE(f.messages.texts.isEmpty());
  // The size equals that of the imported list alone, so an import replaces the working list and
  // doesn't append to it.
  ASSERT_EQ(otsu.Presets().size(), ColorCubePresets().size());
  for (size_t i = 0; i < otsu.Presets().size(); ++i) {
    const CountColorCubeSave c = ColorCubePresets()[i];
    EXPECT_EQ(otsu.Presets()[i], (CountOtsuSave{c.name, c.category, c.color, c.extra}));
  }
  // Importing changes only the dialog's working list; OK is the step that writes it to the
  // profile.
  otsu.OnOK();
  EXPECT_EQ(f.Stored<CountOtsuSave>(kOtsuPresetStorage), otsu.Presets());

  f.chosen = otsuFile;
  cubes.ImportPresets();
  // Both kinds use the extension .ccpst, so the extension can't be what refuses this file. The
  // refusal has to come from the contents, and it must leave the working list as it was.
  EXPECT_EQ(f.messages.texts, QStringList{QString::fromUtf8(xlate_string("ids_errfileformat"))});
  EXPECT_EQ(cubes.Presets(), ColorCubePresets()) << "the working list stays";
}

TEST(CountMethodPresets, AHistogramFileOfTheHsvFormImportsIntoTheRgbFormUnchanged) {
  FilesFixture f;
  f.Store(kHistogramHsvPresetStorage, HistogramPresets());
  CCountHistogramPresetDlg hsv(&f.profile, false, nullptr);
  // The list is there before InitList is called: the constructor has already loaded it from the
  // profile.
  ASSERT_EQ(hsv.Presets(), HistogramPresets());
  EXPECT_FALSE(hsv.RgbMode());
  const QString file = f.Export(hsv, "forms.chpst");
  CCountHistogramPresetDlg rgb(&f.profile, true, nullptr);
  rgb.InitList();
  EXPECT_TRUE(rgb.Presets().empty()) << "the forms keep separate lists";
  f.chosen = file;
  rgb.ImportPresets();
  EXPECT_EQ(rgb.Presets(), HistogramPresets());
  rgb.OnOK();
  EXPECT_EQ(f.Stored<CountHistogramSave>(kHistogramRgbPresetStorage), HistogramPresets());
  // Storing the RGB list must leave the HSV value alone, since the two forms use different profile
  // sections.
  EXPECT_EQ(f.Stored<CountHistogramSave>(kHistogramHsvPresetStorage), HistogramPresets());
  // A colour-cube file is not a histogram file.
  f.Store(kColorCubePresetStorage, ColorCubePresets());
  CCountColorCubePresetDlg cubes(&f.profile, nullptr);
  f.chosen = f.Export(cubes, "cubes.ccpst");
  rgb.ImportPresets();
  // Comparing with a list of exactly one message also proves that the earlier import between the
  // two forms raised none.
  EXPECT_EQ(f.messages.texts, QStringList{QString::fromUtf8(xlate_string("ids_errfileformat"))});
}

// Writes the exported file, and the JSON text it holds, as seeds of the preset fuzz
// target when KX_COUNT_PRESET_SEEDS names a folder (run by hand).
void WriteFuzzSeeds(int kind, const QString& exported) {
  // Without the variable an ordinary test run writes no seeds.
  const QString folder = qEnvironmentVariable("KX_COUNT_PRESET_SEEDS");
  if (folder.isEmpty()) return;
  const QByteArray file = FileBytes(exported);
  // Every counting extension has six characters: 12 bytes, then the digest.
  const qsizetype head = 12 + qsizetype(kPresetDigestBytes);
  // Each export gives two seeds, told apart by their first byte: the kind for the bare JSON text,
  // and the kind plus 5 for the whole file. Kind 2 gives modes 2 and 7. The offset works because
  // the kinds run from 0 to 4, so a sixth kind would collide with mode 5.
  for (const auto& [mode, bytes] : {std::pair{kind, file.mid(head)}, std::pair{kind + 5, file}}) {
    QFile seed(QDir(folder).filePath(QStringLiteral("export_%1_%2").arg(kind).arg(mode == kind ? "json" : "file")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(QByteArray(1, char(mode)) + bytes);
  }
}

// Exports from a dialog over the filled profile and imports into a second dialog over an empty
// one, so the records compared at the end can only have come through the file. `make` builds the
// dialog over whichever store it is given. A failed ASSERT leaves only this helper, and the caller
// goes on with the next kind.
template <class Dlg>
void ExpectRoundTrip(FilesFixture& f, int kind, const std::function<std::unique_ptr<Dlg>(ProfileStore*)>& make,
                     const auto& list, const char* name) {
  std::unique_ptr<Dlg> from = make(&f.profile);
  ASSERT_EQ(from->Presets(), list) << name;
  const QString file = f.Export(*from, name);
  WriteFuzzSeeds(kind, file);
  // Declared before the dialog that points to it, so it is destroyed after that dialog.
  MemoryProfileStore elsewhere;
  std::unique_ptr<Dlg> to = make(&elsewhere);
  to->InitList();
  f.chosen = file;
  to->ImportPresets();
  EXPECT_EQ(to->Presets(), list) << name;
  EXPECT_EQ(to->List()->rowCount(), int(list.size())) << name;
}

// Every kind is stored first, because the helper expects its source dialog to find the full list
// in the profile. The second argument of each call is the kind number that also names the fuzz
// seeds.
TEST(CountMethodPresets, ExportThenImportRoundTripsEveryRecordOfEveryKind) {
  FilesFixture f;
  f.Store(kCountAutoPresetStorage, AutoPresets());
  f.Store(kCountOptionPresetStorage, OptionPresets());
  f.Store(kColorCubePresetStorage, ColorCubePresets());
  f.Store(kOtsuPresetStorage, OtsuPresets());
  f.Store(kHistogramRgbPresetStorage, HistogramPresets());
  // The kinds in the order the fuzz target numbers them.
  ExpectRoundTrip<CCountAutoPresetDlg>(
      f, 0, [](ProfileStore* p) { return std::make_unique<CCountAutoPresetDlg>(p, nullptr); }, AutoPresets(),
      "classes.capst");
  ExpectRoundTrip<CCountOptionsPresetDlg>(
      f, 1, [](ProfileStore* p) { return std::make_unique<CCountOptionsPresetDlg>(p, nullptr); }, OptionPresets(),
      "options.copst");
  ExpectRoundTrip<CCountColorCubePresetDlg>(
      f, 2, [](ProfileStore* p) { return std::make_unique<CCountColorCubePresetDlg>(p, nullptr); },
      ColorCubePresets(), "cubes.ccpst");
  ExpectRoundTrip<CCountOtsuPresetDlg>(
      f, 3, [](ProfileStore* p) { return std::make_unique<CCountOtsuPresetDlg>(p, nullptr); }, OtsuPresets(),
      "otsu.ccpst");
  ExpectRoundTrip<CCountHistogramPresetDlg>(
      f, 4, [](ProfileStore* p) { return std::make_unique<CCountHistogramPresetDlg>(p, true, nullptr); },
      HistogramPresets(), "histogram.chpst");
  // The message list is shared by all five round trips, so a single complaint from any of them
  // fails here.
  EXPECT_TRUE(f.messages.texts.isEmpty());
}

TEST(CountMethodPresets, SavingProposesTheCategoryAndStopsAtThirtyTwo) {
  FilesFixture f;
  std::vector<CountOtsuSave> list = OtsuPresets();
  f.Store(kOtsuPresetStorage, list);
  // Builds the preset from the name finally accepted, so the stored record carries the typed name
  // and not the proposal.
  auto make = [](const QString& name) { return CountOtsuSave{name, QStringLiteral("Poren"), 0x00FF00, {}}; };
  QString proposed;
  // The proposal is a preset's name already: refused, then another name is typed.
  WhenModalOpens([&f, &proposed](QDialog* d) {
    auto* name = static_cast<CNameDlg*>(d);
    proposed = name->Edit()->text();
    // The proposal "dunkel" belongs to a stored preset, so this first accept must leave the dialog
    // open with one message. Only the second accept, with a free name, closes it.
    name->accept();
    EXPECT_TRUE(d->isVisible()) << "a taken proposal is refused";
    EXPECT_EQ(f.messages.texts.size(), 1);
    name->Edit()->setText(QStringLiteral("neu"));
    name->accept();
  });
  ASSERT_TRUE(SaveMethodPreset<CountOtsuSave>(nullptr, nullptr, &f.profile, kOtsuPresetStorage, list,
                                              QStringLiteral("  dunkel "), make));
  EXPECT_EQ(proposed, QStringLiteral("dunkel"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2], make(QStringLiteral("neu")));
  // Saving writes the whole list at once, so the profile and the caller's list agree right after
  // the call.
  EXPECT_EQ(f.Stored<CountOtsuSave>(kOtsuPresetStorage), list);

  while (list.size() < 32) list.push_back(make(QStringLiteral("p%1").arg(list.size())));
  // The loop above fills only the list in memory up to 32, while the profile still holds three. A
  // store made by mistake would therefore show as a count other than 3 at the end.
  bool asked = false;
  WhenModalOpens([&asked](QDialog* d) {
    asked = true;
    // Closes a dialog that should not have opened, so that a failure is reported and the test
    // doesn't hang.
    d->reject();
  });
  EXPECT_FALSE(SaveMethodPreset<CountOtsuSave>(nullptr, nullptr, &f.profile, kOtsuPresetStorage, list,
                                               QStringLiteral("x"), make));
  // Lets queued events run before `asked` is read.
  QApplication::processEvents();
  EXPECT_FALSE(asked);
  EXPECT_EQ(list.size(), 32u);
  EXPECT_EQ(f.Stored<CountOtsuSave>(kOtsuPresetStorage).size(), 3u) << "nothing stored";
}

TEST(CountMethodPresets, ManagementReloadsTheMethodDialogsListOnOkOnly) {
  FilesFixture f;
  f.Store(kHistogramHsvPresetStorage, HistogramPresets());
  std::vector<CountHistogramSave> list;  // the method dialog's own copy, behind
  // The hook is set before the call because the management dialog is modal: the call returns only
  // after the dialog has closed.
  WhenModalOpens([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(ManageHistogramPresets(nullptr, nullptr, &f.profile, false, list));
  // The profile holds two presets, yet the list stays empty: after a cancel it is not loaded
  // again.
  EXPECT_TRUE(list.empty());
  WhenModalOpens([](QDialog* d) {
    auto* manage = dynamic_cast<CCountHistogramPresetDlg*>(d);
    ASSERT_NE(manage, nullptr);
    manage->List()->selectRow(0);
    manage->RemovePreset();
    manage->accept();
  });
  EXPECT_TRUE(ManageHistogramPresets(nullptr, nullptr, &f.profile, false, list));
  ASSERT_EQ(list.size(), 1u);
  // Row 0 was removed and the result accepted, so the reloaded list starts with the former second
  // preset.
  EXPECT_EQ(list[0], HistogramPresets()[1]);
  // The colour-cube and Otsu managements write their own values.
  WhenModalOpens([](QDialog* d) { d->accept(); });
  // Starts filled on purpose. After OK it is empty, which shows that reloading replaces the old
  // contents even when nothing is stored.
  std::vector<CountColorCubeSave> cubes = ColorCubePresets();
  EXPECT_TRUE(ManageColorCubePresets(nullptr, nullptr, &f.profile, cubes));
  EXPECT_TRUE(cubes.empty()) << "the profile held no colour-cube presets";
  // An empty list is stored as an empty JSON array with its digest; the value is not left missing.
  EXPECT_EQ(f.profile.GetProfileBinary("CountColorCubeDlg", "preset1"), DigestedBlob("[]"));
  WhenModalOpens([](QDialog* d) { d->accept(); });
  std::vector<CountOtsuSave> otsu;
  EXPECT_TRUE(ManageOtsuPresets(nullptr, nullptr, &f.profile, otsu));
  EXPECT_EQ(f.profile.GetProfileBinary("CountOtsuDlg", "preset1"), DigestedBlob("[]"));
}

// The Otsu and watershed dialog over a real view: its Preset and Options... buttons.
struct OtsuFixture : AutoFixture {
  CCountAutoDlg* dialog = nullptr;
  CCountOtsuDlg* otsu = nullptr;
  OtsuFixture() {
    // Stored before the dialogs are opened, so that the Otsu dialog finds the presets when it
    // loads its list.
    StoreCountPresets(&profile, kOtsuPresetStorage, OtsuPresets());
    dialog = Open();
    dialog->OnAddCommand(kCmdAddOtsuBright);
    otsu = dialog->OtsuDialog();
    // Qt treats the dialog as shown but puts no window on the screen.
    otsu->setAttribute(Qt::WA_DontShowOnScreen);
    Settle();
  }
};

TEST(CountMethodPresets, AnOtsuPresetLoadsItsClassButKeepsTheDialogsMethod) {
  OtsuFixture f;
  ASSERT_NE(f.otsu, nullptr);
  ASSERT_EQ(f.otsu->Presets(), OtsuPresets());
  std::vector<std::pair<int, QString>> items;
  // Stands in for the user's choice: it sees the filled menu and returns the command to run, here
  // 31529 for the first preset.
  f.otsu->PresetButton()->choose = [&items](QMenu& menu) {
    for (qsizetype i = 3; i < menu.actions().size(); ++i)
      items.emplace_back(menu.actions()[i]->data().toInt(), menu.actions()[i]->text());
    return 31529;
  };
  f.otsu->PresetButton()->click();
  EXPECT_EQ(items, (std::vector<std::pair<int, QString>>{{31529, "dunkel"}, {31530, "A&&B"}})) << "every preset";
  EXPECT_EQ(f.otsu->CategoryEdit()->text(), QStringLiteral("Poren"));
  EXPECT_EQ(f.otsu->classColor, 0x00C0FFu);
  EXPECT_EQ(f.otsu->options, LimitedOptions());
  // An Otsu preset holds a name, a category, a colour and options but no method, so loading one
  // can't change the method of the dialog.
  EXPECT_EQ(f.otsu->method, MethodOtsuBright);
  f.otsu->OnOK();
  Settle();
  ASSERT_EQ(f.Classes().size(), 1u);
  EXPECT_EQ(f.Classes()[0].param.method, MethodOtsuBright);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("Poren"));
  EXPECT_EQ(f.Classes()[0].extra, LimitedOptions());
}

TEST(CountMethodPresets, AnOtsuPresetIsSavedFromTheTrimmedCategoryWithTheViewsFlagCleared) {
  OtsuFixture f;
  f.otsu->CategoryEdit()->setText(QStringLiteral("  Körner "));
  QString proposed;
  WhenModalOpens([&f, &proposed](QDialog* d) {
    // The view's flag must be off while the name dialog is open and on again once the menu command
    // returns.
    EXPECT_FALSE(f.view->Interaction());
    proposed = static_cast<CNameDlg*>(d)->Edit()->text();
    d->accept();
  });
  f.otsu->OnPresetMenu(kCmdPresetSave);
  EXPECT_TRUE(f.view->Interaction());
  EXPECT_EQ(proposed, QStringLiteral("Körner"));
  std::vector<CountOtsuSave> stored;
  LoadOtsuPresets(&f.profile, stored);
  ASSERT_EQ(stored.size(), 3u);
  // The trimmed category serves twice: as the accepted name proposal and as the stored category.
  EXPECT_EQ(stored[2], (CountOtsuSave{QStringLiteral("Körner"), QStringLiteral("Körner"), f.otsu->classColor,
                                      f.otsu->options}));
  EXPECT_EQ(f.otsu->Presets(), stored);
}

TEST(CountMethodPresets, TheOtsuDialogsOptionsRunOverItsOwner) {
  OtsuFixture f;
  WhenModalOpens([&f](QDialog* d) {
    auto* options = dynamic_cast<CCountOptionDlg*>(d);
    ASSERT_NE(options, nullptr);
    // The options dialog belongs to the counting dialog that owns the Otsu dialog, not to the Otsu
    // dialog itself.
    EXPECT_EQ(options->parentWidget(), f.dialog);
    EXPECT_FALSE(f.view->Interaction());
    options->ObjectColorButton()->SetColor(0x808000);
    // click() is needed here, not setChecked(): only it emits clicked, which enables the edits and
    // OK. With OK disabled, the accept below would do nothing.
    options->PerimeterCheck()->click();
    options->accept();
  });
  f.otsu->OptionsButton()->click();
  EXPECT_TRUE(f.view->Interaction());
  EXPECT_EQ(f.otsu->classColor, 0x808000u);
  EXPECT_EQ(f.otsu->options.enablePerimeter, 1);
  EXPECT_EQ(f.otsu->method, MethodOtsuBright);
}

}  // namespace
}  // namespace kestrix
