// The counting options dialog: what OK takes from its controls and stores, its
// presets, and the automatic counting dialog's Options... button.
#include "count_option_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "color_bar_ex.h"
#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "count_auto_fixture.h"
#include "count_presets.h"
#include "measure/settings/units_table.h"
#include "modal_helper.h"
#include "preset_test_records.h"
#include "test_message_sink.h"
#include "view/ruler_draw.h"
#include "xlate.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// The dialog is a child of `owner` and is also held by the unique_ptr. Members are destroyed in
// reverse order, so the dialog goes first and `owner` finds no child left to delete. `profile`
// must stand before it as well, because the dialog works through a pointer to it.
struct OptionFixture {
  MemoryProfileStore profile;
  RecordingMessageSink messages;
  QWidget owner;
  std::unique_ptr<CCountOptionDlg> dialog;

  // Without a profile ReadNewClassDefaults falls back to built-in values, so a test does not
  // depend on what an earlier one stored.
  explicit OptionFixture(CountOptions start = ReadNewClassDefaults(nullptr).options, uint32_t colour = 0x0000FF) {
    dialog = std::make_unique<CCountOptionDlg>(&owner, colour, start, &profile);
    // Set before show(): the show event still arrives and initialises the dialog, and isVisible()
    // answers true, but no window appears on the screen.
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    dialog->show();
  }
  QLineEdit* Edit(int id) const { return dialog->Edit(id); }
  // Asks with -7 as the default, so getting -7 back means that nothing was written under this
  // name. A test that stored -7 itself would be told the value is absent.
  bool Stored(const char* value) const { return profile.GetProfileInt("CountOption", value, -7) != -7; }
};

TEST(CountOptionDlg, EnterAtOnceDoesNothing) {
  OptionFixture f;
  EXPECT_FALSE(f.dialog->OkButton()->isEnabled());
  // Return in a QDialog clicks the default button, and a disabled button ignores that. The dialog
  // must stay open and the profile untouched.
  QTest::keyClick(f.dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(f.dialog->isVisible());
  EXPECT_NE(f.dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(f.Stored("color"));
  // Any change switches OK on: a check box, an edit or a colour button.
  for (const auto& change : std::vector<std::function<void(OptionFixture&)>>{
           [](OptionFixture& o) { o.dialog->PerimeterCheck()->click(); },
           [](OptionFixture& o) { QTest::keyClick(o.Edit(1039), Qt::Key_5); },
           [](OptionFixture& o) { o.dialog->ObjectColorButton()->click(); }}) {
    // A fresh dialog for each change: once OK is on it would stay on, and the later changes would
    // prove nothing.
    OptionFixture o;
    change(o);
    EXPECT_TRUE(o.dialog->OkButton()->isEnabled());
  }
}

TEST(CountOptionDlg, OkTakesTheLimitsThatAreInForce) {
  struct Case {
    const char* what;
    bool area;
    const char* min;
    const char* max;
    double minArea, maxArea;
    const char* minText;
    const char* maxText;
  };
  // Expected outcomes: a pair that is switched off ignores "5" and "7" and gives 0 to
  // kNoUpperLimit with empty texts. Blanks around a number are dropped, so " 12.5 " is kept as
  // "12.5". An empty edit means no limit on that side. A minimum of 500 over a maximum of 20 is
  // neither refused nor swapped. An exponent is allowed: "1e3" gives 1000, while its text stays as
  // typed.
  for (const Case& c : {Case{"area off", false, "5", "7", 0, kNoUpperLimit, "", ""},
                        Case{"between blanks", true, " 12.5 ", "", 12.5, kNoUpperLimit, "12.5", ""},
                        Case{"in the wrong order", true, "500", "20", 500, 20, "500", "20"},
                        Case{"no minimum", true, "", "1e3", 0, 1000, "", "1e3"}}) {
    OptionFixture f;
    f.dialog->AreaCheck()->setChecked(c.area);
    f.Edit(1039)->setText(QString::fromLatin1(c.min));
    f.Edit(1041)->setText(QString::fromLatin1(c.max));
    // accept() does nothing while OK is off; the changes made to the controls above have switched
    // it on.
    f.dialog->accept();
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted) << c.what;
    const CountOptions& o = f.dialog->options;
    EXPECT_EQ(o.enableArea, c.area ? 1 : 0) << c.what;
    EXPECT_EQ(o.minArea, c.minArea) << c.what;
    EXPECT_EQ(o.maxArea, c.maxArea) << c.what;
    EXPECT_EQ(o.minAreaText, QString::fromLatin1(c.minText)) << c.what;
    EXPECT_EQ(o.maxAreaText, QString::fromLatin1(c.maxText)) << c.what;
    EXPECT_EQ(o.minPerimeter, 0) << "the perimeter pair is off";
    EXPECT_EQ(o.maxPerimeter, kNoUpperLimit);
    EXPECT_TRUE(f.messages.texts.isEmpty()) << c.what;
  }
}

TEST(CountOptionDlg, ATextThatIsNoNumberKeepsTheDialogOpenWithTheFocusOnIt) {
  const CountOptions start = ReadNewClassDefaults(nullptr).options;
  for (const int id : {1039, 1041, 1044, 1048}) {
    // "12,5" has a comma where a decimal point is needed, "10 px" has trailing text, "nan" and
    // "inf" are not finite, and "1e999" is beyond the range of a double.
    for (const char* text : {"12,5", "nan", "inf", "1e999", "10 px"}) {
      OptionFixture f(start);
      ASSERT_TRUE(f.dialog->AreaCheck()->isChecked());
      // Area is on from the defaults and this click adds perimeter, so both pairs are in force and
      // whichever edit gets the bad text has to be read.
      f.dialog->PerimeterCheck()->click();
      f.Edit(id)->setText(QString::fromLatin1(text));
      f.dialog->accept();
      EXPECT_NE(f.dialog->result(), QDialog::Accepted) << id << " " << text;
      // Comparing with a list of one text also shows that a single box came up, not one per edit.
      EXPECT_EQ(f.messages.texts, QStringList{QString::fromUtf8(xlate_string("ids_inputv"))});
      EXPECT_EQ(f.messages.icons.back(), MessageIcon::Error);
      // focusWidget() names the child that has the focus within its window, so the check does not
      // need the dialog to be the active window.
      EXPECT_EQ(f.dialog->focusWidget(), f.Edit(id)) << id << " " << text;
      EXPECT_EQ(f.dialog->options, start) << "nothing is taken from a refused dialog";
      EXPECT_FALSE(f.Stored("area"));
    }
  }
}

TEST(CountOptionDlg, OkStoresTheDefaultsOfNewClasses) {
  CountOptions start = ReadNewClassDefaults(nullptr).options;  // area on, perimeter off
  // Differs from the default label colour, so the checks below can tell a colour handed in from
  // one the dialog chose by itself.
  start.labelColor = 0x123456;
  OptionFixture f(start, 0x00C0FF);
  EXPECT_EQ(f.dialog->LabelColorButton()->GetColor(), 0x123456u);
  EXPECT_TRUE(f.Edit(1039)->isEnabled());
  EXPECT_FALSE(f.Edit(1044)->isEnabled());
  f.dialog->PerimeterCheck()->click();
  EXPECT_TRUE(f.Edit(1044)->isEnabled() && f.Edit(1048)->isEnabled());
  // The label colour's automatic entry.
  QTest::mouseClick(f.dialog->LabelColorButton(), Qt::LeftButton);
  CMFCColorPopupMenuEx* popup = f.dialog->LabelColorButton()->Popup();
  ASSERT_NE(popup, nullptr);
  CMFCColorBarEx* bar = popup->GetMenuBar();
  // The automatic entry is painted inside the bar and is no widget of its own, so the click is
  // aimed at the middle of its rectangle.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->AutomaticRect().center());
  f.dialog->accept();
  ASSERT_EQ(f.dialog->result(), QDialog::Accepted);
  // The automatic colour has replaced 0x123456, and the object colour is still the one handed in:
  // the two buttons do not affect each other.
  EXPECT_EQ(f.dialog->options.labelColor, 0x00FF00u);
  EXPECT_EQ(f.dialog->objectColor, 0x00C0FFu);
  // Mind the names in the profile: "color" holds the label colour and "ocolor" the object colour.
  EXPECT_EQ(f.profile.GetProfileInt("CountOption", "color", 0), 0x00FF00);
  EXPECT_EQ(f.profile.GetProfileInt("CountOption", "ocolor", 0), 0x00C0FF);
  EXPECT_EQ(f.profile.GetProfileInt("CountOption", "area", 0), 1);
  EXPECT_EQ(f.profile.GetProfileInt("CountOption", "perimeter", 0), 1);
  // Reads the stored values back the way a new class does, so writer and reader must agree on the
  // names.
  const NewClassDefaults next = ReadNewClassDefaults(&f.profile);
  EXPECT_EQ(next.color, 0x00C0FFu);
  EXPECT_EQ(next.options.enablePerimeter, 1);
}

TEST(CountOptionDlg, BothCheckBoxesNameThePixelUnit) {
  UnitSettings units;
  units.table[0].name = QStringLiteral("Bildpunkt");
  units.table[2].name = QStringLiteral("Millimeter");
  // Millimetres are the current unit, yet both captions must name entry 0, the pixel unit: the
  // choice of unit does not change what the limits are labelled with.
  units.CurrentUnit = 2;
  // Must be in place before the fixture, whose constructor shows the dialog and so makes the
  // captions.
  SetUnitSettingsSource([&units] { return &units; });
  OptionFixture f;
  // The source refers to the local `units`, so it is taken away before the test ends. The captions
  // are already made and keep their text.
  SetUnitSettingsSource(nullptr);
  EXPECT_EQ(f.dialog->AreaCheck()->text(), QString::fromUtf8(xlate_string("ids_sheet4")) + " (Bildpunkt)");
  EXPECT_EQ(f.dialog->PerimeterCheck()->text(), QString::fromUtf8(xlate_string("ids_perimeter")) + " (Bildpunkt)");
  EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral("Count Options"));
}

TEST(CountOptionDlg, LoadingAPresetShowsItsLimitsAndColours) {
  MemoryProfileStore profile;
  // Stored before the dialog is initialised, so the presets are there when it comes to read them.
  profile.WriteProfileBinary("CountOption", "preset", SerializeCountOptionPresets(OptionPresets()));
  CCountOptionDlg d(nullptr, 0, PerimeterOptions(), &profile);
  // This dialog is not shown, so the initialisation that the first show would run is called by
  // hand.
  d.OnInitDialog();
  EXPECT_FALSE(d.AreaCheck()->isChecked());
  EXPECT_FALSE(d.Edit(1039)->isEnabled());
  ASSERT_EQ(d.Presets(), OptionPresets());
  // The first load command stands for preset 0. The dialog started with area off, so the check
  // box, the enabled state of the edits and their texts all have to change.
  d.OnPresetMenu(kCmdPresetLoadFirst);  // area limits in force
  EXPECT_TRUE(d.AreaCheck()->isChecked());
  EXPECT_TRUE(d.Edit(1039)->isEnabled() && d.Edit(1041)->isEnabled());
  EXPECT_EQ(d.Edit(1039)->text(), QStringLiteral("12.5"));
  EXPECT_EQ(d.Edit(1041)->text(), QStringLiteral("400"));
  EXPECT_FALSE(d.PerimeterCheck()->isChecked());
  EXPECT_EQ(d.ObjectColorButton()->GetColor(), OptionPresets()[0].color);
  d.accept();
  // Limits, texts, switches and label colour must come out of the dialog exactly as the preset
  // held them.
  EXPECT_EQ(d.options, OptionPresets()[0].extra);
}

TEST(CountOptionDlg, SavingAPresetTakesTheControlsOnlyWhenTheyAreValid) {
  OptionFixture f;
  f.Edit(1039)->setText(QStringLiteral("12,5"));
  bool asked = false;
  // Stands by to note and close a name dialog, should one open. With "12,5" in an edit the command
  // must stop before asking for a name.
  WhenModalOpens([&asked](QDialog* d) {
    asked = true;
    d->reject();
  });
  f.dialog->OnPresetMenu(kCmdPresetSave);
  // Lets pending events run, so that a dialog check still waiting in the queue could set `asked`
  // before it is tested.
  QApplication::processEvents();
  EXPECT_FALSE(asked);
  EXPECT_FALSE(f.profile.GetProfileBinary("CountOption", "preset"));
  f.Edit(1039)->setText(QStringLiteral("8"));
  WhenModalOpens([](QDialog* d) {
    static_cast<CNameDlg*>(d)->Edit()->setText(QStringLiteral("acht"));
    d->accept();
  });
  f.dialog->OnPresetMenu(kCmdPresetSave);
  std::vector<CountOptionsSave> stored;
  // Read from the profile and not from Presets(): the new preset must be written at once, without
  // an OK in the options dialog.
  LoadCountOptionPresets(&f.profile, stored);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, QStringLiteral("acht"));
  // The preset holds the 8 typed just before, so saving reads the controls first and does not use
  // the options the dialog was opened with.
  EXPECT_EQ(stored[0].extra.minArea, 8);
  EXPECT_EQ(stored[0].color, 0x0000FFu);
}

TEST(CountOptionDlg, TheAutomaticDialogsOptionsChangeTheSelectedClass) {
  AutoFixture f;
  f.Classes() = {RangeClass("a", kRed), RangeClass("b", kRed)};
  CCountAutoDlg* d = f.Open();
  // No row is selected yet, so there is no class whose options could be changed.
  EXPECT_FALSE(d->Button(1063)->isEnabled());
  d->List()->selectRow(1);
  ASSERT_TRUE(d->Button(1063)->isEnabled());
  SegmentationRecord record;
  // Cancelled: nothing changes and nothing runs.
  WhenModalOpens([&f](QDialog* dialog) {
    // Interaction is off while the options dialog is open and must be on again afterwards, whether
    // it was cancelled as here or confirmed as below.
    EXPECT_FALSE(f.view->Interaction());
    dialog->reject();
  });
  d->Button(1063)->click();
  Settle();
  EXPECT_TRUE(f.view->Interaction());
  EXPECT_EQ(record.Runs(), 0);
  EXPECT_EQ(f.Classes()[1], RangeClass("b", kRed));
  WhenModalOpens([d](QDialog* dialog) {
    auto* options = dynamic_cast<CCountOptionDlg*>(dialog);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->parentWidget(), d);
    // A click toggles, so this relies on RangeClass leaving the area limits off.
    options->AreaCheck()->click();
    options->Edit(1039)->setText(QStringLiteral("30"));
    options->ObjectColorButton()->SetColor(0x00FFFF);
    options->accept();
  });
  d->Button(1063)->click();
  Settle();
  EXPECT_TRUE(f.view->Interaction());
  EXPECT_EQ(f.Classes()[1].color, 0x00FFFFu);
  EXPECT_EQ(f.Classes()[1].extra.enableArea, 1);
  EXPECT_EQ(f.Classes()[1].extra.minArea, 30);
  EXPECT_EQ(f.Classes()[0], RangeClass("a", kRed));
  // Counted over both rounds: the cancelled one added no run and the confirmed one exactly one.
  EXPECT_EQ(record.Runs(), 1);
  ASSERT_EQ(record.limits.size(), 2u);
  // The run gets limits for both classes in list order, so index 1 is the edited class "b".
  EXPECT_EQ(record.limits[1].smallestArea, 30);
}

}  // namespace
}  // namespace kestrix
