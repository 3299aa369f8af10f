// The started program's background saving: pictures queued to its save workers are
// written by its own image writer, a failed write reaches the main frame's warning,
// closing with pictures still queued asks first, and shut-down saves every one.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "capture/capture_profile.h"
#include "capture/live_frame.h"
#include "capture/live_frame_hook.h"
#include "command_routing.h"
#include "frame_live_commands.h"
#include "status_bar_more_click.h"
#include "rastio/rastio.h"
#include "vgrab/dialog_registry.h"
#include "view/scope_frame.h"
#include "win/clock.h"
#include "capture/save_workers.h"
#include "imaging/dib_fixtures.h"
#include "recording_message_sink.h"
#include "startup_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

class CaptureSavingTest : public StartupTest {
 protected:
  // As the program ends: its windows close (the engines go with their frames), then
  // its shut-down runs.
  void TearDown() override {
    if (CMainFrame* main = state_.main_frame.get()) {
      std::vector<QPointer<QWidget>> frames;
      for (QWidget* child : main->TabGroups()->Children()) frames.emplace_back(child);
      main->TabGroups()->CloseAll();
      WaitFor([&] { return std::all_of(frames.begin(), frames.end(), [](const auto& f) { return f.isNull(); }); });
      RunShutdown(&state_);
    }
    StartupTest::TearDown();
  }
  // The first camera of the device list, opened by its command (31201) as a user would.
  LiveFrameOps* OpenCamera() {
    CMainFrame* main = state_.main_frame.get();
    FrameLiveCommands* commands = FrameLiveCommands::Of(main);
    if (commands == nullptr) return nullptr;
    main->Action(31201)->trigger();
    WaitFor([&] { return commands->CurrentCameraView() != nullptr; });
    return commands->CurrentCameraView();
  }
  // The first camera opened and delivering frames; null when it does not.
  LiveFrameSource* OpenStreamingCamera(LiveFrameOps*& live) {
    live = OpenCamera();
    LiveFrameSource* source = SourceOf(live);
    if (source == nullptr || !WaitFor([&] { return vgrab_can_grab(source->Engine(), kVgrabRgb24) != 0; })) return nullptr;
    return source;
  }
  static LiveFrameSource* SourceOf(LiveFrameOps* live) {
    auto* frame = live ? qobject_cast<CScopeFrame*>(live->Window()) : nullptr;
    return frame ? dynamic_cast<LiveFrameSource*>(frame->LiveHolder()) : nullptr;
  }
  // The picture files below `folder` (the date sub-folders included).
  static std::vector<std::filesystem::path> PicturesIn(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename() != "timestamp.txt") files.push_back(entry.path());
    }
    return files;
  }
};

SaveJob PictureJob(const std::string& path) {
  SaveJob job;
  job.path = path;
  job.picture.picture = fixtures::Rgb24Filled(16, 8, 10, 20, 30);
  return job;
}

TEST_F(CaptureSavingTest, QueuedPicturesAreSavedAndFailuresShown) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NE(state_.save_workers, nullptr);
  ASSERT_NE(state_.capture_profile, nullptr);
  RecordingMessageSink sink;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  for (int i = 0; i < 12; ++i) state_.save_workers->QueueSave(PictureJob(folder + "/p" + std::to_string(i) + ".png"));
  const std::string bad = folder + "/missing/folder/x.png";
  state_.save_workers->QueueSave(PictureJob(bad));
  // Shut-down stops the workers first, after every queued picture was handled.
  state_.shutdown.stop_save_workers();
  for (int i = 0; i < 12; ++i)
    EXPECT_GT(std::filesystem::file_size(folder + "/p" + std::to_string(i) + ".png"), 0u) << i;
  QCoreApplication::processEvents();
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_TRUE(sink.shown[0].text.contains(QString::fromStdString(bad)));
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Warning);
}

TEST_F(CaptureSavingTest, ProgramFoldersAndQuickSaveTypeComeFromTheCaptureNaming) {
  WriteBranding("");
  QTemporaryDir dir;
  profile_.WriteProfileString("Autoastro", "Path", (dir.path() + "/astro").toStdString());
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CaptureProfile& capture = *state_.capture_profile;
  capture.SetQuickSaveType("jpg (JPEG)");
  EXPECT_EQ(state_.auto_save->settings().picture_ext, "jpg");
  EXPECT_EQ(state_.settings.default_ext, "jpg");
  state_.settings.autoastro_subdir = 0;
  EXPECT_EQ(capture.GetAstroCaptureFolder(), (dir.path() + "/astro").toStdString());
}

// The live frame's record-name prompt (the trigger dialog's road) answers the record
// naming's path and limits, and its counter restart reaches the trigger counter.
TEST_F(CaptureSavingTest, LiveFrameAnswersTheRecordNameFromTheRecordNaming) {
  // The record block is the astronomy edition's; its values are set in the start-up
  // table here, so that the standard edition's live window (the simulated colour
  // camera) carries the road.
  WriteBranding("");
  QTemporaryDir dir;
  profile_.WriteProfileString("Record", "Path", dir.path().toStdString());
  profile_.WriteProfileInt("Sequence", "SeqStart", 30);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  state_.settings.record_subdir = 0;
  state_.settings.record_format = 6;
  state_.settings.b_limit_time = true;
  state_.settings.limit_time = 90;
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands* commands = FrameLiveCommands::Of(main);
  ASSERT_NE(commands, nullptr);
  LiveFrameOps* live = OpenCamera();
  ASSERT_NE(live, nullptr);
  LiveFrameOps::RecordName name;
  ASSERT_TRUE(live->AskRecordName(name));
  EXPECT_EQ(name.path, dir.path().toStdString() + "/0001.ser");
  EXPECT_EQ(name.limit1, 90u);
  EXPECT_EQ(name.limit2, 0u);
  ASSERT_TRUE(live->AskRecordName(name));
  EXPECT_EQ(name.path, dir.path().toStdString() + "/0002.ser");

  CaptureProfile& capture = *state_.capture_profile;
  EXPECT_EQ(capture.NextSequenceNumber(), 30u);
  EXPECT_EQ(capture.NextSequenceNumber(), 31u);
  live->RestartSequenceNumbering();
  EXPECT_EQ(capture.NextSequenceNumber(), 30u);
}

// Closing the program while pictures wait for the disk asks first; the picture being
// written is held by its time-stamp line, which waits for a reader of the log.
TEST_F(CaptureSavingTest, ClosingWithQueuedPicturesAsksFirst) {
  WriteBranding("");
  profile_.WriteProfileInt("Timestamp", "Txt", 1);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  RecordingMessageSink sink;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string log = folder + "/timestamp.txt";
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  SaveJob job = PictureJob(folder + "/held.png");
  job.info.timeStamp = 1234;
  job.info.frameNumber = 7;
  ASSERT_TRUE(state_.save_workers->QueueSave(std::move(job)));
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder + "/held.png"); }));
  EXPECT_EQ(state_.save_workers->GetBackgroundQueueLengths().total(), 1u);

  CMainFrame* main = state_.main_frame.get();
  EXPECT_FALSE(main->close());  // answered No
  ASSERT_EQ(sink.asked.size(), 1u);
  EXPECT_EQ(sink.asked[0].text, xlate_qstring("ids_exdeq"));
  EXPECT_TRUE(main->isVisible());

  // A reader lets the line through; then nothing waits and the shut-down ends at once.
  const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string line;
  ASSERT_TRUE(WaitFor([&] {
    char buffer[64];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    if (n > 0) line.append(buffer, size_t(n));
    return line.find('\n') != std::string::npos;
  }));
  close(reader);
  EXPECT_EQ(line, "1234\t7\theld.png\n");
  state_.shutdown.stop_save_workers();
  EXPECT_EQ(state_.save_workers->GetBackgroundQueueLengths().total(), 0u);
}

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

#include "app_capture_saving_test.moc"
