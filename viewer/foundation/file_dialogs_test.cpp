/*
 * Checks the picture preview, the open and save dialogs and the smaller prompts around them, often
 * by calling their handlers directly instead of through user input. Where a dialog has to run
 * modally, WhenModalOpens is given the steps before the blocking call starts, because the test
 * cannot go on until the dialog closes. Settings go through a MemoryProfileStore, so a test can
 * plant a value or read back what a dialog stored, and messages are read from a
 * RecordingMessageSink. Picture files are written to temporary folders.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "bitmap_preview.h"
#include "embedded_file_dialog.h"
#include "imaging/dib_fixtures.h"
#include "imaging/fits_files.h"
#include "modal_helper.h"
#include "open_dlg.h"
#include "open_url_dlg.h"
#include "profile_store.h"
#include "prompt_save_dlg.h"
#include "qt_test_print.h"
#include "rastio/rastio.h"
#include "rename_dlgs.h"
#include "save_dlg.h"
#include "sft_dlg.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

using kestrix::Edition;

namespace {

// A solid picture file of the given size and colour, written by Qt.
QString WritePicture(const QTemporaryDir& dir, const char* name, int width, int height, QColor colour,
                     QImage::Format format = QImage::Format_RGB888) {
  QImage image(width, height, format);
  image.fill(colour);
  const QString path = dir.filePath(QString::fromLatin1(name));
  // EXPECT, not ASSERT, since gtest's fatal checks need a function that returns void.
  EXPECT_TRUE(image.save(path));
  return path;
}

QColor CentreColour(QWidget& widget) {
  // grab renders the widget without it having to be shown.
  const QImage shot = widget.grab().toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

// ---- Preview ----

TEST(CBitmapPreview, FitsThePictureInsideTheBorderKeepingItsShape) {
  struct Case {
    int cw, ch, iw, ih;
    QRect expected;
  };
  // In the first case the height is 100 * 100 / 200 = 50, taken from the full width, and the top
  // is (80 - 50) / 2 = 15; the width loses a border pixel on each side, which leaves 98. In the
  // second the width is 80 * 50 / 100 = 40 and the left edge (100 - 40) / 2 = 30. The same shape
  // gives 80 * 5 / 4 = 100, so it starts at 0.
  const Case cases[] = {
      {100, 80, 200, 100, QRect(1, 15, 98, 50)},  // wider: full width, centred down
      {100, 80, 50, 100, QRect(30, 1, 40, 78)},   // taller: full height, centred across
      {100, 80, 5, 4, QRect(0, 1, 100, 78)},      // same shape: the height rule
      {100, 80, 0, 4, QRect()},                   // nothing to fit
  };
  for (const Case& c : cases)
    EXPECT_EQ(CBitmapPreview::FitRect(c.cw, c.ch, c.iw, c.ih), c.expected) << c.iw << "x" << c.ih;
}

TEST(CBitmapPreview, LoadsPicturesAndRefusesEverythingElse) {
  QTemporaryDir dir;
  CBitmapPreview preview(Edition::kStandard);
  EXPECT_TRUE(preview.Load(WritePicture(dir, "a.png", 30, 20, Qt::red)));
  EXPECT_EQ(preview.ImageWidth(), 30);
  EXPECT_EQ(preview.ImageHeight(), 20);

  // The name ends in .png, so only the content can give the file away.
  QFile text(dir.filePath("notes.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  EXPECT_FALSE(preview.Load(text.fileName()));
  EXPECT_FALSE(preview.HasImage()) << "a failed load drops the previous picture";
  EXPECT_FALSE(preview.Load(dir.filePath("missing.png")));
  EXPECT_FALSE(preview.Load(dir.path()));
}

TEST(CBitmapPreview, DeepPicturesAreShownAs24Bits) {
  QTemporaryDir dir;
  CBitmapPreview preview(Edition::kStandard);
  // The picture has 16 bits per channel. Narrowing to 8 may round, hence the tolerance of 1 on
  // green, while 255 is the top of the range and must stay exact.
  ASSERT_TRUE(preview.Load(WritePicture(dir, "deep.png", 8, 6, QColor(255, 128, 0), QImage::Format_RGBX64)));
  EXPECT_EQ(preview.Image().bitCount(), 24);
  const QImage shown = DibToQImage(preview.Image());
  EXPECT_EQ(shown.pixelColor(3, 3).red(), 255);
  EXPECT_NEAR(shown.pixelColor(3, 3).green(), 128, 1);
}

TEST(CBitmapPreview, FitsFilesAreReadInTheAstronomyEditionOnly) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("frame.fits").toStdString();
  // SaveFitsImage returns 0 on success.
  ASSERT_EQ(kestrix::SaveFitsImage(path, kestrix::fixtures::Rgb24Filled(12, 9, 10, 20, 30), {}, false), 0);
  CBitmapPreview astro(Edition::kAstronomy), standard(Edition::kStandard);
  EXPECT_TRUE(astro.Load(QString::fromStdString(path)));
  EXPECT_EQ(astro.ImageWidth(), 12);
  // The same readable file is refused here, so the edition alone makes the difference.
  EXPECT_FALSE(standard.Load(QString::fromStdString(path)));
}

TEST(CBitmapPreview, PaintsThePictureOrABlueCross) {
  QTemporaryDir dir;
  CBitmapPreview preview(Edition::kStandard);
  preview.resize(80, 60);
  // The diagonals of the cross meet at the centre.
  EXPECT_EQ(CentreColour(preview), QColor(Qt::blue));
  const QImage empty = preview.grab().toImage();
  EXPECT_EQ(empty.pixelColor(0, 30), QColor(Qt::black)) << "border";
  // In row 5 the diagonals of an 80 × 60 widget pass near x = 7 and x = 73, far from 40.
  EXPECT_EQ(empty.pixelColor(40, 5), QColor(Qt::white)) << "background off the diagonals";
  // A 40 × 10 picture fitted to 80 × 60 is 80 * 10 / 40 = 20 high and starts at row 20, so row 30
  // lies inside it and row 5 above it.
  ASSERT_TRUE(preview.Load(WritePicture(dir, "red.png", 40, 10, Qt::red)));
  const QImage shot = preview.grab().toImage();
  EXPECT_EQ(shot.pixelColor(40, 30), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(40, 5), QColor(Qt::white)) << "above the fitted picture";
}

// ---- Open dialog ----

TEST(COpenDlg, ShowsTheSizeAndPathOfTheCurrentFile) {
  QTemporaryDir dir;
  MemoryProfileStore profile;
  COpenDlg dialog(Edition::kStandard, profile);
  dialog.SetDirectory(dir.path());
  dialog.OnInitDone();
  const QString path = WritePicture(dir, "b.png", 64, 48, Qt::green);
  dialog.OnFileNameChange(path);
  EXPECT_EQ(dialog.WidthText()->text(), "64");
  EXPECT_EQ(dialog.HeightText()->text(), "48");
  EXPECT_EQ(dialog.PathText()->text(), path);
  EXPECT_TRUE(dialog.Preview()->HasImage());

  // After a folder change no file is current, so size, path and picture must go.
  dialog.OnFolderChange();
  EXPECT_TRUE(dialog.WidthText()->text().isEmpty());
  EXPECT_TRUE(dialog.PathText()->text().isEmpty());
  EXPECT_FALSE(dialog.Preview()->HasImage());

  // The picture is loaded again first, so that the missing file has something to clear.
  dialog.OnFileNameChange(path);
  dialog.OnFileNameChange(dir.filePath("gone.png"));
  EXPECT_TRUE(dialog.HeightText()->text().isEmpty());
  EXPECT_FALSE(dialog.Preview()->HasImage());
}

TEST(COpenDlg, ThePreviewSwitchActsAtOnceAndIsRemembered) {
  QTemporaryDir dir;
  MemoryProfileStore profile;
  const QString path = WritePicture(dir, "c.png", 10, 10, Qt::red);
  {
    // This dialog lives in its own block and is gone before the second one is built; the shared
    // profile is what carries the switch over.
    COpenDlg dialog(Edition::kStandard, profile);
    dialog.OnInitDone();
    dialog.SetDirectory(dir.path());
    dialog.FileDialog()->selectFile(path);
    dialog.OnFileNameChange(path);
    ASSERT_TRUE(dialog.Preview()->HasImage());
    QTest::mouseClick(dialog.PreviewCheck(), Qt::LeftButton);
    EXPECT_FALSE(dialog.PreviewOn());
    EXPECT_FALSE(dialog.Preview()->HasImage());
    EXPECT_TRUE(dialog.WidthText()->text().isEmpty());
    // The default passed here is the opposite of the expected value, so a setting that was never
    // written fails the check.
    EXPECT_EQ(profile.GetProfileInt("Settings", "Preview", 1), 0);
    dialog.OnFileNameChange(path);
    EXPECT_FALSE(dialog.Preview()->HasImage()) << "nothing is read while the preview is off";
  }
  COpenDlg reopened(Edition::kStandard, profile);
  EXPECT_FALSE(reopened.PreviewOn());
  EXPECT_FALSE(reopened.PreviewCheck()->isChecked());
  reopened.SetDirectory(dir.path());
  reopened.FileDialog()->selectFile(path);
  // The handler is called directly, with no click and no OnInitDone. Starting from the stored off
  // state it has to switch on and read the selected file itself.
  reopened.OnPreviewClicked();
  EXPECT_TRUE(reopened.Preview()->HasImage()) << "switching on previews the selected file";
  EXPECT_EQ(profile.GetProfileInt("Settings", "Preview", 0), 1);
}

// ---- Save dialog ----

std::vector<FileFilter> SaveFilters() {
  // The tests name these entries by one-based position: 1 is JPEG, 2 PNG, 3 TIFF, 4 FITS, 5 Raw
  // and 6 the measurement type. Reordering them breaks the case tables below. The first pattern of
  // an entry is the extension given to names; a further one is merely accepted.
  return {{"JPEG", "*.jpg;*.jpeg"}, {"PNG", "*.png"}, {"TIFF", "*.tif;*.tiff"},
          {"FITS", "*.fit;*.fits"}, {"Raw", "*.raw"},  {"Picture with measurements", "*.tft"}};
}

// A save dialog with a fixed filter list, an empty profile and its own temporary folder.
// OnInitDone is left to the tests, since some go without it.
struct SaveFixture {
  explicit SaveFixture(Edition edition, const QString& initialName = {}, SaveFormatDialogs dialogs = {})
      : dialog(edition, profile, 16, initialName, std::move(dialogs)) {
    dialog.SetDirectory(folder.path());  // a small folder lists quickly
    dialog.SetFilters(SaveFilters());
    // The list is set first and parsed second, here as well as in the test that replaces it.
    dialog.ParseFilterPatterns();
  }
  // Selects a type by its one-based number. setCurrentIndex does not emit activated, which Qt
  // keeps for user action, so both signals are sent by hand; they go out even when the entry is
  // already the current one.
  void Choose(int filter) {
    QComboBox* types = dialog.FileDialog()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // A failed ASSERT leaves only Choose, and the calling test carries on.
    ASSERT_NE(types, nullptr);
    // What the combo box sends when the user picks an entry.
    types->setCurrentIndex(filter - 1);
    emit types->activated(filter - 1);
    emit types->textActivated(types->currentText());
  }
  QTemporaryDir folder;
  MemoryProfileStore profile;
  // Declared after profile, which its constructor takes: members are built in this order and
  // destroyed in reverse, so the store outlives the dialog.
  CSaveDlg dialog;
};

TEST(CSaveDlg, TheChosenTypeGivesTheFormatAndItsOptions) {
  struct Case {
    Edition edition;
    int filter;
    uint32_t format;
    bool option;
  };
  // Filter 4 (FITS) counts only in the astronomy edition and filter 5 (Raw) only in the standard
  // one; in the other edition the format is 0 and the option button is off.
  const Case cases[] = {
      {Edition::kStandard, 1, RASTIO_FMT_JPEG, true},  {Edition::kStandard, 2, RASTIO_FMT_PNG, true},
      {Edition::kStandard, 5, kSaveFormatRaw, true},   {Edition::kStandard, 4, 0, false},
      {Edition::kAstronomy, 4, kSaveFormatFits, true}, {Edition::kAstronomy, 5, 0, false},
      {Edition::kStandard, 6, RASTIO_FMT_TFT, true},
  };
  SaveFixture standard(Edition::kStandard), astro(Edition::kAstronomy);
  standard.dialog.OnInitDone();
  astro.dialog.OnInitDone();
  for (const Case& c : cases) {
    // Both dialogs are kept across the cases, so a choice also has to undo the state of the one
    // before it: in the standard dialog filter 4 turns the button off and filter 6 must turn it on
    // again.
    SaveFixture& f = c.edition == Edition::kStandard ? standard : astro;
    f.Choose(c.filter);
    EXPECT_EQ(f.dialog.SelectedFilter(), c.filter);
    EXPECT_EQ(f.dialog.Format(), c.format) << "filter " << c.filter;
    EXPECT_EQ(f.dialog.OptionButton()->isEnabled(), c.option) << "filter " << c.filter;
  }
  // There is no Choose here: with an empty name the dialog settles on the first filter.
  SaveFixture jpeg(Edition::kStandard);
  jpeg.dialog.OnInitDone();
  EXPECT_EQ(jpeg.dialog.Options().FormatNumber(), RASTIO_FMT_JPEG);
  EXPECT_GT(jpeg.dialog.Options().Quality(), 0u) << "the format's default options";
}

TEST(CSaveDlg, ChangingTheTypeFixesTheNamesExtension) {
  struct Case {
    const char* typed;
    int filter;
    const char* expected;
  };
  // An extension that belongs to the chosen type stays, whatever its case (moon.PNG) and even if
  // it is not the first pattern (moon.jpeg). Otherwise the part after the last dot gives way to
  // the type's first pattern: a.b.png with filter 3 becomes a.b.tif. A name without a dot gains
  // the extension, and an empty name stays empty.
  const Case cases[] = {
      {"moon.png", 2, "moon.png"},  {"moon.PNG", 2, "moon.PNG"},  {"moon.png", 1, "moon.jpg"},
      {"moon.jpeg", 1, "moon.jpeg"}, {"moon", 3, "moon.tif"},      {"a.b.png", 3, "a.b.tif"},
      {"", 2, ""},
  };
  SaveFixture f(Edition::kStandard);
  f.dialog.OnInitDone();
  for (const Case& c : cases) {
    // The name is set before the type, since the type change is what rewrites it.
    f.dialog.SetFileNameText(QString::fromLatin1(c.typed));
    f.Choose(c.filter);
    EXPECT_EQ(f.dialog.FileNameText(), c.expected) << c.typed << " with filter " << c.filter;
  }
  f.Choose(3);
  // This is the first of the two TIFF patterns, without star and dot.
  EXPECT_EQ(f.dialog.DefaultExtension(), "tif");
}

TEST(CSaveDlg, FindsTheFilterOfAnExtension) {
  SaveFixture f(Edition::kStandard);
  struct Case {
    const char* extension;
    bool found;
    int filter;
  };
  // The order matters: gif and the empty extension match nothing and must leave the filter at 4,
  // where the fits case put it. JPEG shows that letter case is ignored.
  const Case cases[] = {{"JPEG", true, 1}, {"tiff", true, 3}, {"fits", true, 4}, {"gif", false, 4}, {"", false, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.dialog.SelectFilterForExtension(QString::fromLatin1(c.extension)), c.found) << c.extension;
    EXPECT_EQ(f.dialog.SelectedFilter(), c.filter) << c.extension;
  }
  // The search for tif passes PNG and stops at entry 2, whose pattern is empty, before it can
  // reach TIFF at 3.
  f.dialog.SetFilters({{"PNG", "*.png"}, {"All files", ""}, {"TIFF", "*.tif"}});
  f.dialog.ParseFilterPatterns();
  EXPECT_TRUE(f.dialog.SelectFilterForExtension("tif"));
  EXPECT_EQ(f.dialog.SelectedFilter(), 2) << "a filter without patterns ends the search";
}

TEST(CSaveDlg, TheStartingFilterFollowsTheNameThenTheCallerThenThePreferences) {
  struct Case {
    const char* initialName;
    const char* defaultExtension;
    const char* preferred;
    int filter;
  };
  // In the third row gif has no filter and the caller gives nothing, so the preference " TIFF (x)
  // " is used. Without its leading blank and cut at the next one it leaves TIFF, which matches
  // filter 3.
  const Case cases[] = {
      {"shot.png", "tif", "jpg", 2},       // the name's own extension
      {".png", "tif", "jpg", 3},           // no stem: the caller's extension
      {"shot.gif", "", " TIFF (x) ", 3},   // neither: the preferences, cut at a blank
      {"shot", "", "bmp", 1},              // nothing matches: the first filter
  };
  for (const Case& c : cases) {
    SaveFixture f(Edition::kStandard, QString::fromLatin1(c.initialName));
    // Written after the dialog was built but before UpdateDefaultName, which therefore has to see
    // the profile as it is when called.
    f.profile.WriteProfileString("titleext", "save", c.preferred);
    f.dialog.UpdateDefaultName(QString::fromLatin1(c.defaultExtension));
    EXPECT_EQ(f.dialog.SelectedFilter(), c.filter) << c.initialName;
  }
}

TEST(CSaveDlg, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  QTemporaryDir dir;
  const QString existing = WritePicture(dir, "old.jpg", 4, 4, Qt::red);
  // Answers No until answerYes is set, and keeps the texts and icons of the messages.
  RecordingMessageSink sink;
  SaveFixture f(Edition::kStandard);
  f.dialog.OnInitDone();
  ASSERT_EQ(f.dialog.Format(), RASTIO_FMT_JPEG);
  // A path with no file behind it is accepted without a question.
  EXPECT_TRUE(f.dialog.OnFileNameOK(dir.filePath("new.jpg")));
  EXPECT_TRUE(sink.texts.isEmpty());

  EXPECT_FALSE(f.dialog.OnFileNameOK(existing)) << "asked even though the JPEG quality is set";
  // ASSERT, because the lines below index the lists.
  ASSERT_EQ(sink.texts.size(), 1);
  EXPECT_TRUE(sink.texts[0].contains(existing));
  EXPECT_EQ(sink.icons[0], MessageIcon::Warning);
  sink.answerYes = true;
  EXPECT_TRUE(f.dialog.OnFileNameOK(existing));

  // answerYes is still on, so a true result alone proves nothing here; the empty list shows that
  // no question was asked.
  sink.texts.clear();
  f.dialog.overwritePrompt = true;
  EXPECT_TRUE(f.dialog.OnFileNameOK(existing));
  EXPECT_TRUE(sink.texts.isEmpty());
}

TEST(CSaveDlg, AcceptingAnExistingNameKeepsTheDialogOpenOnNo) {
  QTemporaryDir dir;
  WritePicture(dir, "old.png", 4, 4, Qt::red);
  RecordingMessageSink sink;
  SaveFixture f(Edition::kStandard, "old.png");
  // Moves from the fixture's folder to the one that holds old.png, so that accepting meets an
  // existing file.
  f.dialog.SetDirectory(dir.path());
  // The jpg default loses to the name's own png, which the format check at the end confirms.
  f.dialog.UpdateDefaultName("jpg");
  int result = -2;
  // Registered before exec, which blocks until the dialog closes. The first accept is answered No
  // and leaves it open, the second is answered Yes and ends it, which makes two questions.
  WhenModalOpens([&](QDialog* open) {
    auto* save = static_cast<CSaveDlg*>(open);
    save->FileDialog()->accept();
    EXPECT_TRUE(save->isVisible()) << "No keeps the dialog open";
    sink.answerYes = true;
    save->FileDialog()->accept();
  });
  // If accepting does not close the dialog, this ends exec with -1 after five seconds, so the test
  // fails instead of hanging. With the dialog as context, the timer does nothing once the dialog
  // is destroyed.
  QTimer::singleShot(5000, &f.dialog, [&] { f.dialog.done(-1); });
  result = f.dialog.exec();
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(sink.texts.size(), 2);
  EXPECT_EQ(f.dialog.Path(), dir.filePath("old.png"));
  EXPECT_EQ(f.dialog.Format(), RASTIO_FMT_PNG);
}

TEST(CSaveDlg, OptionRunsTheFormatsDialogAndKeepsWhatItConfirms) {
  int fitsBits = 0;
  // Captured by reference, so flipping it later changes the answer of callbacks already handed to
  // a dialog.
  bool confirm = false;
  SaveFormatDialogs dialogs;
  // Both callbacks change their argument even when they report a cancel, so the test can tell
  // whether the dialog throws an unconfirmed edit away.
  dialogs.fits = [&](QWidget*, int bits, kestrix::FitsSaveOptions& options) {
    fitsBits = bits;
    options.compression = 2;
    return confirm;
  };
  dialogs.raw = [&](QWidget*, RawFileLayout& layout) {
    layout[0] = 7;
    return confirm;
  };
  // The raw layout to start from: its 3 must survive a cancel and turn into 7 on confirmation.
  dialogs.currentRawLayout[0] = 3;

  SaveFixture astro(Edition::kAstronomy, {}, dialogs);
  astro.dialog.OnInitDone();
  astro.Choose(4);
  astro.dialog.OnOption();
  // This is the 16 that the fixture passes to the dialog's constructor.
  EXPECT_EQ(fitsBits, 16);
  EXPECT_EQ(astro.dialog.FitsOptions().compression, 0) << "cancelled";
  EXPECT_EQ(astro.dialog.FitsOptions().stretch, 1);
  confirm = true;
  astro.dialog.OnOption();
  EXPECT_EQ(astro.dialog.FitsOptions().compression, 2);

  // The FITS half left this on.
  confirm = false;
  SaveFixture standard(Edition::kStandard, {}, dialogs);
  standard.dialog.OnInitDone();
  standard.Choose(5);
  standard.dialog.OnOption();
  EXPECT_EQ(standard.dialog.RawLayout()[0], 3);
  confirm = true;
  standard.dialog.OnOption();
  EXPECT_EQ(standard.dialog.RawLayout()[0], 7);
}

TEST(CSaveDlg, RastioOptionsComeFromItsDialog) {
  SaveFixture f(Edition::kStandard);
  f.dialog.OnInitDone();
  f.Choose(2);
  ASSERT_EQ(f.dialog.Format(), RASTIO_FMT_PNG);
  // Must be set up before OnOption, which runs the options dialog modally.
  WhenModalOpens([](QDialog* options) { options->accept(); });
  f.dialog.OnOption();
  EXPECT_EQ(f.dialog.Options().FormatNumber(), RASTIO_FMT_PNG);
}

TEST(CSaveDlg, ReadsTheSavedCompressionValuesWithinTheirRanges) {
  MemoryProfileStore profile;
  // The three stored numbers are out of range: 9 must come back as 2, -4 as 0 and the stretch 5 as
  // 1. They are written first because the dialogs are queried straight after construction, without
  // OnInitDone.
  profile.WriteProfileInt("Settings", "TftCompress", 9);
  profile.WriteProfileInt("Settings", "TftCompressRatio", -4);
  profile.WriteProfileInt("Settings", "FitsStretch", 5);
  CSaveDlg standard(Edition::kStandard, profile, 8, {});
  EXPECT_EQ(standard.TftCompress(), 2);
  EXPECT_EQ(standard.TftCompressRatio(), 0);
  CSaveDlg astro(Edition::kAstronomy, profile, 8, {});
  EXPECT_EQ(astro.FitsOptions().stretch, 1);
}

TEST(CSaveDlg, OptionSitsBelowCancelAsBigAsTheAcceptButton) {
  SaveFixture f(Edition::kStandard, "x.png");
  f.dialog.OnInitDone();
  f.dialog.show();
  // Positions are reliable only after the show and layout events have been handled.
  QApplication::processEvents();
  QWidget* accept = f.dialog.FileDialog()->AcceptButton();
  QWidget* cancel = f.dialog.FileDialog()->RejectButton();
  ASSERT_TRUE(accept && cancel);
  const QPoint optionTop = f.dialog.OptionButton()->mapTo(&f.dialog, QPoint(0, 0));
  EXPECT_EQ(optionTop.x(), accept->mapTo(&f.dialog, QPoint(0, 0)).x());
  // y + height - 1 is the last row of Cancel, so the button must start below it.
  EXPECT_GT(optionTop.y(), cancel->mapTo(&f.dialog, QPoint(0, 0)).y() + cancel->height() - 1);
  // Compared with the accept button's size hint, not with its actual size.
  EXPECT_EQ(f.dialog.OptionButton()->size(), accept->sizeHint());
  EXPECT_EQ(f.dialog.OptionButton()->text(), xlate_dialog_text("IDD_SAVEDLG", "1010"));
}

// ---- Prompts ----

TEST(CSftDlg, ListsTheFormatsThatKeepMeasurements) {
  // JPEG is offered for 1000 and 65000 but not for 70000, so its limit lies between the last two,
  // while PNG is still listed for the largest. The expected entries start on a new line, indented
  // by four blanks.
  const QString small = CSftDlg::SuitableFormats(1000);
  EXPECT_TRUE(small.contains("\n    JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)")) << small.toStdString();
  EXPECT_TRUE(small.contains("\n    TFT (*.tft)"));
  EXPECT_FALSE(small.contains("BMP"));
  const QString large = CSftDlg::SuitableFormats(70000);
  EXPECT_FALSE(large.contains("JPEG"));
  EXPECT_TRUE(large.contains("PNG (*.png)"));
  EXPECT_EQ(CSftDlg::SuitableFormats(65000).contains("JPEG"), true);
}

TEST(CSftDlg, AnswersAndTheReminderSwitch) {
  MemoryProfileStore profile;
  CSftDlg dialog(100, profile);
  dialog.OnInitDialog();
  EXPECT_TRUE(dialog.Text()->text().endsWith(CSftDlg::SuitableFormats(100)));
  QTest::mouseClick(dialog.RemindCheck(), Qt::LeftButton);
  // Default 1 against an expected 0, and the reverse after the second click, so both values must
  // really have been stored.
  EXPECT_EQ(profile.GetProfileInt("Settings", "RemindSaveNotSft", 1), 0);
  QTest::mouseClick(dialog.RemindCheck(), Qt::LeftButton);
  EXPECT_EQ(profile.GetProfileInt("Settings", "RemindSaveNotSft", 0), 1);

  struct Case {
    const char* button;
    int result;
  };
  // A new dialog is run for each button, which is found by its object name and decides what exec
  // returns.
  for (const Case c : {Case{"1", CSftDlg::Continue}, Case{"2", CSftDlg::Cancel}, Case{"1092", CSftDlg::Reselect}}) {
    CSftDlg asked(100, profile);
    WhenModalOpens([&](QDialog* open) {
      QTest::mouseClick(open->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
    });
    EXPECT_EQ(asked.exec(), c.result) << c.button;
  }
}

TEST(CPromptSaveDlg, EachButtonLeavesItsAnswer) {
  struct Case {
    const char* button;
    int answer;
  };
  const Case cases[] = {{"1304", 1}, {"1305", 2}, {"1307", 3}, {"1309", 4}, {"1311", 5}, {"1312", 6}};
  for (const Case& c : cases) {
    // Ask leaves its answer in this global as well as returning it; the reset keeps the previous
    // turn's answer from passing the check.
    PromptSaveAnswer = kPromptNotAsked;
    CPromptSaveDlg dialog;
    WhenModalOpens([&](QDialog* open) {
      QTest::mouseClick(open->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Ask(), c.answer) << c.button;
    EXPECT_EQ(PromptSaveAnswer, c.answer);
  }
  CPromptSaveDlg asking;
  // Called by hand, so the question can be read without showing the dialog.
  asking.OnInitDialog();
  const QLabel* question = asking.findChild<QLabel*>(QStringLiteral("1303"));
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->text().contains(QStringLiteral("save"))) << "the buttons answer no question";
  CPromptSaveDlg closed;
  // Closing the dialog without pressing a button counts as a cancel.
  WhenModalOpens([](QDialog* open) { open->reject(); });
  EXPECT_EQ(closed.Ask(), kPromptCancel);
  EXPECT_EQ(PromptSaveAnswer, kPromptCancel);
}

TEST(CRenameDlg, RefusesForbiddenCharactersAndBlankNames) {
  RecordingMessageSink sink;
  bool showRename = true;
  MemoryProfileStore profile;
  CQuicksaveRenameDlg dialog("shot_0001", "png", showRename, profile);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.Edit()->text(), "shot_0001");
  dialog.Edit()->setText("   ");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // Called directly, past the disabled button: a blank name is turned down silently and the
  // dialog's result stays 0.
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_TRUE(sink.texts.isEmpty());

  // One name for each of the nine forbidden characters. The list is cleared on each turn so that
  // exactly one message is compared, and name must keep its first value after a refusal.
  for (const char* bad : {"a:b", "x<y", "q?", "s/t", "b\\c", "p|q", "\"q\"", "st*r", "g>h"}) {
    sink.texts.clear();
    dialog.Edit()->setText(QString::fromLatin1(bad));
    dialog.OnOK();
    EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_filenr")}) << bad;
    EXPECT_EQ(dialog.name, "shot_0001") << bad;
  }
  // The outer blanks go, the inner one stays.
  dialog.Edit()->setText("  moon 2  ");
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.name, "moon 2");
  EXPECT_EQ(dialog.extension, "png");
  EXPECT_TRUE(showRename) << "not asked to stop showing";
}

TEST(CRenameDlg, QuickSaveCanStopShowingTheDialogRecordingCannot) {
  bool showRename = true;
  MemoryProfileStore profile;
  CQuicksaveRenameDlg quick("a", "tif", showRename, profile);
  quick.OnInitDialog();
  quick.DontShowCheck()->setChecked(true);
  // Afterwards both the caller's own variable and the stored setting must be off.
  quick.OnOK();
  EXPECT_FALSE(showRename);
  EXPECT_EQ(profile.GetProfileInt("QuickSave", "ShowRenameDlg", 1), 0);

  CRecordRenameDlg record("rec_01");
  record.OnInitDialog();
  // A child of a hidden window is never visible, so without show the next check would pass even if
  // the box were not hidden.
  record.show();
  EXPECT_FALSE(record.DontShowCheck()->isVisible());
  record.Edit()->setText("rec_02");
  record.OnOK();
  EXPECT_EQ(record.name, "rec_02");
}

TEST(COpenurlDlg, KeepsTheAddressTrimmed) {
  COpenurlDlg dialog;
  // The trailing tab has to go as well as the blanks.
  dialog.Edit()->setText("  https://example.org/moon.png \t");
  dialog.accept();
  EXPECT_EQ(dialog.url, "https://example.org/moon.png");
}

}  // namespace
