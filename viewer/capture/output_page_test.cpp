/*
 * Drives the trigger output page through its real widgets over a test profile, then checks the
 * controls, the sample line and what OnApply stored. Page builds the profile objects and a visible
 * page; tests that need a stored value write it before that call, since the page reads its
 * settings once, in its constructor. Messages are read back from sink_. The last test goes through
 * the whole trigger sheet instead of a lone page.
 */
#include "capture/output_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "capture/capture_naming_fixture.h"
#include "capture/trigger_sheet.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// Adds a page builder and a message recorder to the shared naming fixture.
class OutputPageTest : public CaptureNamingFixture {
 protected:
  // The page over the profile as it is now, the naming's counter names as png.
  std::unique_ptr<COutputPage> Page(int capture_format, Edition edition = Edition::kStandard) {
    AutoSaveSettings naming;
    naming.edition = edition;
    naming.prefix = "trg";
    naming.picture_ext = "png";
    naming.raw_ext = "dng";
    // The counter format gives names that can be compared exactly, such as trg0001.png; a time
    // stamp would differ between runs.
    naming.name_style = 6;
    Make(edition, naming);
    // The null is an empty system error box, so these tests use folders that pass the check.
    auto page = std::make_unique<COutputPage>(*capture_, capture_format, nullptr);
    page->show();
    return page;
  }
  // Holds the texts of shown messages in order, so a test can tell which check refused.
  RecordingMessageSink sink_;
};

// Starts from a stored mode of 0, the opposite of disk, to show that RAW overrides the display but
// not the stored mode.
TEST_F(OutputPageTest, RawCaptureAlwaysSavesToDisk) {
  profile_.WriteProfileInt("Auto", "seqmode", 0);
  auto page = Page(1);
  EXPECT_TRUE(page->SaveToDisk()->isChecked());
  EXPECT_FALSE(page->ShowInVideo()->isChecked());
  for (QRadioButton* r : {page->ShowInVideo(), page->ShowInNewWindow(), page->SaveToDisk()})
    EXPECT_FALSE(r->isEnabled()) << r->objectName().toStdString();
  // Every naming control stays usable.
  EXPECT_TRUE(page->Prefix()->isEnabled());
  EXPECT_TRUE(page->CounterEdit()->isEnabled());
  ASSERT_EQ(page->FileType()->count(), 2);
  EXPECT_EQ(page->FileType()->currentText(), "dng (DNG)");
  EXPECT_EQ(fs::path(page->Sample()->text().toStdString()).filename(), "trg0001.dng");
  // The index change updates the type code and then the sample, so the extension follows without
  // Apply.
  page->FileType()->setCurrentIndex(1);
  EXPECT_EQ(fs::path(page->Sample()->text().toStdString()).filename(), "trg0001.raw");
  page->Folder()->setText(QString::fromStdString(Root() + "/raw"));
  page->SubFolder()->setCurrentIndex(1);
  ASSERT_TRUE(page->OnApply());
  // Only the RAW extension is compared here, because a RAW page edits raw_ext and not picture_ext.
  EXPECT_EQ(naming_->settings().raw_ext, "raw");
  EXPECT_EQ(naming_->settings().sub_folder, 1);
  EXPECT_EQ(naming_->settings().base_folder, Root() + "/raw");  // where the saves of the naming go
  EXPECT_EQ(profile_.GetProfileString("Auto", "Path", ""), Root() + "/raw");
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Subdir", -1), 1);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "seqmode", -1), 0) << "the mode as it was";
}

// Each row gives the TriggerSeqNew setting, the stored mode, and the resulting button state. In
// the first row a stored 1 falls back to the video window because the new-window mode is not
// offered.
TEST_F(OutputPageTest, TheNewWindowModeNeedsTriggerSeqNew) {
  const struct {
    int trigger_seq_new;
    int stored;
    bool window_shown;
    int checked;  // 0 video, 1 new window, 2 disk
  } cases[] = {{0, 1, false, 0}, {0, 2, false, 2}, {1, 1, true, 1}, {1, 0, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trigger_seq_new << "/" << c.stored);
    profile_.WriteProfileInt("Settings", "TriggerSeqNew", c.trigger_seq_new);
    profile_.WriteProfileInt("Auto", "seqmode", c.stored);
    auto page = Page(0);
    // isHidden reports an explicit hide() on the button itself, whatever the state of the page
    // around it.
    EXPECT_EQ(!page->ShowInNewWindow()->isHidden(), c.window_shown);
    EXPECT_FALSE(page->ShowInVideo()->isHidden());
    EXPECT_FALSE(page->SaveToDisk()->isHidden());
    const QRadioButton* radios[] = {page->ShowInVideo(), page->ShowInNewWindow(), page->SaveToDisk()};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(radios[i]->isChecked(), i == c.checked) << i;
    EXPECT_EQ(page->Settings().outputMode, c.checked);
  }
}

// Walks one page through mode and format pairs. The state carries over from row to row, so the
// order of the rows is part of the test.
TEST_F(OutputPageTest, TheNamingIsUsableOnlyForDisk) {
  auto page = Page(0);
  int modified = 0;
  QObject::connect(page.get(), &COutputPage::Modified, [&] { ++modified; });
  const struct {
    QRadioButton* mode;
    int format;
    bool naming;
    bool counter;
  } cases[] = {
      {page->ShowInVideo(), 6, false, false},
      {page->SaveToDisk(), 6, true, true},
      {page->SaveToDisk(), 3, true, false},
      {page->ShowInNewWindow(), 3, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode->objectName().toStdString() + " format " + std::to_string(c.format));
    // click() emits clicked, as a user would, and so reaches SetMode; setChecked would leave the
    // output mode unchanged.
    c.mode->click();
    page->NameFormat()->setCurrentIndex(c.format);
    for (QWidget* w : std::initializer_list<QWidget*>{page->NameFormat(), page->Folder(), page->FileType(),
                                                      page->Prefix(), page->SubFolder()})
      EXPECT_EQ(w->isEnabled(), c.naming) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{page->CounterSpin(), page->CounterEdit(), page->Counter()})
      EXPECT_EQ(w->isEnabled(), c.counter) << w->objectName().toStdString();
  }
  // Each of the four clicks emits Modified once; format changes can add more, hence a lower bound.
  EXPECT_GE(modified, 4);
}

// The prefix is checked even in the video mode, where its field is disabled.
TEST_F(OutputPageTest, ABadPrefixFailsApplyInEveryMode) {
  auto page = Page(0);
  page->ShowInVideo()->click();
  // setText does not emit textEdited, so no sample is built here and the refusal comes from
  // OnApply.
  page->Prefix()->setText("x?y");
  EXPECT_FALSE(page->OnApply());
  ASSERT_FALSE(sink_.texts.isEmpty());
  EXPECT_EQ(sink_.texts.last(), xlate_qstring("ids_filenr"));
  // The default of -1 tells a missing value from a stored 0, which is the video mode.
  EXPECT_EQ(profile_.GetProfileInt("Auto", "seqmode", -1), -1) << "nothing stored";
  // Outside disk mode the naming is not taken.
  page->Prefix()->setText("fine");
  ASSERT_TRUE(page->OnApply());
  // The apply succeeded and stored the mode, yet the naming keeps "trg" because the mode is not
  // disk.
  EXPECT_EQ(naming_->settings().prefix, "trg");
  EXPECT_EQ(profile_.GetProfileInt("Auto", "seqmode", -1), 0);
}

// Follows a start of 25 from the edit to the sample, the profile and the startup settings, then
// checks that bad starts leave it alone.
TEST_F(OutputPageTest, TheCounterStartsTheSequenceOfSavedFrames) {
  auto page = Page(0);
  page->SaveToDisk()->click();
  page->NameFormat()->setCurrentIndex(6);
  page->Counter()->setChecked(true);
  page->CounterEdit()->setText("25");
  // The start is padded to four digits: 25 gives 0025.
  EXPECT_EQ(fs::path(page->Sample()->text().toStdString()).filename(), "trg0025.png");
  page->Prefix()->setText("seq");
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(profile_.GetProfileInt("Sequence", "SeqStart", -1), 25);
  EXPECT_EQ(profile_.GetProfileInt("Sequence", "SeqEnable", -1), 1);
  EXPECT_EQ(startup_.seq_start, 25);
  EXPECT_TRUE(startup_.seq_enable);
  EXPECT_EQ(startup_.seq_mode, 2);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "seqmode", -1), 2);
  EXPECT_EQ(naming_->settings().prefix, "seq");
  // A start that is no number, or more than the counter holds, is refused.
  for (const char* bad : {"x", "4294967297"}) {
    // "x" fails to parse, while 4294967297 parses in 64 bits and fails the range check; both end
    // in the same message.
    SCOPED_TRACE(bad);
    page->CounterEdit()->setText(bad);
    // Cleared after the edit and before Apply, so the single message expected below can only come
    // from OnApply.
    sink_.texts.clear();
    EXPECT_FALSE(page->OnApply());
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_EQ(sink_.texts[0], xlate_qstring("ids_integerinvalid"));
    // Still the start applied earlier, since the refusal comes before the first write.
    EXPECT_EQ(profile_.GetProfileInt("Sequence", "SeqStart", -1), 25);
  }
}

// The same page writes to the "Autoastro" section and the astronomy capture block instead of
// "Auto".
TEST_F(OutputPageTest, AstronomyDiskModeFeedsTheAstroCaptureBlock) {
  // Stored as disk mode, without which OnApply would skip the folder and naming.
  profile_.WriteProfileInt("Auto", "seqmode", 2);
  auto page = Page(0, Edition::kAstronomy);
  EXPECT_EQ(page->SubFolder()->count(), 8);
  page->FileType()->setCurrentIndex(page->FileType()->findText("fit", Qt::MatchStartsWith));
  EXPECT_EQ(fs::path(page->Sample()->text().toStdString()).extension(), ".fit");
  page->Folder()->setText(QString::fromStdString(Root() + "/astro"));
  page->SubFolder()->setCurrentIndex(2);
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(profile_.GetProfileString("Autoastro", "Path", ""), Root() + "/astro");
  EXPECT_EQ(profile_.GetProfileInt("Autoastro", "Subdir", -1), 2);
  // Read back through the capture profile, to show that the folder, style and extension all
  // survive the block being rewritten.
  const AstroCaptureSettings astro = capture_->GetAstroCaptureDefaults();
  EXPECT_EQ(astro.folder, Root() + "/astro");
  EXPECT_EQ(astro.style, 2);
  EXPECT_EQ(astro.extension, "fit");
}

// Covers the page inside its sheet: accepting stores the active tab, and a refusal stops the sheet
// from closing.
TEST_F(OutputPageTest, TheSheetsActivePageIsStored) {
  Make(Edition::kStandard);
  SequencerSetup sequencer;
  TriggerSheetContext c;
  c.profile = &profile_;
  c.capture = capture_.get();
  c.sequencer = &sequencer;
  CTriggerSheet sheet(c);
  ASSERT_EQ(sheet.Tabs()->count(), 2);
  auto* output = qobject_cast<COutputPage*>(sheet.Tabs()->widget(0));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(sheet.Tabs()->tabText(0), xlate_qstring("ids_ioctrlop"));
  sheet.Tabs()->setCurrentIndex(1);
  sheet.accept();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(profile_.GetProfileInt("IoControl", "Page", -1), 1);
  // A refusing page keeps the sheet open on it.
  CTriggerSheet again(c);
  auto* page = qobject_cast<COutputPage*>(again.Tabs()->widget(0));
  ASSERT_NE(page, nullptr);
  // Moves away from the output page first, so that the return to tab 0 below proves the sheet
  // brought the refusing page forward.
  again.Tabs()->setCurrentIndex(1);
  page->Prefix()->setText("a*b");
  again.accept();
  EXPECT_NE(again.result(), QDialog::Accepted);
  EXPECT_EQ(again.Tabs()->currentIndex(), 0);
}

}  // namespace
}  // namespace kestrix
