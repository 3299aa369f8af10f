// The focus-stacking options wizard: the angle slider's mapping, the values it starts
// with, the page sequences and buttons per method and mode, the pyramid values per
// method, and what it writes to the profile when pages are left.
#include "edf_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>

#include <vector>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using namespace fixtures;

TEST(EdfWizard, TheAngleSliderCoversTenthsThenWholeDegrees) {
  const struct {
    int position, angle;
  } cases[] = {{1, 1}, {101, 10}, {102, 10}, {111, 19}, {201, 100}, {0, 10}, {202, 10}};
  for (const auto& c : cases) EXPECT_EQ(EdfAngleOfPosition(c.position), c.angle) << c.position;
  // The way back has to settle on one position where two share an angle: 10 returns to 101, not to
  // 102.
  EXPECT_EQ(EdfPositionOfAngle(19), 111);
  EXPECT_EQ(EdfPositionOfAngle(10), 101);
  EXPECT_EQ(EdfPositionOfAngle(1), 1);
  EXPECT_EQ(EdfPositionOfAngle(100), 201);
}

// A row with -1 leaves its key out of the profile, so the expected value is the sheet's own
// default. The methods 5 and -3 are brought into range as 2 and 0, an angle position is converted
// to tenths of a degree, and the reference value 7 comes through unchanged.
TEST(EdfWizard, StartsWithTheStoredValuesClamped) {
  const struct {
    const char* what;
    int method_stored;   // -1: absent
    int angle_stored;    // -1: absent
    int autoref_stored;  // -1: absent
    int method, word5, word0;
  } cases[] = {
      {"defaults", -1, -1, -1, 0, 10, 1},
      {"method 5 starts at method 2", 5, -1, -1, 2, 10, 1},
      {"angle position 0 gives 1.0 degree", 1, 0, 0, 1, 10, 0},
      {"angle position 300 gives 1.0 degree", -3, 300, 7, 0, 10, 7},
      {"angle position 111", -1, 111, -1, 0, 19, 1},
  };
  for (const auto& c : cases) {
    MemoryProfileStore profile;
    if (c.method_stored != -1) profile.WriteProfileInt("EDF", "Method", c.method_stored);
    if (c.angle_stored != -1) profile.WriteProfileInt("EdfAlign", "MaxAngleP", c.angle_stored);
    if (c.autoref_stored != -1) profile.WriteProfileInt("EDF", "AutoRef", c.autoref_stored);
    // The sheet reads the profile while it is constructed, so the keys have to be written before
    // this line. No show() is needed for the values or the combo box checked below.
    CEdfPropertySheet sheet(0, profile);
    EXPECT_EQ(sheet.method, c.method) << c.what;
    EXPECT_EQ(sheet.options.word[5], c.word5) << c.what;
    EXPECT_EQ(sheet.options.word[0], c.word0) << c.what;
    EXPECT_EQ(sheet.MethodPage()->Combo()->currentIndex(), c.method) << c.what;
  }
}

// The defaulted comparison lets one EXPECT_EQ check all three buttons of a page at once.
struct Buttons {
  bool back, next, finish;
  bool operator==(const Buttons&) const = default;
};

// A button counts only when it is both visible and enabled. isVisible() is false for the child of
// a hidden window, so the wizard must have been shown before this is called.
Buttons ButtonsOf(const QWizard& w) {
  const auto on = [&](QWizard::WizardButton b) { return w.button(b)->isVisible() && w.button(b)->isEnabled(); };
  return {on(QWizard::BackButton), on(QWizard::NextButton), on(QWizard::FinishButton)};
}

// Lets GoogleTest print the three states by name when a comparison fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Buttons& b) {
  return os << "back " << b.back << " next " << b.next << " finish " << b.finish;
}

// The mode sets the first page and the ids, the method sets the path after it. Methods 0 and 1
// take the same four pages in mode 1, while method 2 leaves that path after 1319 and ends on 1322.
// The last page of every row offers Finish in place of Next.
TEST(EdfWizard, EachMethodWalksItsPagesWithTheirButtons) {
  const Dib a = Rgb24Filled(8, 6, 1, 2, 3), b = Rgb24Filled(8, 6, 4, 5, 6);
  const struct {
    int mode, method;
    std::vector<int> pages;
    std::vector<Buttons> buttons;
  } cases[] = {
      {1, 0, {1248, 1319, 1318, 1338}, {{false, true, false}, {true, true, false}, {true, true, false}, {true, false, true}}},
      {1, 1, {1248, 1319, 1318, 1338}, {{false, true, false}, {true, true, false}, {true, true, false}, {true, false, true}}},
      {1, 2, {1248, 1319, 1322}, {{false, true, false}, {true, true, false}, {true, false, true}}},
      {0, 0, {1328, 496, 1332}, {{false, true, false}, {true, true, false}, {true, false, true}}},
      {2, 2, {1328, 1325}, {{false, true, false}, {true, false, true}}},
  };
  for (const auto& c : cases) {
    MemoryProfileStore profile;
    // The method is stored rather than picked in the combo box, so the path has to follow from the
    // profile alone.
    profile.WriteProfileInt("EDF", "Method", c.method);
    // The sheet gets pointers to the two pictures and hands the same pointers back in selected, so
    // both pictures have to outlive it.
    CEdfPropertySheet sheet(c.mode, profile, {{0, "a.tif", &a, 0}, {0, "b.tif", &b, 0}});
    sheet.show();
    for (size_t i = 0; i < c.pages.size(); ++i) {
      EXPECT_EQ(sheet.currentId(), c.pages[i]) << "mode " << c.mode << " method " << c.method << " page " << i;
      if (i == 0 && c.mode == 1) {
        EXPECT_FALSE(ButtonsOf(sheet).next) << "no images selected yet";
        // Add(true) takes all the images although none is highlighted. This has to come before the
        // button check below, which expects Next to be enabled on the first page.
        sheet.SelectPage()->Picker()->Add(true);
      }
      EXPECT_EQ(ButtonsOf(sheet), c.buttons[i]) << "mode " << c.mode << " method " << c.method << " page " << i;
      // The last page has no successor, so the loop stops there and Finish ends the walk.
      if (i + 1 < c.pages.size()) sheet.next();
    }
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    if (c.mode == 1) {
      // Compares pointers, not pixels: the selection must name the caller's own pictures, in the
      // order they were offered.
      EXPECT_EQ(sheet.selected, (std::vector<const Dib*>{&a, &b}));
    }
  }
}

TEST(EdfWizard, OneSelectedImageIsNotEnoughToGoOn) {
  const Dib a = Rgb24Filled(8, 6, 1, 2, 3), b = Rgb24Filled(8, 6, 4, 5, 6);
  MemoryProfileStore profile;
  CEdfPropertySheet sheet(1, profile, {{0, "a.tif", &a, 0}, {0, "b.tif", &b, 0}});
  sheet.show();
  // Controls carry their numeric id as object name, which is how the list is found here. The
  // assertion after it stops the test before a null list is used.
  QListWidget* available = sheet.SelectPage()->findChild<QListWidget*>("1244");
  ASSERT_NE(available, nullptr);
  available->item(1)->setSelected(true);
  // Add(false) moves only the highlighted entry, here the second image, so one image is selected.
  sheet.SelectPage()->Picker()->Add(false);
  EXPECT_FALSE(sheet.button(QWizard::NextButton)->isEnabled());
  EXPECT_FALSE(sheet.SelectPage()->validatePage());
  // next() can be called although its button is disabled, so here it is the page's validation that
  // has to hold the wizard back.
  sheet.next();
  EXPECT_EQ(sheet.currentId(), 1248) << "leaving with one image is refused";
  EXPECT_TRUE(sheet.selected.empty());
}

// Each method has its own three profile keys, told apart by the method number at the end. The
// slider names differ from the key names: kDetail goes with Brightness, kTotal with Foreground and
// kBackground with Background.
TEST(EdfWizard, ThePyramidPageReloadsTheValuesOfTheChosenMethod) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("EdfPyd", "Brightness0", 50);
  profile.WriteProfileInt("EdfPyd", "Foreground0", 500);  // clamped to 240
  CEdfPropertySheet sheet(0, profile);
  sheet.show();
  sheet.next();
  CEdfPydPage* pyd = sheet.PydPage();
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kDetail)->value(), 50);
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kTotal)->value(), 240);
  // Background0 was not stored, so this slider alone falls back to its default, although the other
  // two values of the method were found.
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kBackground)->value(), 93);
  EXPECT_EQ(pyd->ValueText(CEdfPydPage::kDetail)->text(), "50");
  pyd->Slider(CEdfPydPage::kBackground)->setValue(77);
  EXPECT_EQ(pyd->ValueText(CEdfPydPage::kBackground)->text(), "77");
  sheet.back();  // leaving writes method 0's values
  EXPECT_EQ(profile.GetProfileInt("EdfPyd", "Background0", 0), 77);
  sheet.MethodPage()->Combo()->setCurrentIndex(1);
  sheet.next();
  // Method 1 has two sets of defaults: 107, 125, 93 when nothing is stored, and 110, 150, 90 from
  // the defaults button below.
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kDetail)->value(), 107) << "method 1's first-time defaults";
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kTotal)->value(), 125);
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kBackground)->value(), 93);
  pyd->OnDefaults();
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kDetail)->value(), 110);
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kTotal)->value(), 150);
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kBackground)->value(), 90);
  EXPECT_EQ(pyd->ValueText(CEdfPydPage::kTotal)->text(), "150");
  sheet.back();
  sheet.MethodPage()->Combo()->setCurrentIndex(0);
  sheet.next();
  // Back on method 0 the page must show what was stored for it, 50 and 77, and not the 110 and 90
  // just left behind for method 1.
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kDetail)->value(), 50);
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kBackground)->value(), 77);
  pyd->OnDefaults();
  EXPECT_EQ(pyd->Slider(CEdfPydPage::kTotal)->value(), 125) << "method 0's defaults";
  sheet.next();
  // Leaving with Next also copies the sliders into words 0 to 2 in the order detail, total,
  // background. Word 0 is shared: before this page, and on the path of method 2, it holds the
  // automatic reference.
  EXPECT_EQ((std::vector<int>{sheet.options.word[0], sheet.options.word[1], sheet.options.word[2]}),
            (std::vector<int>{107, 125, 93}));
  // Written by the step back from method 1, which shows that leaving backwards stores the values
  // too.
  EXPECT_EQ(profile.GetProfileInt("EdfPyd", "Brightness1", 0), 110);
}

// The stored 1 selects shift and scale, and choosing rotation gives 2. The angle slider is of use
// only with rotation, so it stays disabled until then.
TEST(EdfWizard, TheAlignmentPageEnablesTheAngleForRotationAndWritesOnFinish) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("EdfAlign", "AutoAlign", 1);
  CEdfPropertySheet sheet(0, profile);
  sheet.show();
  // The first next() leaves the method page, the second the pyramid page.
  sheet.next();
  sheet.next();
  CEdfAlignPage* align = sheet.AlignPage();
  EXPECT_TRUE(align->Radio(CEdfAlignPage::kShiftScale)->isChecked());
  EXPECT_FALSE(align->Slider()->isEnabled());
  EXPECT_EQ(align->Slider()->value(), 101);
  EXPECT_EQ(align->Value()->text(), "1.0" + xlate_qstring("ids_anglesym1"));
  align->Radio(CEdfAlignPage::kRotate)->click();
  EXPECT_TRUE(align->Slider()->isEnabled());
  align->Slider()->setValue(111);
  EXPECT_EQ(align->Value()->text(), "1.9" + xlate_qstring("ids_anglesym1"));
  sheet.button(QWizard::FinishButton)->click();
  EXPECT_EQ(sheet.alignment, 2);
  EXPECT_EQ(sheet.options.word[5], 19);
  EXPECT_EQ(profile.GetProfileInt("EdfAlign", "AutoAlign", -1), 2);
  // The profile keeps the slider position, 111, while the options carry the angle, 19 tenths.
  // Storing the angle instead would come back as a different position.
  EXPECT_EQ(profile.GetProfileInt("EdfAlign", "MaxAngleP", -1), 111);
}

TEST(EdfWizard, TheReferencePageStartsCheckedWithoutAStoredValueAndWritesOnFinish) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("EDF", "Method", 2);
  CEdfPropertySheet sheet(2, profile);
  sheet.show();
  // In mode 2 with method 2 the reference page follows the method page directly.
  sheet.next();
  EXPECT_TRUE(sheet.FmPage()->AutoRef()->isChecked());
  sheet.FmPage()->AutoRef()->setChecked(false);
  sheet.button(QWizard::FinishButton)->click();
  EXPECT_EQ(sheet.options.word[0], 0);
  EXPECT_EQ(profile.GetProfileInt("EDF", "AutoRef", -1), 0);
  // This path shows no alignment page and nothing is stored, so the value handed on is 0.
  EXPECT_EQ(sheet.alignment, 0) << "method 2 hands the stored alignment on";
}

TEST(EdfWizard, ACancelledWizardKeepsTheValuesOfThePagesLeft) {
  MemoryProfileStore profile;
  CEdfPropertySheet sheet(0, profile);
  sheet.show();
  sheet.MethodPage()->Combo()->setCurrentIndex(1);
  sheet.next();
  // The method was changed to 1 before, so this value has to end up under Foreground1.
  sheet.PydPage()->Slider(CEdfPydPage::kTotal)->setValue(200);
  sheet.next();
  sheet.AlignPage()->Radio(CEdfAlignPage::kRotate)->click();
  sheet.reject();
  EXPECT_EQ(profile.GetProfileInt("EDF", "Method", -1), 1);
  EXPECT_EQ(profile.GetProfileInt("EdfPyd", "Foreground1", -1), 200);
  // A default of -1 makes a missing key visible, since -1 is none of the values the page would
  // write.
  EXPECT_EQ(profile.GetProfileInt("EdfAlign", "AutoAlign", -1), -1) << "the alignment is written on Finish only";
}

// Cancel unwinds every page the wizard passed; the page it was on was not left, so
// its changes go with the cancel.
TEST(EdfWizard, ACancelWritesNothingOfThePageItWasOn) {
  MemoryProfileStore profile;
  {
    // The inner scope destroys the sheet before the profile is read, so a write from its
    // destructor would be noticed as well.
    CEdfPropertySheet sheet(0, profile);
    sheet.show();
    sheet.MethodPage()->Combo()->setCurrentIndex(1);
    sheet.reject();
  }
  EXPECT_EQ(profile.GetProfileInt("EDF", "Method", -1), -1);
  CEdfPropertySheet sheet(0, profile);
  sheet.show();
  sheet.next();
  sheet.PydPage()->Slider(CEdfPydPage::kTotal)->setValue(200);
  sheet.reject();
  EXPECT_EQ(profile.GetProfileInt("EDF", "Method", -1), 0) << "the method page was left with Next";
  // The slider was moved on the page that was current at the cancel, so its key must still be
  // missing.
  EXPECT_EQ(profile.GetProfileInt("EdfPyd", "Foreground0", -1), -1);
}

}  // namespace
}  // namespace kestrix
