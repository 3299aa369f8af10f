// Time-lapse series of the started program: slot and every-frame series of pictures
// and an AVI series, through the simulated camera, the engine and the save workers;
// the series command through the time-lapse wizard, and F7 in the astronomy edition.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWizard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_profile.h"
#include "capture/live_frame.h"
#include "capture/live_frame_hook.h"
#include "capture/timelapse_wizard.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "capture_saving_fixture.h"
#include "frame_live_commands.h"
#include "rastio/rastio.h"
#include "recording_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// A series of three one-second slots through the program: the simulated camera through
// the camera library and the engine, the program's naming and save workers. Each
// picture is on the disk with its capture record, and the series ends at its third
// slot.
TEST_F(CaptureSavingTest, TimeLapseOfThreeSlotsSavesThreePicturesWithTheirRecord) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  LiveFrameOps* live = nullptr;
  LiveFrameSource* source = OpenStreamingCamera(live);
  ASSERT_NE(source, nullptr);
  QTemporaryDir dir;
  TimeLapseSettings settings;
  settings.limit = true;
  settings.times = 3;
  settings.slot = 1;
  settings.path = dir.path().toStdString();
  ASSERT_TRUE(source->StartTimeLapse(settings));
  EXPECT_TRUE(live->Snapshot().time_lapse);
  EXPECT_TRUE(source->Timers().Running(kTimeLapseTimer));
  // A second start while it runs is refused.
  EXPECT_FALSE(source->StartTimeLapse(settings));
  for (int slot = 1; slot <= 3; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(source->Series().Running());
    source->OnTimer(kTimeLapseTimer);  // what timer 3 runs at each slot
    EXPECT_EQ(source->Series().Taken(), slot);
  }
  EXPECT_FALSE(source->Series().Running());
  EXPECT_FALSE(source->Timers().Running(kTimeLapseTimer));
  EXPECT_FALSE(live->Snapshot().time_lapse);

  state_.shutdown.stop_save_workers();  // every queued picture written
  const std::vector<std::filesystem::path> files = PicturesIn(settings.path);
  ASSERT_EQ(files.size(), 3u);
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(source->Engine(), &width, &height), 0);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    ImageInfo info{};
    BITMAPINFOHEADER* picture = Rastio_Open(file.c_str(), &info);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->biWidth, width);
    EXPECT_EQ(std::abs(picture->biHeight), height);
    EXPECT_NE(info.dateTaken[0], 0) << "no capture record";
    Rastio_Free(picture);
  }
}

// Every-frame series run on the engine's per-frame callback, which reaches the frame
// only while the frame lives: a series ends by itself from the engine's thread, and a
// frame closed during an endless series takes its hook with it.
TEST_F(CaptureSavingTest, EveryFrameSeriesRunOnTheEnginesFrameCallbackWhileTheFrameLives) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  RecordingMessageSink sink;
  LiveFrameOps* live = nullptr;
  LiveFrameSource* source = OpenStreamingCamera(live);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(LiveFrameHookHeldBy(source));
  QTemporaryDir dir;
  TimeLapseSettings settings;
  settings.capture_all = true;
  settings.limit = true;
  settings.times = 2;
  settings.path = dir.path().toStdString();
  ASSERT_TRUE(source->StartTimeLapse(settings));
  // The engine's thread ends the series through 1326.
  ASSERT_TRUE(WaitFor([&] { return !source->Series().Running(); }));
  EXPECT_EQ(source->Series().Taken(), 2);
  EXPECT_TRUE(sink.shown.empty());

  settings.limit = false;
  settings.path = (dir.path() + "/endless").toStdString();
  ASSERT_TRUE(source->StartTimeLapse(settings));
  ASSERT_TRUE(WaitFor([&] { return source->Series().Taken() >= 3; }));
  // Closing the program during a series asks first.
  CMainFrame* main = state_.main_frame.get();
  EXPECT_FALSE(main->close());
  ASSERT_EQ(sink.asked.size(), 1u);
  EXPECT_EQ(sink.asked[0].text, xlate_qstring("ids_exacp"));

  QPointer<CScopeFrame> frame = qobject_cast<CScopeFrame*>(live->Window());
  const void* gone = source;
  ASSERT_TRUE(main->TabGroups()->CloseChild(frame));
  ASSERT_TRUE(WaitFor([&] { return frame.isNull(); }));
  EXPECT_FALSE(LiveFrameHookHeldBy(gone));
  state_.shutdown.stop_save_workers();
  EXPECT_EQ(PicturesIn(dir.path().toStdString()).size() - 2, PicturesIn(settings.path).size());
  EXPECT_GE(PicturesIn(settings.path).size(), 3u);
}

// An AVI series: its frames go through the engine's writer; the end of the series
// sends the end marker, the file is closed after the queued frames, and the close's
// 2139 stops the ended series once more, harmlessly.
TEST_F(CaptureSavingTest, TimeLapseAviIsClosedAfterItsQueuedFrames) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  RecordingMessageSink sink;
  LiveFrameOps* live = nullptr;
  LiveFrameSource* source = OpenStreamingCamera(live);
  ASSERT_NE(source, nullptr);
  QTemporaryDir dir;
  TimeLapseSettings settings;
  settings.avi = true;
  settings.limit = true;
  settings.times = 3;
  settings.slot = 1;
  settings.frame_rate = 5;
  settings.path = (dir.path() + "/series.avi").toStdString();
  ASSERT_TRUE(source->StartTimeLapse(settings));
  EXPECT_TRUE(source->TimeLapseAviOpen());
  for (int slot = 0; slot < 3; ++slot) source->OnTimer(kTimeLapseTimer);
  EXPECT_FALSE(source->Series().Running());
  ASSERT_TRUE(WaitFor([&] { return !source->TimeLapseAviOpen(); }));
  QCoreApplication::processEvents();  // 2139
  EXPECT_FALSE(source->Series().Running());
  EXPECT_TRUE(sink.shown.empty());
  // A new series may start once the video is complete.
  const LiveSnapshot after = live->Snapshot();
  EXPECT_TRUE(LiveCommandUpdate(LiveCommand::kTimeLapse, &after, false).enabled);

  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(source->Engine(), &width, &height), 0);
  const std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=width,height,nb_read_frames -of csv=p=0 '" + settings.path + "'";
  FILE* out = popen(probe.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, out) != nullptr;
  pclose(out);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(line), std::to_string(width) + "," + std::to_string(height) + ",3\n");
}

// The standard edition's series command opens the time-lapse wizard over the
// program's capture naming: Cancel starts nothing, Finish starts the series the pages
// describe on the live frame, and the command stops it again.
TEST_F(CaptureSavingTest, TimeLapseCommandStartsTheSeriesTheWizardDescribes) {
  WriteBranding("");
  QTemporaryDir dir;
  profile_.WriteProfileString("Auto", "Path", (dir.path() + "/offered").toStdString());
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  LiveFrameOps* live = nullptr;
  LiveFrameSource* source = OpenStreamingCamera(live);
  ASSERT_NE(source, nullptr);
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands::Of(main)->UpdateStates();
  QAction* command = main->Action(kCmdTimeLapse);
  ASSERT_TRUE(command->isEnabled());

  // The wizard is modal: it is answered from the event loop it runs.
  const auto answer = [](std::function<void(CAutoSheet&)> steps) {
    QTimer::singleShot(0, [steps] {
      auto* sheet = qobject_cast<CAutoSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr) << "the wizard did not open";
      steps(*sheet);
      if (sheet->isVisible()) sheet->button(QWizard::CancelButton)->click();
    });
  };
  answer([](CAutoSheet& sheet) { sheet.button(QWizard::CancelButton)->click(); });
  command->trigger();
  EXPECT_FALSE(source->Series().Running());
  EXPECT_FALSE(live->Snapshot().time_lapse);

  const std::string folder = (dir.path() + "/series").toStdString();
  bool finished = false;
  answer([&](CAutoSheet& sheet) {
    EXPECT_EQ(sheet.parentWidget(), main);
    CAutoStep1Page* one = sheet.Step1();
    one->Image()->setChecked(true);
    one->TimeSlot()->setChecked(true);
    one->Slot()->setText("1");
    one->Limit()->setChecked(true);
    one->Times()->setText("2");
    sheet.button(QWizard::NextButton)->click();
    ASSERT_EQ(sheet.currentId(), CAutoSheet::kStep2);
    CAutoStep2Page* two = sheet.Step2();
    two->Folder()->setText(QString::fromStdString(folder));
    two->SubFolder()->setCurrentIndex(0);
    two->NameFormat()->setCurrentIndex(6);
    sheet.button(QWizard::FinishButton)->click();
    finished = !sheet.isVisible();
  });
  command->trigger();
  ASSERT_TRUE(finished);
  ASSERT_TRUE(source->Series().Running());
  EXPECT_TRUE(live->Snapshot().time_lapse);
  EXPECT_TRUE(source->Timers().Running(kTimeLapseTimer));
  EXPECT_TRUE(command->isChecked());
  EXPECT_EQ(profile_.GetProfileString("Auto", "Path", ""), folder);
  source->OnTimer(kTimeLapseTimer);
  EXPECT_EQ(source->Series().Taken(), 1);
  // The command stops the series before its limit, without the wizard.
  command->trigger();
  EXPECT_FALSE(source->Series().Running());
  EXPECT_FALSE(command->isChecked());
  state_.shutdown.stop_save_workers();
  const std::vector<std::filesystem::path> files = PicturesIn(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string(), "0001.tif");
}

// In the astronomy edition F7 runs the series command, wherever the focus is in the
// program's window: the series takes the astronomy capture's values and F7 ends it.
TEST_F(CaptureSavingTest, F7StartsAndStopsTheAstronomySeries) {
  WriteBranding("ascom=\"1\"");
  QTemporaryDir dir;
  profile_.WriteProfileString("Autoastro", "Path", dir.path().toStdString());
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  state_.settings.autoastro_subdir = 0;
  LiveFrameOps* live = nullptr;
  LiveFrameSource* source = OpenStreamingCamera(live);
  ASSERT_NE(source, nullptr);
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands::Of(main)->UpdateStates();
  ASSERT_EQ(main->Action(kCmdTimeLapse)->shortcut(), QKeySequence(Qt::Key_F7));
  main->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == main; }));
  QWidget* view = live->Window();
  view->setFocus();
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : main;
  QTest::keyClick(focus, Qt::Key_F7);
  ASSERT_TRUE(source->Series().Running());
  EXPECT_TRUE(live->Snapshot().time_lapse);
  QTest::keyClick(focus, Qt::Key_F7);
  EXPECT_FALSE(source->Series().Running());
  EXPECT_FALSE(live->Snapshot().time_lapse);
}

}  // namespace
}  // namespace kestrix
