/*
 * Drives both recording pages as a user would and compares the controls, the messages, the
 * in-memory profile and the startup settings. A test writes its profile values first and creates
 * the page afterwards, because the page reads them while it is constructed. Folders live below the
 * fixture's Root(), and expected time-stamp names rest on 2026-12-16 09:05:03. The last test
 * places the pages in a real preferences sheet to check which edition shows which page and how
 * Modified reaches the Apply button.
 */
#include "capture/record_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "capture/capture_naming_fixture.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/test_message_sink.h"
#include "shell/preferences_sheet.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

class RecordPagesTest : public CaptureNamingFixture {
 protected:
  // A record page over a stored record folder, shown so the focus can move.
  std::unique_ptr<CRecordPage> RecordPage() {
    // Make sets up the profile object for the edition, and capture_ can be used after this call.
    // The page copies dialogs_, so a test has to fill them before it calls RecordPage.
    auto page = std::make_unique<CRecordPage>(Make(Edition::kAstronomy), dialogs_, nullptr);
    page->show();
    return page;
  }
  EngineRecordDialogs dialogs_;
  // Collects the texts of refusals, so a test can count them and compare them with the translated
  // string.
  RecordingMessageSink sink_;
};

// The stored values differ from what an empty profile would give, so a control that ignored its
// key would show.
TEST_F(RecordPagesTest, RecordPageStartsFromTheStoredValues) {
  profile_.WriteProfileInt("Record", "Format", 6);
  profile_.WriteProfileInt("Record", "Ext", 1);
  profile_.WriteProfileInt("Record", "Subdir", 0);
  profile_.WriteProfileString("Record", "Title", "m42");
  profile_.WriteProfileInt("Record", "bLimitTime", 1);
  profile_.WriteProfileInt("Record", "LimitTime", 90);
  profile_.WriteProfileInt("Record", "ShowRenameDlg", 1);
  auto page = RecordPage();
  // No stored folder: the product's folder in the documents, made when the page opens.
  const std::string folder = Root() + "/docs/Kestrix";
  EXPECT_EQ(page->Folder()->text().toStdString(), folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(page->Folder()->FolderMode());
  EXPECT_EQ(page->NameFormat()->count(), 7);
  // Seven formats have the indexes 0 to 6, so this is the last one, the prefix with a four-digit
  // counter.
  EXPECT_EQ(page->NameFormat()->currentIndex(), 6);
  EXPECT_EQ(page->NameFormat()->itemText(6), xlate_qstring("ids_nameformatnnnn"));
  EXPECT_EQ(page->SubFolder()->count(), 8);
  EXPECT_EQ(page->FileType()->currentText(), "AVI");
  EXPECT_EQ(page->Prefix()->text(), "m42");
  EXPECT_TRUE(page->Rename()->isChecked());
  // The prefix "m42" and counter 1 written as 0001 run together to "m420001"; sub-folder style 0
  // adds no folder.
  EXPECT_EQ(page->Sample()->text().toStdString(), folder + "/m420001.avi");
  // Each limit's edit and spin only with its check box; "Option..." only for MP4.
  EXPECT_TRUE(page->TimeEdit()->isEnabled());
  EXPECT_EQ(page->TimeEdit()->text(), "90");
  // No "bLimitFrame" was stored, so the frame limit starts switched off.
  EXPECT_FALSE(page->FrameEdit()->isEnabled());
  EXPECT_FALSE(page->findChild<QSpinBox*>("1114")->isEnabled());
  EXPECT_FALSE(page->OptionButton()->isEnabled());
  page->FileType()->setCurrentIndex(2);
  EXPECT_TRUE(page->OptionButton()->isEnabled());
  // A new file kind changes just the extension; the counter stays at 1.
  EXPECT_EQ(page->Sample()->text().toStdString(), folder + "/m420001.mp4");
  page->FrameLimit()->setChecked(true);
  EXPECT_TRUE(page->FrameEdit()->isEnabled());
  EXPECT_TRUE(sink_.texts.isEmpty());
}

TEST_F(RecordPagesTest, SampleFollowsEveryNamingControl) {
  profile_.WriteProfileString("Settings", "Target", "M31");
  profile_.WriteProfileInt("Record", "Subdir", 0);
  profile_.WriteProfileInt("Record", "Format", 3);
  auto page = RecordPage();
  int modified = 0;
  QObject::connect(page.get(), &CRecordPage::Modified, [&] { ++modified; });
  // setText is enough for the folder, since the page listens to textChanged there.
  page->Folder()->setText(QString::fromStdString(Root() + "/x"));
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/x/2026-12-16-09-05-03.ser");
  page->SubFolder()->setCurrentIndex(5);  // target, then year, month, day
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/x/M31/2026/12/16/2026-12-16-09-05-03.ser");
  page->SubFolder()->setCurrentIndex(0);
  page->NameFormat()->setCurrentIndex(0);
  page->Prefix()->setText(QStringLiteral("  jup "));
  // setText does not emit textEdited, the signal the page listens to for the prefix, so typing is
  // imitated by emitting it.
  emit page->Prefix()->textEdited(page->Prefix()->text());
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/x/jup261216090503.ser");
  // One for the folder, two for the sub-folder, one for the name format and one for the prefix
  // make five. The test sets a lower bound, so further signals would not fail it.
  EXPECT_GE(modified, 5);
  // A prefix no file name may hold keeps the last sample and says why.
  page->Prefix()->setText(QStringLiteral("a:b"));
  emit page->Prefix()->textEdited(page->Prefix()->text());
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/x/jup261216090503.ser");
  ASSERT_EQ(sink_.texts.size(), 1);
  EXPECT_EQ(sink_.texts[0], xlate_qstring("ids_filenr"));
  EXPECT_EQ(page->focusWidget(), page->Prefix());
  // A browsed folder is taken like a typed one.
  CMFCEditBrowseCtrlEx::SetFolderDialog([&](QWidget*, const QString&) { return QString::fromStdString(Root() + "/b"); });
  // The refused "a:b" has to go first, or the browsed folder would be refused along with it.
  // clear() emits no textEdited, so the sample is not rebuilt until the folder changes.
  page->Prefix()->clear();
  page->Folder()->OnBrowse();
  // The folder dialog is static and its lambda refers to this test, so it must be reset before the
  // test ends.
  CMFCEditBrowseCtrlEx::SetFolderDialog(nullptr);
  // With an empty prefix the name is the bare time stamp.
  EXPECT_EQ(page->Sample()->text().toStdString(), Root() + "/b/261216090503.ser");
}

TEST_F(RecordPagesTest, ApplyRefusesAFailedCheckAndStoresNothing) {
  // A row holds the change that spoils one field, the message key expected for it and the field
  // that must get the focus.
  struct Case {
    const char* what;
    std::function<void(CRecordPage&)> set;
    const char* key;
    std::function<QWidget*(CRecordPage&)> field;
  };
  const std::vector<Case> cases = {
      {"empty folder", [](CRecordPage& p) { p.Folder()->setText("  "); }, "ids_invaliddir",
       [](CRecordPage& p) -> QWidget* { return p.Folder(); }},
      {"time limit above 36000",
       [](CRecordPage& p) {
         // The box has to be checked first, because OnApply skips the number of a limit that is
         // off. 36001 and 0 lie just outside the range 1..36000.
         p.TimeLimit()->setChecked(true);
         p.TimeEdit()->setText("36001");
       },
       "ids_outofrange", [](CRecordPage& p) -> QWidget* { return p.TimeEdit(); }},
      {"time limit 0",
       [](CRecordPage& p) {
         p.TimeLimit()->setChecked(true);
         p.TimeEdit()->setText("0");
       },
       "ids_outofrange", [](CRecordPage& p) -> QWidget* { return p.TimeEdit(); }},
      {"time limit no number",
       [](CRecordPage& p) {
         p.TimeLimit()->setChecked(true);
         // Empty text is not a number at all, so it has a different message from a number out of
         // range.
         p.TimeEdit()->setText("");
       },
       "ids_integerinvalid", [](CRecordPage& p) -> QWidget* { return p.TimeEdit(); }},
      {"frame limit above 1000000",
       [](CRecordPage& p) {
         p.FrameLimit()->setChecked(true);
         p.FrameEdit()->setText("1000001");
       },
       "ids_outofrange", [](CRecordPage& p) -> QWidget* { return p.FrameEdit(); }},
      {"prefix with a colon", [](CRecordPage& p) { p.Prefix()->setText("a:b"); }, "ids_filenr",
       [](CRecordPage& p) -> QWidget* { return p.Prefix(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh store for each case keeps one case's values from hiding a write made by another.
    profile_ = MemoryProfileStore();
    profile_.WriteProfileInt("Record", "LimitTime", 120);
    profile_.WriteProfileString("Record", "Title", "old");
    auto page = RecordPage();
    c.set(*page);
    // Changing a field can itself rebuild the sample and raise a message; clearing the list leaves
    // just the message of OnApply.
    sink_.texts.clear();
    EXPECT_FALSE(page->OnApply());
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_EQ(sink_.texts[0], xlate_qstring(c.key));
    EXPECT_EQ(page->focusWidget(), c.field(*page));
    EXPECT_EQ(profile_.GetProfileString("Record", "Title", ""), "old");
    EXPECT_EQ(profile_.GetProfileInt("Record", "LimitTime", 0), 120);
    // The default -1 comes back only if the key was not written, which tells "nothing stored" from
    // a stored 0.
    EXPECT_EQ(profile_.GetProfileInt("Record", "bLimitTime", -1), -1);
    // The program's own copy must stay as it was too, not just the profile.
    EXPECT_EQ(startup_.record_title, "old");
  }
}

TEST_F(RecordPagesTest, ApplyStoresTheProfileAndTheRecordBlock) {
  // Both stored numbers differ from what is entered below, so a kept value can be told from a
  // written one.
  profile_.WriteProfileInt("Record", "LimitTime", 120);
  profile_.WriteProfileInt("Record", "LimitFrame", 500);
  auto page = RecordPage();
  // A relative folder lands under the astro-capture base.
  page->Folder()->setText("night");
  page->SubFolder()->setCurrentIndex(2);
  page->NameFormat()->setCurrentIndex(6);
  page->Prefix()->setText("  sat ");
  page->FileType()->setCurrentIndex(2);
  page->Rename()->setChecked(true);
  // The time limit is off: its edit is not checked and its stored value stays.
  page->TimeLimit()->setChecked(false);
  page->TimeEdit()->setText("36001");
  page->FrameLimit()->setChecked(true);
  page->FrameEdit()->setText("2500");
  // The remaining checks would mean nothing after a refusal, so the test stops here on failure.
  ASSERT_TRUE(page->OnApply());
  EXPECT_TRUE(sink_.texts.isEmpty());
  const std::string folder = Root() + "/docs/Kestrix/night";
  EXPECT_EQ(profile_.GetProfileString("Record", "Path", ""), folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(page->Folder()->text().toStdString(), folder);
  EXPECT_EQ(profile_.GetProfileString("Record", "Title", ""), "sat");
  EXPECT_EQ(profile_.GetProfileInt("Record", "ShowRenameDlg", 0), 1);
  EXPECT_EQ(profile_.GetProfileInt("Record", "Format", 0), 6);
  EXPECT_EQ(profile_.GetProfileInt("Record", "Ext", 0), 2);
  // 36001 was in the edit but its box was clear, so 120 survives; the frame limit was on, so 500
  // became 2500.
  EXPECT_EQ(profile_.GetProfileInt("Record", "LimitTime", 0), 120);
  EXPECT_EQ(profile_.GetProfileInt("Record", "LimitFrame", 0), 2500);
  EXPECT_EQ(profile_.GetProfileInt("Record", "bLimitTime", -1), 0);
  EXPECT_EQ(profile_.GetProfileInt("Record", "bLimitFrame", -1), 1);
  EXPECT_EQ(profile_.GetProfileInt("Record", "Subdir", 0), 2);
  // The next recording takes the new values.
  const RecordSettings r = capture_->GetRecordDefaults();
  EXPECT_EQ(r.folder, folder);
  EXPECT_EQ(r.prefix, "sat");
  EXPECT_EQ(r.file_kind, 2);
  EXPECT_EQ(r.name_format, 6);
  EXPECT_FALSE(r.time_limit_on);
  EXPECT_EQ(r.time_limit, 120);
  EXPECT_TRUE(r.frame_limit_on);
  EXPECT_EQ(r.frame_limit, 2500);
  EXPECT_EQ(r.style, 2);
  EXPECT_TRUE(startup_.record_rename);
  // Style 2 adds a date folder, 20261216, when the folder is asked for; the stored path stays
  // without it.
  EXPECT_EQ(capture_->GetRecordFolder(), folder + "/20261216");
}

TEST_F(RecordPagesTest, EngineDialogsOpenWithThePageAsParent) {
  std::vector<std::pair<std::string, QWidget*>> opened;
  dialogs_.options = [&](QWidget* w) { opened.emplace_back("options", w); return true; };
  dialogs_.file_options = [&](QWidget* w) { opened.emplace_back("file", w); return true; };
  // Returns false where the others return true: the pages ignore the answer.
  dialogs_.dir_options = [&](QWidget* w) { opened.emplace_back("dir", w); return false; };
  // File kind 2 is MP4. With another kind the button would be disabled, and click() does nothing
  // on a disabled button.
  profile_.WriteProfileInt("Record", "Ext", 2);
  auto record = RecordPage();
  record->OptionButton()->click();
  CQuickRecordPage quick(*capture_, dialogs_);
  quick.FileNameOptions()->click();
  quick.DirectoryOptions()->click();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], std::make_pair(std::string("options"), static_cast<QWidget*>(record.get())));
  EXPECT_EQ(opened[1], std::make_pair(std::string("file"), static_cast<QWidget*>(&quick)));
  EXPECT_EQ(opened[2], std::make_pair(std::string("dir"), static_cast<QWidget*>(&quick)));
}

TEST_F(RecordPagesTest, QuickRecordOffDisablesTheRenameButApplyStoresIt) {
  profile_.WriteProfileInt("Record", "ShowRenameDlg", 1);
  CQuickRecordPage page(Make(Edition::kStandard), dialogs_);
  EXPECT_FALSE(page.Enable()->isChecked());
  EXPECT_TRUE(page.Rename()->isChecked());
  EXPECT_FALSE(page.Rename()->isEnabled());
  EXPECT_TRUE(page.Tip()->text().startsWith("When Quick Record is enabled"));
  // Three line breaks, one after the introduction and one after each of the first two points.
  EXPECT_EQ(page.Tip()->text().count('\n'), 3);
  int modified = 0;
  QObject::connect(&page, &CQuickRecordPage::Modified, [&] { ++modified; });
  // click() and not setChecked, because the page listens to clicked.
  page.Enable()->click();
  EXPECT_TRUE(page.Rename()->isEnabled());
  page.Enable()->click();
  EXPECT_FALSE(page.Rename()->isEnabled());
  // Two clicks give two signals; enabling or disabling the rename box adds none.
  EXPECT_EQ(modified, 2);
  // Code can still change a disabled box, so this gives OnApply a value that differs from the
  // stored 1.
  page.Rename()->setChecked(false);
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(profile_.GetProfileInt("Record", "ShowRenameDlg", -1), 0);
  // 0 and not the default -1: the switch is written even when it is off.
  EXPECT_EQ(profile_.GetProfileInt("Record", "QuickRecord", -1), 0);
  EXPECT_FALSE(startup_.record_rename);
  page.Enable()->click();
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(profile_.GetProfileInt("Record", "QuickRecord", -1), 1);
  EXPECT_TRUE(startup_.quick_record);
}

TEST_F(RecordPagesTest, EachEditionsSheetShowsItsRecordPage) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    SCOPED_TRACE(edition == Edition::kStandard ? "standard" : "astronomy");
    profile_ = MemoryProfileStore();
    Make(edition);
    PageRegistry registry;
    AddRecordPages(registry, *capture_, nullptr, dialogs_);
    CPreferencesSheet sheet(nullptr, edition, registry, 0);
    // -1 means that the edition's sheet does not have the page.
    const int record = PreferencesPageIndex(edition, PrefsPage::Record);
    const int quick = PreferencesPageIndex(edition, PrefsPage::QuickRecord);
    if (edition == Edition::kStandard) {
      EXPECT_EQ(record, -1);
      ASSERT_GE(quick, 0);
      // The cast gives null for another page class, so it proves that the sheet used the
      // registered factory.
      auto* page = qobject_cast<CQuickRecordPage*>(sheet.Page(quick));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(sheet.PageTitle(quick), xlate_qstring("ids_quickrecord"));
      EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
      page->Enable()->click();
      EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    } else {
      EXPECT_EQ(quick, -1);
      ASSERT_GE(record, 0);
      auto* page = qobject_cast<CRecordPage*>(sheet.Page(record));
      ASSERT_NE(page, nullptr);
      // The Modified emitted while the page was constructed must not count as a change by the
      // user.
      EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
      page->Rename()->setChecked(true);
      EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    }
    EXPECT_TRUE(sheet.ApplyAll());
    // A 1 can come only from the box set above, since the store was new and the default is 0.
    EXPECT_EQ(profile_.GetProfileInt("Record", edition == Edition::kStandard ? "QuickRecord" : "ShowRenameDlg", 0), 1);
  }
}

}  // namespace
}  // namespace kestrix
