// The Otsu and watershed method dialog, opened from the automatic counting dialog.
#include "count_otsu_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "count_auto_fixture.h"
#include "count_presets.h"
#include "xlate.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

TEST(CountOtsuDlg, OtsuDarkAtOnceAddsAnUnnamedClassWithTheDefaults) {
  AutoFixture f;
  CCountAutoDlg* d = f.Open();
  d->OnAddCommand(kCmdAddOtsuDark);
  CCountOtsuDlg* otsu = d->OtsuDialog();
  ASSERT_NE(otsu, nullptr);
  // Runs the pending events, among them those that show the dialog, before its window is looked
  // at.
  Settle();
  EXPECT_TRUE(otsu->isVisible());
  EXPECT_EQ(otsu->windowTitle(), QString::fromUtf8(xlate_string("ids_ocsd")));
  EXPECT_FALSE(otsu->windowTitle().isEmpty());
  EXPECT_TRUE(otsu->CategoryEdit()->text().isEmpty());
  EXPECT_TRUE(otsu->OptionsButton()->isEnabled());
  EXPECT_TRUE(otsu->PresetButton()->isEnabled());
  // Closes the dialog without typing anything, so the class must be made from defaults alone. The
  // report is still queued when OnOK() returns.
  otsu->OnOK();
  EXPECT_TRUE(f.Classes().empty()) << "the owner hears of it after the window has gone";
  Settle();
  ASSERT_EQ(f.Classes().size(), 1u);
  const CountClass& c = f.Classes()[0];
  EXPECT_TRUE(c.name.isEmpty());
  EXPECT_EQ(c.param.enable, 1);
  EXPECT_EQ(c.param.method, MethodOtsuDark);
  // Neither a colour range nor cubes are filled in: the method alone decides what is segmented.
  EXPECT_EQ(c.param.range, ColorRange{});
  EXPECT_TRUE(c.param.cubes.empty());
  EXPECT_EQ(c.color, 0x0000FFu);
  // The fixture's profile holds no stored options, so these are the same values as those read
  // without a profile.
  EXPECT_EQ(c.extra, ReadNewClassDefaults(nullptr).options);
  EXPECT_EQ(c.extra.labelColor, 0x00FF00u);
  EXPECT_EQ(c.extra.enableArea, 1);
  EXPECT_EQ(c.extra.minAreaText, QStringLiteral("10"));
  EXPECT_EQ(d->List()->Rows()->rowCount(), 1);
  EXPECT_NE(f.view->Segmentation(), 0) << "the new class ran";
  EXPECT_EQ(d->OtsuDialog(), nullptr);
}

TEST(CountOtsuDlg, CaptionsFollowTheMethod) {
  AutoFixture f;
  CCountAutoDlg* d = f.Open();
  struct Case {
    int command;
    int32_t method;
    const char* key;
  };
  for (const Case& c : {Case{kCmdAddWatershed, MethodWatershed, "ids_ocws"},
                        Case{kCmdAddOtsuDark, MethodOtsuDark, "ids_ocsd"},
                        Case{kCmdAddOtsuBright, MethodOtsuBright, "ids_ocsb"}}) {
    d->OnAddCommand(c.command);
    CCountOtsuDlg* otsu = d->OtsuDialog();
    ASSERT_NE(otsu, nullptr) << c.key;
    Settle();
    EXPECT_EQ(otsu->method, c.method);
    EXPECT_EQ(otsu->windowTitle(), QString::fromUtf8(xlate_string(c.key)));
    EXPECT_STREQ(OtsuCaptionKey(c.method), c.key);
    // Cancelled so that the next command finds no method dialog open; the Settle() after it lets
    // the queued report and the deletion run.
    otsu->reject();
    Settle();
  }
  // Three dialogs were opened and cancelled, and a report without OK adds no class.
  EXPECT_TRUE(f.Classes().empty());
}

TEST(CountOtsuDlg, CategoryIsTrimmedAndANewClassTakesTheStoredColours) {
  AutoFixture f;
  // Stored before the dialogs open: "ocolor" becomes the colour of the class and "color" that of
  // its labels, as checked at the end.
  f.profile.WriteProfileInt("CountOption", "ocolor", 0x00C0FF);
  f.profile.WriteProfileInt("CountOption", "color", 0x808080);
  f.profile.WriteProfileInt("CountOption", "area", 0);
  CCountAutoDlg* d = f.Open();
  // Three blanks trim to an empty name, which is accepted and still makes a class; "  grains  "
  // loses its outer blanks.
  for (const char* typed : {"   ", "  grains  "}) {
    d->OnAddCommand(kCmdAddWatershed);
    d->OtsuDialog()->CategoryEdit()->setText(QString::fromUtf8(typed));
    d->OtsuDialog()->accept();
    Settle();
  }
  ASSERT_EQ(f.Names(), (std::vector<QString>{QString(), QStringLiteral("grains")}));
  EXPECT_EQ(f.Classes()[1].color, 0x00C0FFu);
  EXPECT_EQ(f.Classes()[1].extra.labelColor, 0x808080u);
  EXPECT_EQ(f.Classes()[1].extra.enableArea, 0);
}

TEST(CountOtsuDlg, EditingReplacesTheClassAndSwitchesItOn) {
  AutoFixture f;
  CountClass c = MethodClass("old", MethodOtsuBright);
  // Switched off at first, so that the check for 1 below shows that a confirmed edit switches the
  // class on.
  c.param.enable = 0;
  c.color = 0x112233;
  c.extra.labelColor = 0x445566;
  f.Classes() = {RangeClass("red", kRed), c};
  CCountAutoDlg* d = f.Open();
  // Made after the dialog has opened, so the run counted at the end comes from the edit.
  SegmentationRecord record;
  d->List()->selectRow(1);
  d->OnEditClass();
  CCountOtsuDlg* otsu = d->OtsuDialog();
  ASSERT_NE(otsu, nullptr);
  // An edited class brings its own colours into the dialog, not the stored defaults that a new
  // class gets.
  EXPECT_EQ(otsu->classColor, 0x112233u);
  EXPECT_EQ(otsu->options.labelColor, 0x445566u);
  otsu->CategoryEdit()->setText(QStringLiteral("new"));
  otsu->OnOK();
  Settle();
  // Still two: the edited class takes the place of the old one at index 1 and is not added at the
  // end.
  ASSERT_EQ(f.Classes().size(), 2u);
  const CountClass& edited = f.Classes()[1];
  EXPECT_EQ(edited.name, QStringLiteral("new"));
  EXPECT_EQ(edited.param.enable, 1);
  EXPECT_EQ(edited.param.method, MethodOtsuBright);
  EXPECT_EQ(edited.color, 0x112233u);
  EXPECT_EQ(edited.extra.labelColor, 0x445566u);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("red"));
  EXPECT_EQ(record.Runs(), 1);
  // A class of a colour method opens no Otsu dialog.
  d->List()->selectRow(0);
  d->OnEditClass();
  EXPECT_EQ(d->OtsuDialog(), nullptr);
}

}  // namespace
}  // namespace kestrix
