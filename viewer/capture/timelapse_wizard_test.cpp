/*
 * Drives the wizard through its own page widgets and buttons and checks the page shown, the
 * messages caught by the sink, the fields of the caller's record and the "Auto" values in the
 * profile. Open builds a fresh sheet over the fixture's profile, NextFromStep1 takes the image or
 * the video branch, and Finish presses the button and reports whether the dialog was accepted. A
 * recurring check is that refused input keeps the wizard on its page and leaves that page's
 * profile values unwritten. Since a sheet refers to the fixture's capture profile and to record_,
 * it has to be gone before either of them.
 */
#include "capture/timelapse_wizard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/capture_naming_fixture.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

constexpr int kRgb24 = 0;
constexpr int kRaw = 1;

// Holds one wizard at a time together with the record it fills. A test may call Open again for a
// second run, but page pointers taken from the earlier sheet are then dangling and must be fetched
// anew.
class TimeLapseWizardTest : public CaptureNamingFixture {
 protected:
  void SetUp() override {
    CaptureNamingFixture::SetUp();
    // The stored path points into the fixture's own root, so relative names and default folders
    // resolve there.
    profile_.WriteProfileString("Auto", "Path", Base());
  }
  void TearDown() override {
    // The sheet holds a reference to *capture_, so it is destroyed before the base class takes its
    // part down.
    sheet_.reset();
    CaptureNamingFixture::TearDown();
  }

  // The standard edition's wizard, shown so the focus can move.
  CAutoSheet& Open(int format = kRgb24) {
    // The old sheet goes first because Make sets up the capture profile again while a living sheet
    // would still refer to the previous one.
    sheet_.reset();
    Make(Edition::kStandard, ReadAutoSaveSettings(profile_, Edition::kStandard, Base()));
    sheet_ = std::make_unique<CAutoSheet>(*capture_, format, &record_, nullptr);
    sheet_->show();
    return *sheet_;
  }
  // Page 1 with Image or AVI, then Next.
  void NextFromStep1(bool avi) {
    (avi ? sheet_->Step1()->Avi() : sheet_->Step1()->Image())->setChecked(true);
    // QWizard::next() runs the page's validatePage() first, so after a refusal currentId() is
    // still page 1.
    sheet_->next();
  }
  // A refused page leaves the dialog open with its initial result, Rejected, so false here means
  // that Finish did not go through. The same sheet can then be corrected and finished again.
  bool Finish() {
    sheet_->button(QWizard::FinishButton)->click();
    return sheet_->result() == QDialog::Accepted;
  }
  std::string Base() const { return (root_ / "base").string(); }

  // Declared before sheet_, so it is destroyed after the sheet that keeps a pointer to it.
  TimeLapseSettings record_;
  std::unique_ptr<CAutoSheet> sheet_;
  RecordingMessageSink sink_;
};

// Stored numbers outside the range are pulled to the nearest limit when the sheet opens, without a
// message: a slot of 0 shows as 1 and 999999 as 86400, a count of 100000 shows as 99999, while 30
// and 7 pass unchanged.
TEST_F(TimeLapseWizardTest, OpensWithTheStoredValuesClamped) {
  struct Case {
    int slot, times;
    const char* slot_text;
    const char* times_text;
  };
  for (const Case& c : {Case{0, 0, "1", "1"}, Case{999999, 100000, "86400", "99999"}, Case{30, 7, "30", "7"}}) {
    SCOPED_TRACE(c.slot);
    profile_.WriteProfileInt("Auto", "Slot", c.slot);
    profile_.WriteProfileInt("Auto", "Times", c.times);
    profile_.WriteProfileInt("Auto", "Quality", 24);
    profile_.WriteProfileInt("Auto", "CaptureAll", 1);
    profile_.WriteProfileInt("Auto", "Limit", 0);
    // Leftovers from an earlier run are planted in the record to show that the constructor reloads
    // it: the path ends up empty and the counter start is 1 again.
    record_.path = "left over";
    record_.seq_start = 9;
    Open();
    CAutoStep1Page* p = sheet_->Step1();
    EXPECT_EQ(p->Slot()->text(), c.slot_text);
    EXPECT_EQ(p->Times()->text(), c.times_text);
    EXPECT_EQ(p->Slot()->maxLength(), 5);
    EXPECT_TRUE(p->Image()->isChecked());
    // Every frame: no slot to type; no limit: no count.
    EXPECT_TRUE(p->EveryFrame()->isChecked());
    EXPECT_FALSE(p->Slot()->isEnabled());
    EXPECT_FALSE(p->Times()->isEnabled());
    // The quality is clamped too, from the stored 24 to 25, already on opening and before page 3
    // is visited.
    EXPECT_EQ(record_.quality, 25);
    EXPECT_TRUE(record_.path.empty());
    EXPECT_EQ(record_.seq_start, 1);
    // The choice reaches the record at once, not only on Next: capture_all is false straight after
    // the click.
    p->TimeSlot()->click();
    EXPECT_TRUE(p->Slot()->isEnabled());
    EXPECT_FALSE(record_.capture_all);
    p->Limit()->setChecked(true);
    EXPECT_TRUE(p->Times()->isEnabled());
    EXPECT_EQ(sheet_->windowTitle(), xlate_qstring("ids_tl"));
  }
}

// Typed numbers are refused where stored ones are clamped. A slot of 0 brings the message with the
// limits 1 and 86400, an empty field the one for an invalid integer.
TEST_F(TimeLapseWizardTest, Step1ChoosesTheNextPageAndWritesOnlyWhenItsNumbersPass) {
  Open();
  sheet_->Step1()->Slot()->setText("0");
  NextFromStep1(false);
  EXPECT_EQ(sheet_->currentId(), CAutoSheet::kStep1);
  ASSERT_EQ(sink_.texts.size(), 1);
  EXPECT_EQ(sink_.texts[0], xlate_qformat("ids_intminmax", 1, 86400));
  EXPECT_EQ(sheet_->focusWidget(), sheet_->Step1()->Slot());
  // The default of -1 tells an absent key from a stored 0, which is the value that the image
  // choice writes.
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Avi", -1), -1);
  sheet_->Step1()->Slot()->setText("");
  NextFromStep1(false);
  EXPECT_EQ(sheet_->currentId(), CAutoSheet::kStep1);
  EXPECT_EQ(sink_.texts.back(), xlate_qstring("ids_integerinvalid"));

  // Image goes to page 2, AVI to page 3; Back always to page 1.
  sheet_->Step1()->Slot()->setText("15");
  sheet_->Step1()->Times()->setText("12");
  NextFromStep1(false);
  EXPECT_EQ(sheet_->currentId(), CAutoSheet::kStep2);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Slot", 0), 15);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Times", 0), 12);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Avi", -1), 0);
  // Page 2 answers -1 from nextId(), which makes it a last page, so the wizard offers Finish there
  // in place of Next.
  EXPECT_TRUE(sheet_->button(QWizard::FinishButton)->isVisible());
  EXPECT_FALSE(sheet_->button(QWizard::NextButton)->isVisible());
  sheet_->back();
  EXPECT_EQ(sheet_->currentId(), CAutoSheet::kStep1);
  EXPECT_FALSE(sheet_->button(QWizard::BackButton)->isVisible());
  EXPECT_FALSE(sheet_->button(QWizard::FinishButton)->isVisible());
  // Going back and choosing the other branch overwrites the earlier choice: "Avi" turns from 0
  // into 1.
  NextFromStep1(true);
  EXPECT_EQ(sheet_->currentId(), CAutoSheet::kStep3);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Avi", 0), 1);
  EXPECT_TRUE(record_.avi);
  // Cancel after Next keeps what page 1 wrote.
  sheet_->button(QWizard::CancelButton)->click();
  EXPECT_EQ(sheet_->result(), QDialog::Rejected);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Slot", 0), 15);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Avi", 0), 1);
}

// Follows the sample line through each change of the naming fields, then checks that Finish
// carries the same values to the record, the profile and the shared naming settings.
TEST_F(TimeLapseWizardTest, Step2CounterSampleAndFinish) {
  profile_.WriteProfileInt("Auto", "SeqStart", 42);
  Open();
  NextFromStep1(false);
  CAutoStep2Page* p = sheet_->Step2();
  EXPECT_EQ(p->Folder()->text().toStdString(), Base());
  EXPECT_TRUE(fs::is_directory(Base()));
  EXPECT_TRUE(p->Folder()->FolderMode());
  EXPECT_EQ(p->FileType()->currentText().left(4), "tif ");
  EXPECT_EQ(p->FileTypeCode(), 4);
  EXPECT_FALSE(p->SequenceOn()->isEnabled());
  // In this test the counter box is disabled under the initial name format and becomes available
  // with entry 6, whose names consist of the prefix and a four-digit counter.
  p->NameFormat()->setCurrentIndex(6);
  EXPECT_TRUE(p->SequenceOn()->isEnabled());
  EXPECT_EQ(p->SequenceStart()->text(), "42");
  // The box cleared: the counter starts at 1; checked: at the typed start.
  EXPECT_EQ(p->Sample()->text().toStdString(), Base() + "/0001.tif");
  p->SequenceOn()->setChecked(true);
  EXPECT_EQ(p->Sample()->text().toStdString(), Base() + "/0042.tif");
  p->SequenceStart()->setText("7");
  EXPECT_EQ(p->Sample()->text().toStdString(), Base() + "/0007.tif");
  p->SubFolder()->setCurrentIndex(2);
  p->Prefix()->setText(" run ");
  // QLineEdit emits textEdited only for user input, not for setText(), so the signal is sent by
  // hand to make the page react to the prefix.
  emit p->Prefix()->textEdited(p->Prefix()->text());
  const int png = p->FileType()->findText("png", Qt::MatchStartsWith);
  ASSERT_GE(png, 0);
  p->FileType()->setCurrentIndex(png);
  // Entry 2 of the subfolder list adds year, month and day as nested folders. The blanks around "
  // run " are dropped, so prefix, padded counter and extension join to run0007.png.
  EXPECT_EQ(p->Sample()->text().toStdString(), Base() + "/2026/12/16/run0007.png");
  EXPECT_TRUE(sink_.texts.isEmpty());
  const std::string folder = (root_ / "series").string();
  p->Folder()->setText(QString::fromStdString(folder));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(record_.path, folder);
  EXPECT_TRUE(record_.seq_enable);
  EXPECT_EQ(record_.seq_start, 7);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "SeqStart", 0), 7);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "SeqEnable", 0), 1);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Subdir", 0), 2);
  EXPECT_EQ(profile_.GetProfileString("Auto", "Path", ""), folder);
  const AutoSaveSettings naming = naming_->settings();
  EXPECT_EQ(naming.picture_ext, "png");
  EXPECT_EQ(naming.prefix, "run");
  EXPECT_EQ(naming.name_style, 6);
  EXPECT_EQ(naming.sub_folder, 2);
  EXPECT_EQ(startup_.auto_subdir, 2);
}

// One field is wrong at a time, so message and focus show which check answered: first a folder of
// blanks only, then a prefix with a character that file names may not contain.
TEST_F(TimeLapseWizardTest, Step2RefusesABadFolderOrPrefix) {
  Open();
  NextFromStep1(false);
  CAutoStep2Page* p = sheet_->Step2();
  p->Folder()->setText("   ");
  EXPECT_FALSE(Finish());
  EXPECT_EQ(sink_.texts.back(), xlate_qstring("ids_invaliddir"));
  EXPECT_EQ(sheet_->focusWidget(), p->Folder());
  p->Folder()->setText(QString::fromStdString(Base()));
  p->Prefix()->setText("a*b");
  EXPECT_FALSE(Finish());
  EXPECT_EQ(sink_.texts.back(), xlate_qstring("ids_filenr"));
  EXPECT_EQ(sheet_->focusWidget(), p->Prefix());
  // Neither attempt wrote the page's values: the subfolder key is still absent and the naming
  // settings still have an empty prefix.
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Subdir", -1), -1);
  EXPECT_EQ(naming_->settings().prefix, "");
}

// With a raw camera format the type list holds just the two raw entries, and the first of them,
// dng, is preselected.
TEST_F(TimeLapseWizardTest, RawCaptureOffersTheRawFormats) {
  Open(kRaw);
  NextFromStep1(false);
  CAutoStep2Page* p = sheet_->Step2();
  ASSERT_EQ(p->FileType()->count(), 2);
  EXPECT_EQ(p->FileType()->itemText(0), "dng (DNG)");
  EXPECT_EQ(p->FileType()->itemText(1), "raw (RAW)");
  p->NameFormat()->setCurrentIndex(6);
  EXPECT_EQ(p->Sample()->text().toStdString(), Base() + "/0001.dng");
  p->FileType()->setCurrentIndex(1);
  EXPECT_EQ(p->FileTypeCode(), kFileTypeRaw);
  EXPECT_EQ(p->Sample()->text().toStdString(), Base() + "/0001.raw");
  ASSERT_TRUE(Finish());
  // The raw extension is stored apart from the ordinary one.
  EXPECT_EQ(naming_->settings().raw_ext, "raw");
  EXPECT_EQ(naming_->settings().picture_ext, "tif");
}

// Quality can be edited only with MJPG chosen. Each refusal row has a single bad field, so the
// focus identifies the check that failed; 24 lies just below the lower limit of 25.
TEST_F(TimeLapseWizardTest, Step3AviFileAndCompression) {
  Open();
  NextFromStep1(true);
  CAutoStep3Page* p = sheet_->Step3();
  EXPECT_TRUE(p->None()->isChecked());
  EXPECT_FALSE(p->Quality()->isEnabled());
  p->Mjpg()->setChecked(true);
  EXPECT_TRUE(p->Quality()->isEnabled());
  struct Refusal {
    const char* quality;
    const char* rate;
    QString message;
    QLineEdit* field;
  };
  for (const Refusal& r : {Refusal{"24", "5", xlate_qstring("ids_outofrange"), p->Quality()},
                           Refusal{"101", "5", xlate_qstring("ids_outofrange"), p->Quality()},
                           Refusal{"", "5", xlate_qstring("ids_integerinvalid"), p->Quality()},
                           Refusal{"80", "31", xlate_qstring("ids_outofrange"), p->FrameRate()},
                           Refusal{"80", "x", xlate_qstring("ids_integerinvalid"), p->FrameRate()}}) {
    SCOPED_TRACE(std::string(r.quality) + "/" + r.rate);
    p->File()->setText("clip");
    p->Quality()->setText(r.quality);
    p->FrameRate()->setText(r.rate);
    EXPECT_FALSE(Finish());
    EXPECT_EQ(sink_.texts.back(), r.message);
    EXPECT_EQ(sheet_->focusWidget(), r.field);
    // The key is still absent after each row, so a bad frame rate also holds back the valid
    // quality of 80 typed beside it.
    EXPECT_EQ(profile_.GetProfileInt("Auto", "Quality", -1), -1);
  }
  // A bare name lands under the "Auto" base with ".avi".
  p->File()->setText("clip");
  p->Quality()->setText("80");
  p->FrameRate()->setText("12");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(record_.path, Base() + "/clip.avi");
  EXPECT_TRUE(record_.mjpg);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Mjpg", 0), 1);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "Quality", 0), 80);
  EXPECT_EQ(profile_.GetProfileInt("Auto", "FrameRate", 0), 12);
}

TEST_F(TimeLapseWizardTest, Step3NamesAndAnExistingFile) {
  Open();
  NextFromStep1(true);
  CAutoStep3Page* p = sheet_->Step3();
  p->File()->setText("");
  EXPECT_FALSE(Finish());
  EXPECT_EQ(sink_.texts.back(), xlate_qstring("ids_stepdir"));
  // "name." takes "avi"; an upper-case extension is kept.
  p->File()->setText(QString::fromStdString(Base() + "/a."));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(record_.path, Base() + "/a.avi");

  // The first sheet has been accepted, so the existing-file case starts on a new one, and p is
  // fetched again.
  Open();
  NextFromStep1(true);
  p = sheet_->Step3();
  // The temporary stream closes at the end of the statement, so the file is on disk before Finish
  // looks for it.
  std::ofstream(Base() + "/taken.AVI").put('x');
  p->File()->setText(QString::fromStdString(Base() + "/taken.AVI"));
  // Answering no to the replace question counts as a refusal: one question is asked and page 3
  // stays open. With yes, the same path goes through unchanged.
  sink_.answerYes = false;
  sink_.texts.clear();
  EXPECT_FALSE(Finish());
  ASSERT_EQ(sink_.texts.size(), 1);
  EXPECT_EQ(sink_.texts[0], xlate_qformat("ids_savedlgreplace", QString::fromStdString(Base() + "/taken.AVI")));
  EXPECT_EQ(sheet_->currentId(), CAutoSheet::kStep3);
  sink_.answerYes = true;
  ASSERT_TRUE(Finish());
  EXPECT_EQ(record_.path, Base() + "/taken.AVI");
}

TEST_F(TimeLapseWizardTest, DoModalAnswersFinishOrCancel) {
  Open();
  // DoModal blocks, so the clicks are queued beforehand and run once its event loop turns. With
  // the sheet as context object, the call is dropped if the sheet is destroyed first.
  QTimer::singleShot(0, sheet_.get(), [this] {
    NextFromStep1(true);
    sheet_->Step3()->File()->setText("movie");
    sheet_->button(QWizard::FinishButton)->click();
  });
  EXPECT_EQ(sheet_->DoModal(), ID_WIZFINISH);
  EXPECT_EQ(record_.path, Base() + "/movie.avi");

  Open();
  QTimer::singleShot(0, sheet_.get(), [this] { sheet_->button(QWizard::CancelButton)->click(); });
  EXPECT_EQ(sheet_->DoModal(), kWizardCancel);
}

}  // namespace
}  // namespace kestrix
