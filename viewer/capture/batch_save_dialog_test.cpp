/*
 * Drives the batch-save dialog through its widgets and checks the sample path, the public members
 * and the values kept in the profile. A dialog is built over a capture profile from the fixture,
 * gets its members set, and is then opened so that Open copies them into the controls. The tests
 * change controls, read the sample line and call OnOK, then compare the profile and the naming
 * settings with what was entered. Values that Open should find must be written to the shared
 * profile before the dialog is made.
 */
#include "capture/batch_save_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "capture/capture_naming_fixture.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/test_message_sink.h"
#include "rastio/rastio.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

class BatchSaveDialogTest : public CaptureNamingFixture {
 protected:
  // The dialog as the save-all step fills it, shown so the focus can move.
  std::unique_ptr<CBatchSaveDlg> Dialog(Edition edition, const std::string& type, int name_format = 0) {
    // Make keeps what a test has already written to profile_: the opening test stores SeqStart 12
    // first and then finds 12 in the counter field.
    CaptureProfile& capture = Make(edition);
    auto dialog = std::make_unique<CBatchSaveDlg>(capture, nullptr);
    dialog->folder = Root() + "/out";
    dialog->prefix = "img";
    dialog->fileTypeText = type;
    dialog->nameFormat = name_format;
    dialog->subfolderStyle = 0;
    // The type list has to be complete before Open, which fills the combo box from it and looks up
    // fileTypeText.
    for (const QString& entry : ImageFormatEntries(edition, profile_)) dialog->fileTypes.push_back(entry.toStdString());
    dialog->Open();
    dialog->show();
    return dialog;
  }
  // Any value under the name, of either kind.
  bool Stored(const char* section, const char* value) const {
    // Each getter hands back its default when nothing is stored, so a result other than the
    // default proves a value. The defaults are ones these tests don't write; a stored value equal
    // to its default would look absent.
    return profile_.GetProfileInt(section, value, -77) != -77 || profile_.GetProfileString(section, value, "\x7f") != "\x7f";
  }
  // Collects the message texts raised while a test runs. They add up across the dialogs of one
  // test, so a test that counts them clears the list first.
  RecordingMessageSink sink_;
};

TEST_F(BatchSaveDialogTest, OpensFromTheMembersAndTheStoredCounter) {
  profile_.WriteProfileInt("Auto", "SeqStart", 12);
  profile_.WriteProfileInt("Auto", "SeqEnable", 1);
  auto dialog = Dialog(Edition::kStandard, "png", 3);
  EXPECT_EQ(dialog->Folder()->text().toStdString(), Root() + "/out");
  EXPECT_TRUE(dialog->Folder()->FolderMode());
  EXPECT_EQ(dialog->Prefix()->text(), "img");
  EXPECT_EQ(dialog->NameFormat()->count(), 7);
  EXPECT_EQ(dialog->NameFormat()->currentIndex(), 3);
  EXPECT_EQ(dialog->SubFolder()->count(), 3);
  EXPECT_TRUE(dialog->FileType()->currentText().startsWith("png"));
  // The member went in as the bare "png" and now holds the full entry text; OnOK later cuts it
  // back to the first word.
  EXPECT_EQ(dialog->fileTypeText, dialog->FileType()->currentText().toStdString());
  EXPECT_EQ(dialog->fileTypeCode, int(RASTIO_FMT_PNG));
  EXPECT_EQ(dialog->CounterEdit()->text(), "12");
  EXPECT_TRUE(dialog->Counter()->isChecked());
  EXPECT_EQ(dialog->CounterSpin()->minimum(), 0);
  EXPECT_EQ(dialog->CounterSpin()->maximum(), 2147483647);
  // The counter's controls only with the counter format.
  for (QWidget* w : std::initializer_list<QWidget*>{dialog->CounterEdit(), dialog->CounterSpin(), dialog->Counter()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // The time is a literal, so this holds only under the fixture's fixed clock. Name format 3
  // writes date and time with dashes right behind the prefix.
  EXPECT_EQ(dialog->Sample()->text().toStdString(), Root() + "/out/img2026-12-16-09-05-03.png");
  // Changing the index fires the combo box's signal at once, so the counter controls and the
  // sample must follow without a call to BuildSample.
  dialog->NameFormat()->setCurrentIndex(6);
  for (QWidget* w : std::initializer_list<QWidget*>{dialog->CounterEdit(), dialog->CounterSpin(), dialog->Counter()})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  // The stored start 12 is padded to four digits behind the prefix: img0012.
  EXPECT_EQ(dialog->Sample()->text().toStdString(), Root() + "/out/img0012.png");
  // Subfolder style 2 nests year, month and day as three folders between the chosen folder and the
  // file name.
  dialog->SubFolder()->setCurrentIndex(2);
  EXPECT_EQ(dialog->Sample()->text().toStdString(), Root() + "/out/2026/12/16/img0012.png");
  EXPECT_TRUE(sink_.texts.isEmpty());
}

TEST_F(BatchSaveDialogTest, TheTypeTextBeforeOpeningFindsItsCode) {
  // The lookup ignores a leading dot and letter case, and "fits" reaches the same code as "fit".
  // In the standard edition "fit" has no format, giving code 0 and an empty sample.
  const struct {
    Edition edition;
    const char* type;
    int code;
    const char* entry;  // the entry shown, by its first word
    const char* sample_ext;
  } cases[] = {
      {Edition::kStandard, ".tif", int(RASTIO_FMT_TIFF), "tif", "tif"},
      {Edition::kStandard, "TIF", int(RASTIO_FMT_TIFF), "tif", "tif"},
      {Edition::kStandard, "jpg", int(RASTIO_FMT_JPEG), "jpg", "jpg"},
      {Edition::kAstronomy, "fit", 65, "fit", "fit"},
      {Edition::kAstronomy, "fits", 65, nullptr, "fit"},
      {Edition::kStandard, "fit", 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto dialog = Dialog(c.edition, c.type, 1);
    EXPECT_EQ(dialog->fileTypeCode, c.code);
    // A null entry leaves the shown text unchecked; the code and the sample are still compared.
    if (c.entry) {
      EXPECT_EQ(KeepFirstWord(dialog->FileType()->currentText().toStdString()), c.entry);
    }
    if (c.sample_ext)
      EXPECT_EQ(fs::path(dialog->Sample()->text().toStdString()).extension().string(), std::string(".") + c.sample_ext);
    else
      EXPECT_TRUE(dialog->Sample()->text().isEmpty()) << "no format: no sample";
  }
}

TEST_F(BatchSaveDialogTest, APrefixNoFileNameMayHoldKeepsTheDialogOpen) {
  auto dialog = Dialog(Edition::kStandard, "png");
  // A slash would split the name into a folder and a file, so the prefix check has to refuse it.
  dialog->Prefix()->setText("a/b");
  EXPECT_FALSE(dialog->OnOK());
  ASSERT_FALSE(sink_.texts.isEmpty());
  EXPECT_EQ(sink_.texts.last(), xlate_qstring("ids_filenr"));
  EXPECT_EQ(dialog->focusWidget(), dialog->Prefix());
  // The prefix is checked before anything is written, so a refused OK leaves both the profile and
  // the dialog's own prefix member as they were.
  EXPECT_FALSE(Stored("Auto", "Path")) << "nothing stored";
  EXPECT_EQ(dialog->prefix, "img");
  // accept() as the OK button runs it: the dialog stays.
  dialog->accept();
  // Had the base class accepted, the dialog would be hidden and its result 1 (QDialog::Accepted).
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), 0);
}

TEST_F(BatchSaveDialogTest, TheCounterIsStoredOnlyWhenItIsOn) {
  {
    auto dialog = Dialog(Edition::kStandard, "png", 6);
    dialog->Counter()->setChecked(false);
    dialog->CounterEdit()->setText("25");
    // With the counter off the sample shows number 1 and ignores the 25 typed in the field.
    EXPECT_EQ(fs::path(dialog->Sample()->text().toStdString()).filename(), "img0001.png");
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_EQ(profile_.GetProfileInt("Auto", "SeqEnable", -1), 0);
    // Only the off switch is stored. A start value is absent altogether here, as nothing earlier
    // in this test wrote one.
    EXPECT_FALSE(Stored("Auto", "SeqStart"));
    EXPECT_FALSE(dialog->counterOn);
  }
  {
    auto dialog = Dialog(Edition::kStandard, "png", 6);
    dialog->Counter()->setChecked(true);
    dialog->CounterEdit()->setText("25");
    EXPECT_EQ(fs::path(dialog->Sample()->text().toStdString()).filename(), "img0025.png");
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_EQ(profile_.GetProfileInt("Auto", "SeqEnable", -1), 1);
    EXPECT_EQ(profile_.GetProfileInt("Auto", "SeqStart", -1), 25);
    EXPECT_TRUE(dialog->counterOn);
    EXPECT_EQ(dialog->counterStart, 25u);
  }
  // A start the counter cannot hold is refused before anything is written, not wrapped.
  for (const char* bad : {"2147483648", "99999999999999999999", "12a", "-1"}) {
    // The texts fail in different ways: one past the largest 32-bit int, too long even for 64
    // bits, a trailing letter, and a value below the minimum of 0.
    SCOPED_TRACE(bad);
    // A known start of 7 is put back for each round, so a refused text that was written after all,
    // even in part, shows up as a different number.
    profile_.WriteProfileInt("Auto", "SeqStart", 7);
    auto dialog = Dialog(Edition::kStandard, "png", 6);
    dialog->Counter()->setChecked(true);
    dialog->CounterEdit()->setText(bad);
    // Cleared after the text is set, so that the count of one below covers just the message OnOK
    // raises.
    sink_.texts.clear();
    EXPECT_FALSE(dialog->OnOK());
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_EQ(sink_.texts[0], xlate_qstring("ids_integerinvalid"));
    EXPECT_EQ(dialog->focusWidget(), dialog->CounterEdit());
    EXPECT_EQ(profile_.GetProfileInt("Auto", "SeqStart", -1), 7);
  }
}

TEST_F(BatchSaveDialogTest, OkStoresTheNamingByTypeCode) {
  // The code of the chosen type decides which of the two extensions changes; the other keeps its
  // seeded value of "jpg" or "dng".
  const struct {
    const char* type;      // the entry chosen
    const char* picture;   // the naming's extensions after OK
    const char* raw;
  } cases[] = {
      {"png (PNG)", "png", "dng"},
      {"raw (RAW)", "jpg", "raw"},     // code 66: the raw extension
      {"cr2 (Camera)", "jpg", "cr2"},  // code 17: the raw extension too
      {"xyz (none)", "jpg", "dng"},    // code 0: no extension stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CaptureProfile& capture = Make(Edition::kStandard);
    // Both extensions are seeded before the dialog exists, which makes an extension that OK left
    // alone distinguishable from one it wrote.
    AutoSaveSettings naming = capture.naming().settings();
    naming.picture_ext = "jpg";
    naming.raw_ext = "dng";
    capture.naming().SetSettings(naming);
    CBatchSaveDlg dialog(capture, nullptr);
    dialog.folder = Root() + "/out";
    dialog.prefix = "old";
    dialog.fileTypes = {"jpg (JPEG)", "png (PNG)", "raw (RAW)", "cr2 (Camera)", "xyz (none)"};
    dialog.fileTypeText = "jpg";
    dialog.nameFormat = 2;
    dialog.Open();
    dialog.show();
    dialog.FileType()->setCurrentText(c.type);
    // The blanks around the prefix must be trimmed: "  new " is stored as "new".
    dialog.Prefix()->setText("  new ");
    dialog.NameFormat()->setCurrentIndex(5);
    dialog.SubFolder()->setCurrentIndex(1);
    ASSERT_TRUE(dialog.OnOK());
    const AutoSaveSettings after = capture.naming().settings();
    EXPECT_EQ(after.picture_ext, c.picture);
    EXPECT_EQ(after.raw_ext, c.raw);
    EXPECT_EQ(after.prefix, "new");
    EXPECT_EQ(after.name_style, 5);
    EXPECT_EQ(after.sub_folder, 1);
    EXPECT_EQ(dialog.fileTypeText, KeepFirstWord(c.type));
    EXPECT_EQ(dialog.folder, Root() + "/out");
    EXPECT_TRUE(fs::is_directory(Root() + "/out"));
    EXPECT_EQ(profile_.GetProfileString("Auto", "Path", ""), Root() + "/out");
    EXPECT_EQ(profile_.GetProfileInt("Auto", "Subdir", -1), 1);
    // The startup values held in memory have to change together with the profile entry, or the
    // running program would go on with the old subfolder style.
    EXPECT_EQ(capture.startup().auto_subdir, 1);
  }
}

TEST_F(BatchSaveDialogTest, AstronomyOkGivesTheCaptureBlockFolderAndStyle) {
  // The target name has to be in the profile before the sample is built, as style 4 uses it as the
  // first folder level.
  profile_.WriteProfileString("Settings", "Target", "M42");
  auto dialog = Dialog(Edition::kAstronomy, "fit", 0);
  dialog->SubFolder()->setCurrentIndex(4);  // target, then date
  // Name format 0 writes date and time as twelve digits without separators: 2026-12-16 09:05:03
  // becomes 261216090503.
  EXPECT_EQ(dialog->Sample()->text().toStdString(), Root() + "/out/M42/20261216/img261216090503.fit");
  ASSERT_TRUE(dialog->OnOK());
  const AstroCaptureSettings astro = capture_->GetAstroCaptureDefaults();
  EXPECT_EQ(astro.folder, Root() + "/out");
  EXPECT_EQ(astro.style, 4);
  EXPECT_EQ(capture_->naming().settings().sub_folder, 4);
}

TEST_F(BatchSaveDialogTest, AFolderThatCannotBeUsedKeepsTheDialogOpen) {
  // A regular file stands where a parent folder would be needed, so "file/sub" cannot be created
  // whatever rights the test runs with.
  Touch(root_ / "file");
  auto dialog = Dialog(Edition::kStandard, "png");
  dialog->Folder()->setText(QString::fromStdString(Root() + "/file/sub"));
  EXPECT_FALSE(dialog->OnOK());
  EXPECT_EQ(dialog->focusWidget(), dialog->Folder());
  EXPECT_FALSE(Stored("Auto", "Path"));
}

}  // namespace
}  // namespace kestrix
