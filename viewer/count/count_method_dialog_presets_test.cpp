// The colour-cube and histogram dialogs' Preset menus and Options...: what a preset
// brings into the open dialog, which presets the menu offers, saving and managing, and
// the class options taken from the options dialog.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "count_method_fixture.h"
#include "count_method_presets.h"
#include "count_option_dialog.h"
#include "modal_helper.h"
#include "name_dlg.h"
#include "preset_test_records.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// The load items of the menu the Preset button would show: command and text.
std::vector<std::pair<int, QString>> LoadItems(CCountPresetMenuButton* button) {
  std::vector<std::pair<int, QString>> items;
  button->choose = [&items](QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    // The first three actions are not load items, so the list starts at index 3.
    for (qsizetype i = 3; i < actions.size(); ++i) items.emplace_back(actions[i]->data().toInt(), actions[i]->text());
    return 0;
  };
  button->ShowMenu();
  // The hook refers to the local items, so it must not outlive this call.
  button->choose = nullptr;
  return items;
}

// Plays a menu choice through the button's real click, so the command travels the signal path to
// OnPresetMenu. Unlike the direct ShowMenu call in LoadItems, click() does nothing on a disabled
// button.
void Pick(CCountPresetMenuButton* button, int command) {
  button->choose = [command](QMenu&) { return command; };
  button->click();
  button->choose = nullptr;
}

// A preset whose category differs from its name ("A" gives "from A"), so a test can tell which of
// the two was loaded.
CountColorCubeSave CubePreset(const char* name, int32_t bits, std::vector<ColorCube> cubes) {
  return {QString::fromUtf8(name), QStringLiteral("from %1").arg(QString::fromUtf8(name)), bits, 0x00FF00,
          LimitedOptions(), std::move(cubes)};
}

// A grey picture with one bluish patch: centre (40, 40) and half-width 2 cover 38 to 42 both ways,
// 25 pixels of R 5, G 128, B 250.
struct MethodPresetFixture : AutoFixture {
  MethodPresetFixture() : AutoFixture(PatchPicture(kWidth, kHeight, {128, 128, 128}, {{40, 40, 2, 5, 128, 250}})) {}
  // Opens the counting window, issues the add command and returns the method dialog that the
  // accessor `which` finds; Dlg is deduced from that accessor. The result can be null, so the
  // tests assert on it before use.
  template <class Dlg>
  Dlg* Opened(int command, Dlg* (CCountAutoDlg::*which)() const) {
    dialog = Open();
    dialog->OnAddCommand(command);
    Dlg* d = (dialog->*which)();
    if (d) d->setAttribute(Qt::WA_DontShowOnScreen);
    Settle();
    return d;
  }
  CCountAutoDlg* dialog = nullptr;
};

TEST(CountMethodDialogPresets, TheColourCubeMenuOffersThePicturesBitCountAndLoadsAPresetsClass) {
  MethodPresetFixture f;
  // A's ranges hold the patch (R 5 in 0..15, G 128 in 118..138, B 250 in 240..255) but not the
  // grey background, whose R is 128. Loading it therefore changes the picture.
  const std::vector<CountColorCubeSave> stored = {CubePreset("A", 24, {{{0, 15, 118, 138, 240, 255}, 0}}),
                                                  CubePreset("B", 48, SomeCubes()), CubePreset("C & D", 24, SomeCubes())};
  StoreCountPresets(&f.profile, kColorCubePresetStorage, stored);
  // Written before the dialog opens, so the tolerance is already 7 when the preset is loaded and
  // must still be 7 afterwards.
  f.profile.WriteProfileInt("CountColorCubeDlg", "tr24", 7);
  CCountColorCubeDlg* cube = f.Opened(kCmdAddColorCube, &CCountAutoDlg::ColorCubeDialog);
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->PresetButton()->isEnabled());
  // Commands count positions in the whole list, not in the menu: B is left out for its 48 bits,
  // yet "C & D" keeps 31529 + 2 = 31531. Its ampersand is doubled because a single one marks a
  // shortcut key in a Qt menu.
  EXPECT_EQ(LoadItems(cube->PresetButton()),
            (std::vector<std::pair<int, QString>>{{31529, QStringLiteral("A")}, {31531, QStringLiteral("C && D")}}));
  const std::vector<uint8_t> input = f.Pixels();
  Pick(cube->PresetButton(), 31529);
  EXPECT_EQ(cube->CategoryEdit()->text(), QStringLiteral("from A"));
  EXPECT_EQ(cube->classColor, 0x00FF00u);
  EXPECT_EQ(cube->cubes, stored[0].vec);
  EXPECT_EQ(cube->options, LimitedOptions());
  EXPECT_EQ(cube->tolerance[0], 7) << "tolerances are not part of a preset";
  EXPECT_TRUE(cube->OkButton()->isEnabled());
  EXPECT_NE(f.Pixels(), input) << "the preset's class is shown";
  // The management dialog lists every preset, whatever its bit count.
  int listed = -1;
  // Armed before the pick, since a modal dialog blocks the caller until it is closed.
  WhenModalOpens([&listed](QDialog* d) {
    if (auto* m = qobject_cast<CCountPresetDialog*>(d)) listed = m->List()->rowCount();
    d->reject();
  });
  Pick(cube->PresetButton(), kCmdPresetManage);
  EXPECT_EQ(listed, 3);
  EXPECT_TRUE(f.view->Interaction());
  cube->OnOK();
  // The dialog reports to its owner through a queued call, so the class appears only after events
  // have run.
  Settle();
  ASSERT_EQ(f.Classes().size(), 1u);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("from A"));
  EXPECT_EQ(f.Classes()[0].param.cubes, stored[0].vec);
  EXPECT_EQ(f.Classes()[0].extra, LimitedOptions());
}

TEST(CountMethodDialogPresets, SavingProposesTheTrimmedCategoryAndAFullListTakesNoMore) {
  MethodPresetFixture f;
  std::vector<CountColorCubeSave> stored;
  // One short of the limit, so exactly one more save fits. At 48 bits these fillers stay out of
  // the 24-bit picture's menu.
  for (int i = 0; i < kMaxCountPresets - 1; ++i) stored.push_back(CubePreset("p", 48, {}));
  StoreCountPresets(&f.profile, kColorCubePresetStorage, stored);
  CCountColorCubeDlg* cube = f.Opened(kCmdAddColorCube, &CCountAutoDlg::ColorCubeDialog);
  ASSERT_NE(cube, nullptr);
  ClickPicture(*f.view, 40, 40);
  cube->CategoryEdit()->setText(QStringLiteral("  Blüten  "));
  QString proposed;
  WhenModalOpens([&proposed](QDialog* d) {
    auto* name = qobject_cast<CNameDlg*>(d);
    ASSERT_NE(name, nullptr);
    proposed = name->Edit()->text();
    name->accept();
  });
  Pick(cube->PresetButton(), kCmdPresetSave);
  EXPECT_EQ(proposed, QStringLiteral("Blüten"));
  ASSERT_EQ(cube->presets.size(), 32u);
  // The proposed name was accepted unedited, so name and category are equal. Colour and options
  // are still the defaults of a new class.
  const CountColorCubeSave saved{QStringLiteral("Blüten"), QStringLiteral("Blüten"), 24, 0x0000FF,
                                 ReadNewClassDefaults(nullptr).options, cube->cubes};
  EXPECT_EQ(cube->presets.back(), saved);
  std::vector<CountColorCubeSave> reread;
  LoadColorCubePresets(&f.profile, reread);
  EXPECT_EQ(reread, cube->presets);
  // The new preset is the 32nd, index 31, hence 31529 + 31 = 31560.
  EXPECT_EQ(LoadItems(cube->PresetButton()), (std::vector<std::pair<int, QString>>{{31560, QStringLiteral("Blüten")}}));
  bool asked = false;
  // Rejects a name dialog should one open after all, so a failure shows in `asked` instead of
  // blocking the test.
  WhenModalOpens([&asked](QDialog* d) {
    asked = true;
    d->reject();
  });
  Pick(cube->PresetButton(), kCmdPresetSave);
  Settle();
  EXPECT_FALSE(asked) << "a 33rd save asks for no name";
  EXPECT_EQ(cube->presets.size(), 32u);
}

TEST(CountMethodDialogPresets, TheHistogramMenuKeepsItsFormAndLoadsBoundsIntoTheEdits) {
  MethodPresetFixture f;
  StoreCountPresets(&f.profile, kHistogramRgbPresetStorage, HistogramPresets());  // 24 and 48 bits
  std::vector<CountHistogramSave> hsv = HistogramPresets();
  hsv[0].name = QStringLiteral("hsv only");
  // Stored in the other form's list, this name must not turn up in the RGB menu checked below.
  StoreCountPresets(&f.profile, kHistogramHsvPresetStorage, std::vector<CountHistogramSave>{hsv[0]});
  CCountHistogramDlg* h = f.Opened(kCmdAddRgbHistogram, &CCountAutoDlg::HistogramDialog);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LoadItems(h->PresetButton()), (std::vector<std::pair<int, QString>>{{31529, QStringLiteral("Rötlich")}}));
  Pick(h->PresetButton(), 31529);
  const CountHistogramSave p = HistogramPresets()[0];
  EXPECT_EQ(h->low, p.low);
  EXPECT_EQ(h->high, p.high);
  EXPECT_EQ(h->CategoryEdit()->text(), p.category);
  EXPECT_EQ(h->options, p.extra);
  // The edits show one channel at a time, so the bounds are compared at the current channel's
  // index.
  EXPECT_EQ(h->LowerField().edit->text(), QString::number(p.low[size_t(h->Channel())]));
  EXPECT_EQ(h->UpperField().edit->text(), QString::number(p.high[size_t(h->Channel())]));
  // A save goes into this form's list with the bounds.
  WhenModalOpens([](QDialog* d) {
    auto* name = qobject_cast<CNameDlg*>(d);
    ASSERT_NE(name, nullptr);
    name->Edit()->setText(QStringLiteral("again"));
    name->accept();
  });
  Pick(h->PresetButton(), kCmdPresetSave);
  std::vector<CountHistogramSave> rgb, hsvStored;
  LoadHistogramPresets(&f.profile, true, rgb);
  LoadHistogramPresets(&f.profile, false, hsvStored);
  ASSERT_EQ(rgb.size(), 3u);
  // The category comes from the preset loaded earlier, the bit count from the open picture; only
  // the name was typed.
  EXPECT_EQ(rgb[2], (CountHistogramSave{QStringLiteral("again"), p.category, 24, p.color, p.low, p.high, p.extra}));
  EXPECT_EQ(hsvStored.size(), 1u);
}

TEST(CountMethodDialogPresets, OptionsTakeTheClassColourAndOptions) {
  for (bool histogram : {false, true}) {
    SCOPED_TRACE(histogram ? "histogram" : "colour cube");
    MethodPresetFixture f;
    // The cast gives both arms of the conditional a common type, as the two dialog classes are
    // unrelated pointers otherwise.
    CCountMethodDlg* d = histogram ? static_cast<CCountMethodDlg*>(
                                         f.Opened(kCmdAddRgbHistogram, &CCountAutoDlg::HistogramDialog))
                                   : f.Opened(kCmdAddColorCube, &CCountAutoDlg::ColorCubeDialog);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->OptionsButton()->isEnabled());
    // Disabled by hand so that a dialog which shows its class again after the options can be seen
    // to enable it.
    d->OkButton()->setEnabled(false);
    const std::vector<uint8_t> before = f.Pixels();
    bool flagCleared = false;
    WhenModalOpens([&](QDialog* dialog) {
      auto* options = qobject_cast<CCountOptionDlg*>(dialog);
      ASSERT_NE(options, nullptr);
      // Noted while the options dialog is open, because the flag is set again by the time click()
      // returns.
      flagCleared = !f.view->Interaction();
      // The parent is the counting window, not the method dialog, as OnOptions passes its owner.
      EXPECT_EQ(options->parent(), f.dialog);
      options->AreaCheck()->click();
      options->accept();
    });
    d->OptionsButton()->click();
    EXPECT_TRUE(flagCleared);
    EXPECT_TRUE(f.view->Interaction());
    EXPECT_EQ(d->options.enableArea, 0);
    EXPECT_EQ(d->options.maxArea, kNoUpperLimit);
    // The histogram shows the class again; the colour cube waits for a pick.
    EXPECT_EQ(d->OkButton()->isEnabled(), histogram);
    // Without a pick the colour cube has no class to show, so new options must leave the picture
    // as it was.
    if (!histogram) {
      EXPECT_EQ(f.Pixels(), before);
    }
  }
}

}  // namespace
}  // namespace kestrix
