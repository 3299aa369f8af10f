// The colour selection dialogs over a dye list file: which dye they select, what each
// way of choosing yields, the background form, and the wrapper's OK and Cancel.
#include "colour_select_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include <fstream>

#include "dye_list.h"
#include "foundation/modal_helper.h"
#include "imaging/dib.h"
#include "picture_dialogs.h"
#include "view/composite_dyeing.h"
#include "view/view_services.h"
#include "foundation/profile_store.h"

namespace {

// Gives each test a dye list of its own in a temporary directory. The list paths are shared by the
// whole program, so they are set before each test and cleared after it.
class ColourSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    user_ = dir_.filePath("user.dye").toStdString();
    // Only the user list is written; the installed one is a path without a file. The rows are out
    // of order on purpose, to let the box do the sorting, and their third to fifth columns are
    // red, green and blue. The row of -1 ends the list. The stream is a temporary, so the file is
    // complete and closed when the statement ends.
    SetDyeListFiles(user_, dir_.filePath("installed.dye").toStdString());
    // Sorted: "Alexa 488" (green), "Cy5" (red), "DAPI" (blue), "Texas Red" (red).
    std::ofstream(user_) << "Dyes\r\n"
                         << "647\t546\t255\t0\t0\tTexas Red\r\n"
                         << "670\t649\t255\t0\t0\tCy5\r\n"
                         << "461\t358\t0\t0\t255\tDAPI\r\n"
                         << "519\t495\t0\t255\t0\tAlexa 488\r\n"
                         << "-1\t-1\t-1\t-1\t-1";
  }
  void TearDown() override { SetDyeListFiles("", ""); }

  QTemporaryDir dir_;
  std::string user_;
};

TEST_F(ColourSelection, AColourOfADyeSelectsItsFirstDyeEvenWithoutAName) {
  // 0xFF0000 is blue, as red sits in the low byte.
  CDialogSelectColor d(0xFF0000, QString());
  ASSERT_EQ(d.DyeBox()->count(), 4);
  EXPECT_EQ(d.DyeBox()->currentText(), "DAPI");
  EXPECT_EQ(d.Swatch(1082)->colour, 0xFF0000u);
  EXPECT_FALSE(d.Swatch(1082)->checked);
  EXPECT_EQ(d.ColourText(1271)->text(), "Red: 000, Green: 000, Blue: 255");
  EXPECT_EQ(d.ChoiceSource(), CDialogSelectColor::kInitial);
}

// A name counts whatever its case, but only together with its colour. "Texas Red" with green falls
// back to the first green dye, and with a colour no dye has, nothing is selected. Red without a
// name gives "Cy5", which sorts before "Texas Red".
TEST_F(ColourSelection, ANamedDyeIsSelectedOnlyWithItsOwnColour) {
  struct Case {
    const char* name;
    HueColour colour;
    const char* selected;
  };
  for (const Case c : {Case{"texas red", 0x0000FF, "texas red"}, Case{"Texas Red", 0x00FF00, "Alexa 488"},
                       Case{"Texas Red", 0x123456, ""}, Case{"Cy5", 0x0000FF, "Cy5"}, Case{"", 0x0000FF, "Cy5"}}) {
    CDialogSelectColor d(c.colour, QString::fromLatin1(c.name));
    EXPECT_EQ(d.DyeBox()->currentText().compare(QString::fromLatin1(c.selected), Qt::CaseInsensitive), 0)
        << c.name << " " << std::hex << c.colour;
  }
}

TEST_F(ColourSelection, SwatchesChooseTheirColourAndMoveTheSlider) {
  CDialogSelectColor d(0x123456, QString());
  EXPECT_EQ(d.DyeSelection(), -1);
  EXPECT_TRUE(d.Swatch(1082)->checked) << "no dye: the swatch shows the bare face";
  // This button shows 0x0000FF but chooses 0x0300FF, so the red dyes do not match.
  d.Swatch(1174)->click();
  EXPECT_EQ(d.Colour(), 0x0300FFu);
  EXPECT_EQ(d.ChoiceSource(), CDialogSelectColor::kSwatch);
  // The expected position comes from the same search, run over a spectrum starting at red.
  EXPECT_EQ(d.Slider()->value(), FindNearestHue(SpectrumFrom(0x0000FF), 0x0300FF));
  EXPECT_EQ(d.DyeSelection(), -1) << "no dye has 0x0300FF";
  d.Swatch(1199)->click();
  EXPECT_EQ(d.Colour(), 0xEF00FFu);
  EXPECT_EQ(d.Slider()->value(), FindNearestHue(SpectrumFrom(0x0000FF), 0xEF00FF));
  d.Swatch(1642)->click();
  EXPECT_EQ(d.DyeBox()->currentText(), "Alexa 488") << "green matches a dye exactly";
}

TEST_F(ColourSelection, TheSliderAndTheDyeBoxChooseToo) {
  CDialogSelectColor d(0x123456, QString());
  d.Slider()->setValue(120);
  EXPECT_EQ(d.Colour(), 0x00FF00u);
  EXPECT_EQ(d.ChoiceSource(), CDialogSelectColor::kHueSlider);
  EXPECT_EQ(d.Slider()->value(), 120);
  // Sorted, the list reads Alexa 488, Cy5, DAPI, Texas Red, so index 2 is DAPI.
  d.DyeBox()->setCurrentIndex(2);  // DAPI
  EXPECT_EQ(d.Colour(), 0xFF0000u);
  EXPECT_EQ(d.ChoiceSource(), CDialogSelectColor::kDyeList);
  // The name is taken over on accepting, so this call has to come before DyeName().
  d.accept();
  EXPECT_EQ(d.DyeName(), "DAPI");
}

TEST_F(ColourSelection, ATickedBackgroundLeavesOnlyOkCancelAndTheBox) {
  CDialogAddImage d(0x0000FF, QString(), true, true);
  d.show();
  EXPECT_TRUE(d.BackgroundBox()->isEnabled());
  EXPECT_TRUE(d.Background());
  QStringList usable;
  // Collects the named controls that a user could still reach by keyboard, leaving out the
  // read-only text fields.
  for (QWidget* w : d.findChildren<QWidget*>())
    if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLineEdit*>(w) && !w->objectName().isEmpty())
      usable << w->objectName();
  usable.sort();
  // The names sort as text, which puts "1059" between "1" and "2".
  EXPECT_EQ(usable, (QStringList{"1", "1059", "2"}));
  d.BackgroundBox()->setChecked(false);
  EXPECT_FALSE(d.Background());
  EXPECT_TRUE(d.Slider()->isEnabled());
  EXPECT_TRUE(d.Swatch(1174)->isEnabled());

  CDialogAddImage refused(0x0000FF, QString(), false, false);
  EXPECT_FALSE(refused.BackgroundBox()->isEnabled());
}

TEST_F(ColourSelection, AMissingDyeListGivesAnEmptyBox) {
  std::remove(user_.c_str());
  // With no list the name finds nothing, and the slider must still yield a colour.
  CDialogSelectColor d(0x0000FF, QStringLiteral("Cy5"));
  EXPECT_EQ(d.DyeBox()->count(), 0);
  d.Slider()->setValue(240);
  EXPECT_EQ(d.Colour(), 0xFF0000u);
}

TEST_F(ColourSelection, SelectDyeColorGivesTheChoiceOrMinusOne) {
  QString name = QStringLiteral("before");
  // Set up before the call, because the dialog blocks until something closes it.
  WhenModalOpens([](QDialog* d) { d->reject(); });
  EXPECT_EQ(SelectDyeColor(nullptr, 0x0000FF, &name), -1);
  EXPECT_EQ(name, "before");
  WhenModalOpens([](QDialog* d) {
    static_cast<CDialogSelectColor*>(d)->DyeBox()->setCurrentIndex(0);
    d->accept();
  });
  EXPECT_EQ(SelectDyeColor(nullptr, 0x0000FF, &name), 0x00FF00);
  EXPECT_EQ(name, "Alexa 488");
  WhenModalOpens([](QDialog* d) {
    // Magenta chooses 0xEF00FF, which no dye has, so the name from the previous run must be
    // replaced by an empty one.
    static_cast<CDialogSelectColor*>(d)->Swatch(1199)->click();
    d->accept();
  });
  EXPECT_EQ(SelectDyeColor(nullptr, 0x0000FF, &name), 0xEF00FF);
  EXPECT_EQ(name, "") << "no dye of that colour";
}

// The view's dialog number and the template id are defined separately; this stops the build if
// they drift apart.
static_assert(kestrix::kDyeChoiceDialog == CDialogSelectColor::kTemplateId);

TEST_F(ColourSelection, TheViewsDyeingDialogRunsTheSelection) {
  MemoryProfileStore profile;
  // The services are shared, and the store put in below lives on this test's stack, so the old
  // pointer has to be put back at the end.
  ProfileStore* const before = kestrix::TheViewServices().profile;
  kestrix::TheViewServices().profile = &profile;
  kestrix::Dib picture;
  int value = 0x0000FF;
  WhenModalOpens([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(RunPictureDialog(kestrix::kDyeChoiceDialog, nullptr, nullptr, picture, {}, value));
  EXPECT_EQ(value, 0x0000FF);
  WhenModalOpens([](QDialog* d) {
    auto* select = static_cast<CDialogSelectColor*>(d);
    EXPECT_EQ(select->Colour(), 0x0000FFu) << "opens with the last dye";
    // The colour stays 0x0000FF, so the stored name alone can tell this choice from Cy5 at the
    // next opening.
    select->DyeBox()->setCurrentIndex(3);  // Texas Red, of the same colour as Cy5
    d->accept();
  });
  EXPECT_TRUE(RunPictureDialog(kestrix::kDyeChoiceDialog, nullptr, nullptr, picture, {}, value));
  EXPECT_EQ(value, 0x0000FF);
  WhenModalOpens([](QDialog* d) {
    // Matching by colour alone would select Cy5 here.
    EXPECT_EQ(static_cast<CDialogSelectColor*>(d)->DyeBox()->currentText(), "Texas Red") << "the name chosen before";
    d->accept();
  });
  EXPECT_TRUE(RunPictureDialog(kestrix::kDyeChoiceDialog, nullptr, nullptr, picture, {}, value));
  EXPECT_EQ(profile.GetProfileString("Settings", "DyeName", ""), "Texas Red");
  kestrix::TheViewServices().profile = before;
}

}  // namespace
