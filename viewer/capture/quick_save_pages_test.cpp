/*
 * Drives the quick save page and the astronomy capture page through their widgets and checks what
 * they show, refuse and store. Naming() builds a profile for one edition, a page is opened over
 * it, and the test then changes widgets and calls OnApply(). Refused values arrive in sink_ as
 * messages, system failures in system_errors as codes. Applied values are read back from profile_,
 * naming_, startup_ and capture_. Profile values a page should start from must be written before
 * the page is built.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "capture/autoastro_page.h"
#include "capture/capture_naming_fixture.h"
#include "capture/quick_save_page.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/test_message_sink.h"
#include "shell/preferences_sheet.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

class QuickSavePagesTest : public CaptureNamingFixture {
 protected:
  // The naming the program started with: "img" counter names as png, raw as dng.
  CaptureProfile& Naming(Edition edition) {
    AutoSaveSettings naming;
    naming.edition = edition;
    naming.prefix = "img";
    naming.picture_ext = edition == Edition::kAstronomy ? "fit" : "png";
    // RawType opens on this entry, the second of two, so selecting index 0 in a test is a real
    // change and stores "dng".
    naming.raw_ext = "raw";
    // Style 6 numbers the names, which is why the samples read img0001.
    naming.name_style = 6;
    return Make(edition, naming);
  }
  std::unique_ptr<CQuickSavePage> QuickPage() {
    auto page = std::make_unique<CQuickSavePage>(Naming(Edition::kStandard), Errors());
    page->show();
    return page;
  }
  std::unique_ptr<CAutoastroPage> AstroPage(int capture_format) {
    auto page = std::make_unique<CAutoastroPage>(Naming(Edition::kAstronomy), capture_format, Errors());
    page->show();
    return page;
  }
  // The callback holds `this`, so a page must be destroyed before the fixture. The tests keep
  // their pages in locals, which end in time.
  SystemErrorBox Errors() {
    return [this](int error) { system_errors.push_back(error); };
  }
  bool Stored(const char* section, const char* value) const {
    // A read hands back its fallback when nothing is stored, so a value counts as absent only if
    // both reads return theirs. Trying both kinds covers values written as numbers and as text.
    return profile_.GetProfileInt(section, value, -77) != -77 || profile_.GetProfileString(section, value, "\x7f") != "\x7f";
  }
  std::vector<int> system_errors;
  RecordingMessageSink sink_;
};

TEST_F(QuickSavePagesTest, QuickSavePageStartsFromTheNaming) {
  profile_.WriteProfileString("QuickSave", "Path", Root() + "/quick");
  profile_.WriteProfileInt("QuickSave", "ShowRenameDlg", 1);
  auto page = QuickPage();
  EXPECT_EQ(page->Folder()->text().toStdString(), Root() + "/quick");
  EXPECT_TRUE(fs::is_directory(Root() + "/quick")) << "made when the page opens";
  EXPECT_TRUE(page->Rename()->isChecked());
  EXPECT_EQ(page->Prefix()->text(), "img");
  EXPECT_EQ(page->NameFormat()->currentIndex(), 6);
  EXPECT_EQ(page->SubFolder()->count(), 3);
  EXPECT_TRUE(page->ImageType()->currentText().startsWith("png"));
  EXPECT_EQ(page->RawType()->count(), 2);
  EXPECT_EQ(page->RawType()->currentText(), "raw (RAW)");
  // No sub folder is set here, so the counter name sits directly in the stored folder.
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/quick/img0001.png");
  EXPECT_TRUE(page->Tip()->text().startsWith("1. The above settings will be applied to \"Quick Save\" menu"));
  EXPECT_TRUE(page->Tip()->text().contains("\n2. If RGB48 is selected"));
  EXPECT_EQ(page->Rename()->text(), "Show the rename dialog");
}

TEST_F(QuickSavePagesTest, ARawTypeOnlyMarksTheQuickSavePageModified) {
  auto page = QuickPage();
  int modified = 0;
  // Connected after the page is built, so only the changes made below are counted.
  QObject::connect(page.get(), &CQuickSavePage::Modified, [&] { ++modified; });
  const QString sample = page->Sample()->text();
  // The sample shows the picture name, so a new raw type leaves it as it was, yet the page still
  // has something to apply.
  page->RawType()->setCurrentIndex(0);
  EXPECT_EQ(page->Sample()->text(), sample);
  EXPECT_EQ(modified, 1);
  page->ImageType()->setCurrentIndex(page->ImageType()->findText("tif", Qt::MatchStartsWith));
  // No path was stored in this test, so the page falls back to the default folder under docs.
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/docs/Kestrix/img0001.tif");
  page->SubFolder()->setCurrentIndex(1);
  // The day folder is a literal, so this holds only while the fixture supplies a fixed date.
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/docs/Kestrix/20261216/img0001.tif");
  EXPECT_EQ(modified, 3);
}

TEST_F(QuickSavePagesTest, AQuickSaveFolderThatCannotBeMadeIsShownAndApplyReportsIt) {
  Touch(root_ / "file");
  // A regular file stands where a folder is needed, so making "quick" below it must fail with
  // ENOTDIR.
  const std::string typed = Root() + "/file/quick";
  profile_.WriteProfileString("QuickSave", "Path", typed);
  auto page = QuickPage();
  EXPECT_EQ(page->Folder()->text().toStdString(), typed);
  EXPECT_TRUE(sink_.texts.isEmpty() && system_errors.empty()) << "nothing said while opening";
  // Changed only to show that a refused apply stores nothing: neither the profile nor startup_ may
  // pick it up.
  page->Rename()->setChecked(true);
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(system_errors, std::vector<int>{ENOTDIR});
  EXPECT_EQ(page->focusWidget(), page->Folder());
  EXPECT_FALSE(Stored("QuickSave", "ShowRenameDlg"));
  EXPECT_FALSE(startup_.quick_save_rename);
}

TEST_F(QuickSavePagesTest, QuickSaveApplyStoresTheNaming) {
  auto page = QuickPage();
  page->Folder()->setText(QString::fromStdString(Root() + "/q2"));
  page->SubFolder()->setCurrentIndex(2);
  page->NameFormat()->setCurrentIndex(1);
  // The blanks around the prefix are trimmed before it is stored.
  page->Prefix()->setText(" shot ");
  page->ImageType()->setCurrentIndex(page->ImageType()->findText("jpg", Qt::MatchStartsWith));
  page->RawType()->setCurrentIndex(0);
  page->Rename()->setChecked(true);
  ASSERT_TRUE(page->OnApply());
  const AutoSaveSettings naming = naming_->settings();
  EXPECT_EQ(naming.prefix, "shot");
  EXPECT_EQ(naming.name_style, 1);
  EXPECT_EQ(naming.picture_ext, "jpg");
  EXPECT_EQ(naming.raw_ext, "dng");
  EXPECT_EQ(naming.sub_folder, 2);
  EXPECT_EQ(profile_.GetProfileString("QuickSave", "Path", ""), Root() + "/q2");
  // The sub folder goes to section "Auto", while the path and the rename choice go to "QuickSave".
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Subdir", -1), 2);
  EXPECT_EQ(profile_.GetProfileInt("QuickSave", "ShowRenameDlg", -1), 1);
  EXPECT_TRUE(startup_.quick_save_rename);
  EXPECT_EQ(startup_.title_text, "shot");

  // A '|' is refused in a prefix, so apply stops and the naming keeps "shot" from the apply above.
  page->Prefix()->setText("a|b");
  EXPECT_FALSE(page->OnApply());
  ASSERT_FALSE(sink_.texts.isEmpty());
  EXPECT_EQ(sink_.texts.last(), xlate_qstring("ids_filenr"));
  EXPECT_EQ(naming_->settings().prefix, "shot");
}

TEST_F(QuickSavePagesTest, TheAstroPageFollowsTheCaptureFormat) {
  {
    // The braces destroy each page before the next AstroPage() call sets up the profile again.
    auto page = AstroPage(1);  // RAW
    ASSERT_EQ(page->FileType()->count(), 1);
    EXPECT_EQ(page->FileType()->itemText(0), "fit (FITS)");
    EXPECT_EQ(page->TypeCode(), 65);
    EXPECT_EQ(fs::path(page->Sample()->text().toStdString()).extension(), ".fit");
  }
  {
    auto page = AstroPage(2);  // RGB48: FITS whatever the type
    EXPECT_GT(page->FileType()->count(), 1);
    // The type can be picked, but the sample stays .fit. In the next block format 0 lets the same
    // choice through as .png.
    page->FileType()->setCurrentIndex(page->FileType()->findText("png", Qt::MatchStartsWith));
    EXPECT_EQ(fs::path(page->Sample()->text().toStdString()).extension(), ".fit");
  }
  {
    auto page = AstroPage(0);
    page->FileType()->setCurrentIndex(page->FileType()->findText("png", Qt::MatchStartsWith));
    // The day folder appears here without being chosen, unlike on the quick save page.
    EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/docs/Kestrix/20261216/img0001.png");
    EXPECT_EQ(page->SubFolder()->count(), 8);
  }
}

TEST_F(QuickSavePagesTest, TheIntervalIsCheckedOnlyForTimeSlots) {
  auto page = AstroPage(0);
  EXPECT_TRUE(page->TimeSlot()->isChecked());
  EXPECT_TRUE(page->SlotEdit()->isEnabled());
  EXPECT_EQ(page->SlotEdit()->maxLength(), 4);
  EXPECT_EQ(page->CountEdit()->maxLength(), 5);
  EXPECT_EQ(page->SlotSpin()->maximum(), 86400);
  EXPECT_EQ(page->CountSpin()->maximum(), 99999);
  // Zero is out of range for the interval, so apply must stop, say so once and put the focus on
  // this box.
  page->SlotEdit()->setText("0");
  EXPECT_FALSE(page->OnApply());
  ASSERT_EQ(sink_.texts.size(), 1);
  EXPECT_EQ(sink_.texts[0], xlate_qstring("ids_outofrange"));
  EXPECT_EQ(page->focusWidget(), page->SlotEdit());
  // Subdir stands in for the whole apply: a successful one writes it, as the next test shows.
  EXPECT_FALSE(Stored("Autoastro", "Subdir")) << "nothing stored";

  // The refused "0" is still in the box. With every frame chosen it is not taken over, so apply
  // succeeds and the interval stays 6.
  page->EveryFrame()->click();
  EXPECT_FALSE(page->SlotEdit()->isEnabled());
  EXPECT_FALSE(page->SlotSpin()->isEnabled());
  ASSERT_TRUE(page->OnApply());
  const AstroCaptureSettings astro = capture_->GetAstroCaptureDefaults();
  EXPECT_TRUE(astro.every_frame);
  EXPECT_EQ(astro.interval, 6) << "not checked, kept";
}

TEST_F(QuickSavePagesTest, TheCaptureModeLivesForTheRunOnly) {
  auto page = AstroPage(0);
  page->Limit()->click();  // on by default: now off
  EXPECT_FALSE(page->CountEdit()->isEnabled());
  page->Limit()->click();
  EXPECT_TRUE(page->CountEdit()->isEnabled());
  page->CountEdit()->setText("250");
  page->SlotEdit()->setText("30");
  page->SubFolder()->setCurrentIndex(3);
  page->Prefix()->setText("m31");
  // A count out of range is refused like the interval.
  page->CountEdit()->setText("0");
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(page->focusWidget(), page->CountEdit());
  page->CountEdit()->setText("250");
  ASSERT_TRUE(page->OnApply());
  const AstroCaptureSettings astro = capture_->GetAstroCaptureDefaults();
  EXPECT_TRUE(astro.limit_on);
  EXPECT_FALSE(astro.every_frame);
  EXPECT_EQ(astro.count, 250);
  EXPECT_EQ(astro.interval, 30);
  EXPECT_EQ(astro.style, 3);
  EXPECT_EQ(astro.prefix, "m31");
  EXPECT_EQ(profile_.GetProfileInt("Autoastro", "Subdir", -1), 3);
  EXPECT_EQ(profile_.GetProfileString("Autoastro", "Path", ""), Root() + "/docs/Kestrix");
  // The mode, limit, count and interval reach the capture defaults checked above but not the
  // profile, so a later run does not find them there.
  for (const char* value : {"AutoastroAll", "bAutoastroTimes", "AutoastroTimes", "AutoastroInteval"})
    EXPECT_FALSE(Stored("Autoastro", value)) << value;
}

TEST_F(QuickSavePagesTest, EachEditionsSheetShowsItsPage) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    SCOPED_TRACE(edition == Edition::kStandard ? "standard" : "astronomy");
    Naming(edition);
    PageRegistry registry;
    // Both pages are registered in each round. The edition decides which one its sheet shows, and
    // the index of the other is -1.
    AddQuickSavePage(registry, *capture_, Errors());
    // Format 1 is RAW, so the page offers a single file type, as checked below.
    AddAutoastroPage(registry, *capture_, [] { return 1; }, Errors());
    CPreferencesSheet sheet(nullptr, edition, registry, 0);
    const int quick = PreferencesPageIndex(edition, PrefsPage::QuickSave);
    const int astro = PreferencesPageIndex(edition, PrefsPage::Autoastro);
    if (edition == Edition::kStandard) {
      EXPECT_EQ(astro, -1);
      ASSERT_GE(quick, 0);
      auto* page = qobject_cast<CQuickSavePage*>(sheet.Page(quick));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(sheet.PageTitle(quick), xlate_qstring("ids_quicksave"));
      EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
      // The change has to travel from the page to the sheet, which only then enables Apply.
      page->Rename()->setChecked(true);
      EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    } else {
      EXPECT_EQ(quick, -1);
      ASSERT_GE(astro, 0);
      auto* page = qobject_cast<CAutoastroPage*>(sheet.Page(astro));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(sheet.PageTitle(astro), xlate_qstring("ids_autocapture"));
      EXPECT_EQ(page->FileType()->count(), 1) << "built with the capture format";
    }
    // The standard sheet applies a pending change, the astronomy sheet an untouched page; both
    // must succeed.
    EXPECT_TRUE(sheet.ApplyAll());
  }
}

}  // namespace
}  // namespace kestrix
