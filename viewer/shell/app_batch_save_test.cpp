// The started program's Batch Save with pictures that were never saved: the batch-save
// dialog asks for the folder and naming, and every view is written under the names
// its sample showed.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "app.h"
#include "batch_save_command.h"
#include "capture/batch_save_dialog.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/test_message_sink.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "open_documents.h"
#include "save_prompts.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// Runs the program's real start-up and shut-down around generated pictures and checks the batch
// save command and the measurement size a view reports. A test calls Start first, since OpenNew
// opens its pictures in the main frame that start-up leaves in `state_`, and ends with RunShutdown
// on the same state. The save test answers the modal dialog from a queued callback, then checks
// the files, the views' modified flags and the stored settings.
class ProgramBatchSave : public StartupTest {
 protected:
  void Start() {
    WriteBranding("", "");
    env_.child_frames = ImageFrameFactory(&state_);
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
    QCoreApplication::processEvents();
  }
  CScopeView* OpenNew(int red) {
    if (!OpenDibAsNewImage(state_.main_frame.get(), fixtures::Rgb24Filled(12, 8, uint8_t(red), 20, 30))) return nullptr;
    QCoreApplication::processEvents();
    QWidget* child = state_.main_frame->TabGroups()->ActiveChild();
    return child ? child->findChild<CScopeView*>() : nullptr;
  }
};

TEST_F(ProgramBatchSave, TwoUnnamedViewsAreSavedIntoTheChosenFolderUnderTheDialogsNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Start();
  RecordingMessageSink boxes;
  // OpenNew returns the view of the active child, so each view is picked up before the next
  // picture opens; the braces evaluate left to right, 200 first.
  CScopeView* views[] = {OpenNew(200), OpenNew(90)};
  for (CScopeView* v : views) {
    ASSERT_NE(v, nullptr);
    ASSERT_FALSE(v->HasFile());
    v->SetModified(true);
  }
  const std::string folder = dir.filePath(QStringLiteral("batch")).toStdString();
  std::string sample;
  int dialogs = 0;
  // The dialog runs modally: it is filled in and confirmed once it shows.
  const auto answer = [&] {
    auto* dialog = qobject_cast<CBatchSaveDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++dialogs;
    dialog->Folder()->setText(QString::fromStdString(folder));
    dialog->Prefix()->setText(QStringLiteral("run"));
    // setText does not emit textEdited, which Qt sends only for a user's typing, so the signal is
    // sent by hand.
    emit dialog->Prefix()->textEdited(dialog->Prefix()->text());
    dialog->FileType()->setCurrentIndex(dialog->FileType()->findText(QStringLiteral("png"), Qt::MatchStartsWith));
    dialog->NameFormat()->setCurrentIndex(6);
    dialog->Counter()->setChecked(true);
    dialog->CounterEdit()->setText(QStringLiteral("7"));
    sample = dialog->Sample()->text().toStdString();
    dialog->accept();
  };
  // Queued before the trigger, because trigger does not return while the dialog is up: the
  // dialog's own event loop runs the callback. Processing events in between would spend the single
  // shot with no dialog to fill in.
  QTimer::singleShot(0, answer);

  QAction* batch = state_.main_frame->Action(kBatchSaveCmd);
  emit state_.main_frame->CommandStatesDue();
  ASSERT_TRUE(batch->isEnabled());
  batch->trigger();
  QCoreApplication::processEvents();

  EXPECT_EQ(dialogs, 1);
  // Prefix "run" and counter 7, padded to four digits, give run0007; the second view takes
  // run0008.
  EXPECT_EQ(sample, folder + "/run0007.png");
  for (const char* name : {"run0007.png", "run0008.png"}) {
    SCOPED_TRACE(name);
    // file_size throws when the file does not exist, so a missing picture fails here as well as an
    // empty one.
    EXPECT_GT(std::filesystem::file_size(folder + "/" + name), 0u);
  }
  for (CScopeView* v : views) EXPECT_EQ(v->Flags() & CScopeView::kPictureModified, 0u);
  EXPECT_FALSE(batch->isEnabled()) << "nothing left to save";
  EXPECT_EQ(state_.profile->GetProfileString("Auto", "Path", ""), folder);
  // The start number typed in is what is stored, not the next free one, which would be 9 after two
  // saves.
  EXPECT_EQ(state_.profile->GetProfileInt("Auto", "SeqStart", -1), 7);
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
  RunShutdown(&state_);
}

TEST_F(ProgramBatchSave, AViewTellsTheSizeOfTheMeasurementDataItsPictureCarries) {
  Start();
  CScopeView* view = OpenNew(120);
  ASSERT_NE(view, nullptr);
  const auto* savable = dynamic_cast<const SavableView*>(view);
  ASSERT_NE(savable, nullptr);
  const auto& hooks = view->Services();
  ASSERT_TRUE(hooks.capture.container && hooks.layers.add);
  const uint32_t empty = savable->MeasurementDataSize();
  EXPECT_EQ(empty, hooks.capture.container(view).serializedSize(true));
  EXPECT_GT(empty, 0u);  // even without layers the form has its header and calibration
  hooks.layers.add(view);
  hooks.layers.add(view);
  EXPECT_TRUE(savable->HasLayers());
  EXPECT_GT(savable->MeasurementDataSize(), empty);  // each layer adds its record
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
