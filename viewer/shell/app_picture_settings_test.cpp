// The started program's image-processing settings: the Setup menu's Auto Correction
// opens its dialog on the main frame over the user's profile.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "adjust_dialogs.h"
#include "histogram_dialog.h"
#include "range_threshold.h"
#include <QLineEdit>
#include "app.h"
#include "main_frame_menus.h"
#include "modal_helper.h"
#include "num_edit.h"
#include "image_frames.h"
#include "geometry_commands.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_tone.h"
#include "open_documents.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "xlate_qt.h"
#include <QSlider>

namespace kestrix {
namespace {

TEST_F(StartupTest, AutoCorrectionFromTheSetupMenuEditsTheStoredClippingFractions) {
  WriteBranding("");
  // The profile holds the fraction times 10000 as an integer: 120 is shown as 0.012, and 0.0029
  // typed below is stored as 29.
  profile_.WriteProfileInt("pddll/Adjust", "low_contrast", 120);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_TRUE(state_.image_settings.IsOpen());
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  QAction* setup = frame->menuBar()->actions().at(kSetupPosition);
  ASSERT_NE(setup->menu(), nullptr);
  EXPECT_TRUE(setup->isVisible());
  QAction* command = frame->Action(kCmdAutoCorrection);
  EXPECT_TRUE(setup->menu()->actions().contains(command));
  EXPECT_EQ(command->text(), QStringLiteral("&Auto Correction..."));

  QString shown;
  QWidget* owner = nullptr;
  bool opened = false;
  // Set up before the trigger, because the command runs the dialog modally: by the time trigger()
  // returns, the dialog has closed and the captured variables are filled.
  WhenModalOpens([&](QDialog* dialog) {
    auto* clipping = qobject_cast<CAutoClippingDlg*>(dialog);
    // A dialog of another type is closed at once, so the modal loop ends and the test fails on
    // `opened` instead of hanging.
    if (!clipping) return dialog->reject();
    opened = true;
    owner = clipping->parentWidget();
    // Field 2 is read before anything is typed, so it shows what was loaded from the profile.
    shown = clipping->Edit(2)->text();
    clipping->Edit(0)->setText(QStringLiteral("0.0029"));
    clipping->accept();
  });
  command->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(owner, frame);
  EXPECT_EQ(shown, QStringLiteral("0.012"));
  // The default of -1 tells a missing key from a stored value.
  EXPECT_EQ(profile_.GetProfileInt("pddll/Adjust", "low_level", -1), 29);
  // The field left alone is written back as the same integer: 0.012 returns to 120 with no
  // rounding loss.
  EXPECT_EQ(profile_.GetProfileInt("pddll/Adjust", "low_contrast", -1), 120);
  RunShutdown(&state_);
}

// The kernel files of the filter sheet lie in the user's data folder that start-up
// hands to the picture commands, or in the program's folder when that cannot be made.
TEST_F(StartupTest, ThePictureCommandsFilesLieInTheUsersDataFolder) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "no data folder" : "data folder");
    // Each round starts with no data home. The second round needs this too, since a file cannot be
    // opened for writing where the first round left a folder.
    QDir(env_.data_home).removeRecursively();
    if (blocked) {
      // A data home that is a file can hold no folder.
      QFile file(env_.data_home);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    WriteBranding("");
    // A state of its own for each round, because each one runs a full start-up and shut-down; the
    // fixture's state_ stays unused here.
    AppState state;
    ASSERT_TRUE(RunStartup(env_, &state).proceed);
    const QString folder = state.image_settings.DataFolder();
    EXPECT_EQ(folder, blocked ? env_.program_dir : env_.data_home + QLatin1Char('/') + opened_as_);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    RunShutdown(&state);
  }
}

// The image size command of a real view reads and writes the user's image-processing
// settings, which start-up handed to the picture dialogs.
TEST_F(StartupTest, ImageSizeOnARealViewUsesTheUsersSettings) {
  WriteBranding("", "");
  // The factory has to be in env_ before RunStartup reads it; the picture opened below gets its
  // window through it.
  env_.child_frames = ImageFrameFactory(&state_);
  profile_.WriteProfileInt("pddll/ImageScale", "Method", 3);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  ASSERT_TRUE(OpenDibAsNewImage(frame, fixtures::Rgb24Filled(40, 30, 60, 70, 80)));
  QCoreApplication::processEvents();
  CScopeView* view = frame->TabGroups()->ActiveChild()->findChild<CScopeView*>();
  ASSERT_NE(view, nullptr);
  // Brings the actions' enabled states up to date with the new active view before isEnabled() is
  // read.
  emit frame->CommandStatesDue();
  QAction* size = frame->Action(30903);
  ASSERT_TRUE(size->isEnabled());
  int method = -1;
  WhenModalOpens([&method](QDialog* dialog) {
    auto* scale = qobject_cast<CScaleDlg*>(dialog);
    if (!scale) return dialog->reject();
    // Read before the box is changed, so it is the 3 stored in the profile ahead of start-up.
    method = scale->Method();
    scale->MethodBox()->setCurrentIndex(4);
    // Only the width is typed. The height follows from the picture's proportions: 20 * 30 / 40 =
    // 15.
    scale->WidthEdit()->setText(QStringLiteral("20"));
    scale->accept();
  });
  size->trigger();
  EXPECT_EQ(method, 3);
  EXPECT_EQ(view->Picture().width(), 20u);
  EXPECT_EQ(view->Picture().height(), 15u);
  EXPECT_EQ(TheUndoStore()->FindUndoHistory(view).steps.back().name, ImageSizeStepName(20, 15));
  // Accepting the dialog also stores the chosen method, so the profile goes from 3 to 4.
  EXPECT_EQ(profile_.GetProfileInt("pddll/ImageScale", "Method", -1), 4);
  RunShutdown(&state_);
}

// Brightness/Contrast on a real view through the installed hooks: OK leaves one new
// step named for it, Cancel after previews leaves the picture and the history alone.
TEST_F(StartupTest, BrightnessOnARealViewRecordsOneStepOnOkAndNoneOnCancel) {
  WriteBranding("", "");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  Dib picture = fixtures::Rgb24Filled(40, 30, 60, 70, 80);
  ASSERT_TRUE(OpenDibAsNewImage(frame, std::move(picture)));
  QCoreApplication::processEvents();
  CScopeView* view = frame->TabGroups()->ActiveChild()->findChild<CScopeView*>();
  ASSERT_NE(view, nullptr);
  emit frame->CommandStatesDue();
  QAction* brightness = frame->Action(30889);
  ASSERT_TRUE(brightness->isEnabled());
  // Looks the history up again at each call, so it can be used before and after a command.
  const auto steps = [view] { return TheUndoStore()->FindUndoHistory(view).steps.size(); };

  WhenModalOpens([](QDialog* dialog) {
    auto* adjust = qobject_cast<CAdjustBCDlg*>(dialog);
    if (!adjust) return dialog->reject();
    // Both sliders are moved before the reject, so Cancel has previews of brightness and contrast
    // to undo.
    adjust->Slider(0)->setValue(40);
    adjust->Slider(1)->setValue(-30);
    adjust->reject();
  });
  brightness->trigger();
  // Counted after the cancelled run, so the + 1 further down stands for the accepted run alone.
  const size_t before = steps();
  // Channel 0 is the first of the three fill values, 60; channel 2 would be 80.
  EXPECT_EQ(fixtures::Byte(view->Picture(), 3, 3, 0), 60) << "Cancel restored the picture";

  QWidget* owner = nullptr;
  WhenModalOpens([&owner](QDialog* dialog) {
    auto* adjust = qobject_cast<CAdjustBCDlg*>(dialog);
    if (!adjust) return dialog->reject();
    owner = adjust->parentWidget();
    adjust->Slider(0)->setValue(50);
    adjust->accept();
  });
  brightness->trigger();
  EXPECT_EQ(owner, view);
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(TheUndoStore()->FindUndoHistory(view).steps.back().name, xlate_qstring("ids_pdbcadj").toStdString());
  Dib expected = fixtures::Rgb24Filled(40, 30, 60, 70, 80);
  DibAdjustBrightness(expected, 50);
  // Contrast is 0 because the accepted run moves only slider 0; the -30 of the cancelled run must
  // not carry over.
  DibAdjustContrast(expected, 0);
  EXPECT_EQ(fixtures::Byte(view->Picture(), 3, 3, 0), fixtures::Byte(expected, 3, 3, 0));
  // Rules out a match that comes from neither picture having changed. One pixel is enough, as the
  // picture is a single colour.
  EXPECT_NE(fixtures::Byte(view->Picture(), 3, 3, 0), 60);
  RunShutdown(&state_);
}

// The Histogram command of a real view opens its dialog over the view on the view's
// picture, which it leaves as it was.
TEST_F(StartupTest, HistogramFromARealViewShowsThePicturesCounts) {
  WriteBranding("", "");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  ASSERT_TRUE(OpenDibAsNewImage(frame, fixtures::Rgb24Filled(40, 30, 60, 70, 80)));
  QCoreApplication::processEvents();
  CScopeView* view = frame->TabGroups()->ActiveChild()->findChild<CScopeView*>();
  ASSERT_NE(view, nullptr);
  emit frame->CommandStatesDue();
  QAction* histogram = frame->Action(30954);
  ASSERT_NE(histogram, nullptr);
  ASSERT_TRUE(histogram->isEnabled());
  // Taken before the dialog opens, to show afterwards that looking at the histogram records no
  // step.
  const auto steps = TheUndoStore()->FindUndoHistory(view).steps.size();

  QWidget* owner = nullptr;
  QString pixels;
  int64_t redCount = 0;
  WhenModalOpens([&](QDialog* dialog) {
    auto* his = qobject_cast<CHisDlg*>(dialog);
    if (!his) return dialog->reject();
    owner = his->parentWidget();
    pixels = his->Readout(CHisDlg::kPixelsId)->text();
    // The picture is filled with red 80, so all 40 * 30 = 1200 pixels fall into bin 80 of the red
    // counts.
    redCount = his->Graph()->Data().counts[size_t(HistogramIndex(1))][80];
    his->reject();
  });
  histogram->trigger();
  EXPECT_EQ(owner, view);
  EXPECT_EQ(pixels, QStringLiteral("1200"));
  EXPECT_EQ(redCount, 1200);
  EXPECT_EQ(TheUndoStore()->FindUndoHistory(view).steps.size(), steps);
  EXPECT_EQ(fixtures::Byte(view->Picture(), 3, 3, 2), 80);
  RunShutdown(&state_);
}

// Range and Binary on a real view through the installed hooks: OK records one step
// named with the bounds or the threshold, Cancel leaves the picture and the history.
TEST_F(StartupTest, RangeAndBinaryOnARealViewNameTheirStepsAndCancelLeavesTheHistory) {
  WriteBranding("", "");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  Dib picture = fixtures::Rgb24Filled(40, 30, 60, 70, 80);
  fixtures::Noise(picture, 3);
  // A deep copy made before the picture is moved into its window, kept for comparing pixels after
  // Cancel.
  const Dib original = picture.clone();
  ASSERT_TRUE(OpenDibAsNewImage(frame, std::move(picture)));
  QCoreApplication::processEvents();
  CScopeView* view = frame->TabGroups()->ActiveChild()->findChild<CScopeView*>();
  ASSERT_NE(view, nullptr);
  emit frame->CommandStatesDue();
  QAction* range = frame->Action(30906);
  QAction* binary = frame->Action(30908);
  ASSERT_TRUE(range->isEnabled());
  ASSERT_TRUE(binary->isEnabled());
  // Returns a reference to the stored steps, not a copy. It is called afresh for each check, so no
  // reference is held across a command that may add a step.
  const auto history = [view]() -> const auto& { return TheUndoStore()->FindUndoHistory(view).steps; };
  const size_t before = history().size();

  WhenModalOpens([](QDialog* dialog) {
    auto* d = qobject_cast<CThresholdDlg*>(dialog);
    if (!d) return dialog->reject();
    d->Edit()->setText(QStringLiteral("77"));
    d->reject();
  });
  binary->trigger();
  EXPECT_EQ(history().size(), before);
  // Compares the whole picture, since with noise in it one pixel could match by chance.
  EXPECT_EQ(fixtures::Pixels(view->Picture()), fixtures::Pixels(original)) << "Cancel put the step back";

  // Range runs before Binary is accepted, because Binary leaves the picture 1 bit deep and Range
  // is to work on the 24-bit one.
  WhenModalOpens([](QDialog* dialog) {
    auto* d = qobject_cast<CRangeDlg*>(dialog);
    if (!d) return dialog->reject();
    d->LowEdit()->setText(QStringLiteral("30"));
    d->HighEdit()->setText(QStringLiteral("220"));
    d->accept();
  });
  range->trigger();
  ASSERT_EQ(history().size(), before + 1);
  // The name carries the bounds as typed, low then high, after the translated command name.
  EXPECT_EQ(history().back().name, xlate_qstring("ids_pdrange").toStdString() + ": 30 220");

  WhenModalOpens([](QDialog* dialog) {
    auto* d = qobject_cast<CThresholdDlg*>(dialog);
    if (!d) return dialog->reject();
    d->Edit()->setText(QStringLiteral("128"));
    d->accept();
  });
  binary->trigger();
  ASSERT_EQ(history().size(), before + 2);
  // The threshold is the accepted 128; the 77 typed in the cancelled run appears in no step.
  EXPECT_EQ(history().back().name, xlate_qstring("ids_pdbinary").toStdString() + ": 128");
  EXPECT_EQ(view->Picture().bitCount(), 1);
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
