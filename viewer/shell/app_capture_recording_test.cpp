// Recordings of the started program and its capture status pane: the record and
// batch-record commands in the astronomy edition, the pane's texts and its folder
// command.
#include <QDesktopServices>
#include <QUrl>
#include <QAction>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_profile.h"
#include "capture/live_frame.h"
#include "capture/live_frame_hook.h"
#include "capture_saving_fixture.h"
#include "frame_live_commands.h"
#include "rastio/rastio.h"
#include "recording_message_sink.h"
#include "xlate_qt.h"
#include "command_routing.h"
#include "status_bar_more_click.h"
#include "vgrab/dialog_registry.h"

namespace kestrix {
namespace {

// Astronomy edition: the record command records at the record naming's path; the
// engine refuses a SER file of the colour camera's RGB stream and nothing is left; a
// batch of two clips ends each clip by its frame limit and the next starts after its
// pause. The main frame's commands follow the frame's state.
TEST_F(CaptureSavingTest, AstronomyRecordingsAndBatchRecordThroughTheCommands) {
  WriteBranding("ascom=\"1\"");
  QTemporaryDir dir;
  profile_.WriteProfileString("Record", "Path", dir.path().toStdString());
  profile_.WriteProfileInt("BatchRecord", "Number", 2);
  profile_.WriteProfileInt("BatchRecord", "Inteval", 0);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  RecordingMessageSink sink;
  state_.settings.record_subdir = 0;
  state_.settings.record_format = 6;
  state_.settings.record_ext = 0;  // SER
  LiveFrameOps* live = nullptr;
  LiveFrameSource* source = OpenStreamingCamera(live);
  ASSERT_NE(source, nullptr);
  HVgrab engine = source->Engine();
  // The engine's own warnings, kept instead of shown.
  static std::vector<std::string> warnings;
  warnings.clear();
  const VgrabDialogs program = *vgrab_dialogs();
  VgrabDialogs quiet = program;
  quiet.warning = [](const char* text) { warnings.push_back(text); };
  vgrab_register_dialogs(&quiet);
  struct Restore {
    const VgrabDialogs& program;
    ~Restore() { vgrab_register_dialogs(&program); }
  } restore{program};
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands* commands = FrameLiveCommands::Of(main);
  commands->UpdateStates();
  EXPECT_TRUE(live->Snapshot().can_record);
  ASSERT_TRUE(main->Action(kCmdLiveRecord)->isEnabled());

  main->Action(kCmdLiveRecord)->trigger();
  EXPECT_FALSE(vgrab_fcapturing(engine));
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(PicturesIn(dir.path().toStdString()).empty());

  state_.settings.record_ext = 1;  // AVI
  main->Action(kCmdLiveRecord)->trigger();
  ASSERT_TRUE(vgrab_fcapturing(engine));
  const LiveSnapshot recording = live->Snapshot();
  EXPECT_FALSE(recording.can_record);
  EXPECT_STREQ(LiveCommandUpdate(LiveCommand::kRecord, &recording, true).text_key, "ids_videostoprecord");
  ASSERT_TRUE(WaitFor([&] { return vgrab_get_framecount(engine) >= 2; }));
  main->Action(kCmdLiveRecord)->trigger();
  EXPECT_FALSE(vgrab_fcapturing(engine));
  EXPECT_EQ(PicturesIn(dir.path().toStdString()).size(), 1u);

  state_.settings.b_limit_frame = true;
  state_.settings.limit_frame = 3;
  commands->UpdateStates();
  ASSERT_TRUE(main->Action(kCmdBatchRecord)->isEnabled());
  main->Action(kCmdBatchRecord)->trigger();
  EXPECT_TRUE(source->RecordingState().BatchOn());
  EXPECT_TRUE(live->Snapshot().batch_recording);
  EXPECT_TRUE(main->Action(kCmdBatchRecord)->isChecked());
  ASSERT_TRUE(WaitFor([&] { return !source->RecordingState().BatchOn(); }));
  EXPECT_EQ(PicturesIn(dir.path().toStdString()).size(), 3u);
  commands->UpdateStates();
  EXPECT_FALSE(main->Action(kCmdBatchRecord)->isChecked());

  // The automatic capture takes its values from the astro-capture block, no wizard.
  QTemporaryDir astro;
  state_.settings.autoastro_subdir = 0;
  state_.auto_save->SetSettings([&] {
    AutoSaveSettings naming = state_.auto_save->settings();
    naming.base_folder = astro.path().toStdString();
    naming.sub_folder = 0;
    return naming;
  }());
  ASSERT_TRUE(main->Action(kCmdTimeLapse)->isEnabled());
  main->Action(kCmdTimeLapse)->trigger();
  ASSERT_TRUE(source->Series().Running());
  EXPECT_TRUE(source->Timers().Running(kTimeLapseTimer));
  EXPECT_EQ(source->Series().Remaining(), state_.capture_profile->GetAstroCaptureDefaults().count);
  source->OnTimer(kTimeLapseTimer);
  main->Action(kCmdTimeLapse)->trigger();
  EXPECT_FALSE(source->Series().Running());
  state_.shutdown.stop_save_workers();
  EXPECT_EQ(PicturesIn(astro.path().toStdString()).size(), 1u);
}

// What the desktop was asked to open (the program opens folders through Qt's URL
// handling; the test stands in for the file manager).
class OpenedFolders : public QObject {
  Q_OBJECT
 public:
  OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<std::string> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url.toLocalFile().toStdString()); }
};

// The capture status pane follows the series, the recording and the quick save, and a
// click on it opens the folder being written, or the camera's diagnosis.
TEST_F(CaptureSavingTest, CaptureStatusPaneAndItsFolderCommand) {
  WriteBranding("");
  QTemporaryDir dir;
  profile_.WriteProfileString("Auto", "Path", (dir.path() + "/quick").toStdString());
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  RecordingMessageSink sink;
  OpenedFolders desktop;
  LiveFrameOps* live = nullptr;
  LiveFrameSource* source = OpenStreamingCamera(live);
  ASSERT_NE(source, nullptr);
  CMainFrame* main = state_.main_frame.get();
  CMFCStatusBarMoreClick* bar = main->StatusBar();
  ASSERT_NE(bar, nullptr);
  source->UpdateCaptureStatus();
  EXPECT_EQ(bar->PaneText(140), source->SourceTitleText());

  // Nothing is written: an Ostrel camera's click asks for its diagnosis (31055; the
  // test stands in for its dialog).
  int diagnosed = 0;
  HandleCommand(main, 31055, main, [&diagnosed] { ++diagnosed; });
  main->Action(kCmdCaptureFolder)->trigger();
  ASSERT_TRUE(WaitFor([&] { return diagnosed == 1; }));
  EXPECT_TRUE(desktop.opened.empty());

  // A series of pictures: its progress, and its folder with the date sub-folder.
  TimeLapseSettings settings;
  settings.limit = true;
  settings.times = 5;
  settings.slot = 60;
  settings.path = (dir.path() + "/series").toStdString();
  ASSERT_TRUE(source->StartTimeLapse(settings));
  source->OnTimer(kTimeLapseTimer);
  source->UpdateCaptureStatus();
  const QString progress = QStringLiteral("%1: 1/5; %2: 0").arg(xlate_qstring("ids_autocapture"), xlate_qstring("ids_discard"));
  EXPECT_TRUE(bar->PaneText(140).startsWith(progress)) << bar->PaneText(140).toStdString();
  main->Action(kCmdCaptureFolder)->trigger();
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_EQ(desktop.opened[0], state_.capture_profile->AppendDateSubfolder(settings.path,
                                                                            state_.auto_save->settings().sub_folder));
  live->ToggleTimeLapse();
  EXPECT_FALSE(source->Series().Running());

  // A recording: its folder.
  HVgrab engine = source->Engine();
  live->ToggleLiveRecord(1);  // as the record key: no wizard
  ASSERT_TRUE(vgrab_fcapturing(engine));
  source->UpdateCaptureStatus();
  EXPECT_TRUE(bar->PaneText(140).startsWith(xlate_qstring("ids_record") + ": ")) << bar->PaneText(140).toStdString();
  main->Action(kCmdCaptureFolder)->trigger();
  ASSERT_EQ(desktop.opened.size(), 2u);
  EXPECT_EQ(desktop.opened[1], std::filesystem::path(vgrab_filepath(engine)).parent_path().string());
  live->ToggleLiveRecord(1);
  EXPECT_FALSE(vgrab_fcapturing(engine));

  // A quick save: its notice stands in the pane until the source's name returns.
  live->QuickSave();
  source->UpdateCaptureStatus();
  EXPECT_TRUE(bar->PaneText(140).startsWith(xlate_qstring("ids_quicksave") + ": ")) << bar->PaneText(140).toStdString();
}

}  // namespace
}  // namespace kestrix

#include "app_capture_recording_test.moc"
