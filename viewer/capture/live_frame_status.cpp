// The live frame's capture status pane (140), refreshed by timer 64, and its command:
// the folder being written opened on the desktop.
#include <filesystem>

#include "capture/live_frame.h"
#include "view/live_geometry.h"
#include "win/clock.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr int kDiagnoseCommand = 31055;
constexpr int kFirstPropertyDialogCommand = 30801;

// The error_code overload does not throw. A file that cannot be read gives nullopt instead of 0,
// which lets the caller keep another figure.
std::optional<uint64_t> FileBytes(const std::string& path) {
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return uint64_t(bytes);
}

// A bare name such as "clip.avi" has no parent and gives an empty string, for which
// OnOpenCaptureFolder opens nothing.
std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

void LiveFrameSource::ShowQuickSaveNotice(const std::string& path) {
  ShowFileNotice(xlate_qstring("ids_quicksave"), path);
}

// Taking the tick restarts the notice's age, and the direct update shows it without waiting for
// the timer.
void LiveFrameSource::ShowFileNotice(const QString& what, const std::string& path) {
  quickSaveNotice_ = what.toStdString() + ": " + path;
  quickSaveNoticeTick_ = win::TickCount();
  UpdateCaptureStatus();
}

// Collects the state into one input and lets BuildCaptureStatus word it. The branches exclude each
// other in order of priority: a running time lapse, an astronomy batch, a plain recording, then an
// AVI still open after its series.
void LiveFrameSource::UpdateCaptureStatus() {
  if (!services_.setCaptureStatus) return;
  const HVgrab engine = source_.engine;
  CaptureStatusInput in;
  in.astronomy = services_.astronomy;
  if (const SaveWorkers* workers = Workers()) in.background_files = workers->GetBackgroundQueueLengths().total();
  in.source_title = sourceTitle_.toStdString();
  in.quick_save_notice = quickSaveNotice_;
  const uint32_t now = win::TickCount();
  in.quick_save_age_ms = now - quickSaveNoticeTick_;
  const TimeLapseSettings& series = timeLapseSettings_;
  // Shared by the running series and the AVI left open after it. If the free space cannot be read,
  // free_mb keeps its initial value.
  const auto aviPart = [&] {
    in.avi_file_bytes = FileBytes(series.path);
    if (const std::optional<int32_t> mb = FreeMegabytes(FolderOf(series.path))) in.free_mb = *mb;
  };
  const bool recording = engine != nullptr && vgrab_fcapturing(engine) != 0;
  // Call this only while recording is true, since it uses the engine without a null check.
  const auto recordingNow = [&] {
    RecordingStatus r;
    // Whole seconds, rounded down: 5999 ms counts as 5.
    r.elapsed_s = uint32_t((win::SteadyMs() - vgrab_get_capstarttime(engine)) / 1000u);
    // A negative limit is raised to 0 before the cast, because -1 would otherwise become
    // 4294967295.
    r.time_limit_s = uint32_t(std::max(0, vgrab_get_timelimit(engine)));
    r.frame_limit = uint32_t(std::max(0, vgrab_get_framelimit(engine)));
    r.frames = vgrab_get_framecount(engine);
    r.file_kb = vgrab_filesize(engine);
    return r;
  };
  if (timeLapse_->Running()) {
    in.time_lapse = true;
    in.count = series.limit ? series.times : kTimeLapseNoLimit;
    in.remaining = timeLapse_->Remaining();
    in.discarded = timeLapse_->Discarded();
    in.avi_output = series.avi;
    if (series.avi && TimeLapseAviOpen()) aviPart();
  } else if (services_.astronomy && recording_->BatchOn()) {
    const std::string folder = services_.recordFolder ? services_.recordFolder() : std::string();
    in.free_mb = diskCache_.RefreshAlways([&] { return FreeMegabytes(folder); });
    in.batch_record = true;
    in.batch_index = uint32_t(recording_->BatchIndex());
    in.batch_count = uint32_t(recording_->BatchCount());
    in.batch_interval_s = recording_->BatchInterval();
    in.batch_pause_s = (now - recording_->BatchTick()) / 1000u;
    if (recording) in.recording = recordingNow();
  } else if (recording) {
    RecordingStatus r = recordingNow();
    const std::string path = vgrab_filepath(engine);
    // The engine's own figure is saved before the size on disk may replace it, so the disk cache
    // is always handed the engine's count. Outside astronomy the display prefers the file: 1536000
    // bytes show as 1500 KB.
    const uint64_t engineKb = r.file_kb;
    if (!services_.astronomy) {
      if (const std::optional<uint64_t> bytes = FileBytes(path)) r.file_kb = *bytes / 1024u;
    }
    in.free_mb = diskCache_.Refresh(engineKb, [&] { return FreeMegabytes(FolderOf(path)); });
    in.recording = r;
  } else if (TimeLapseAviOpen()) {
    in.avi_open_after_series = true;
    aviPart();
  }
  // The input already holds its copy, so this pass still passes the notice on with its age. From
  // 10000 ms on, the next pass finds it empty.
  if (in.quick_save_notice.empty() || in.quick_save_age_ms >= 10000) quickSaveNotice_.clear();
  const CaptureStatusLine line =
      BuildCaptureStatus(in, [](const char* key) { return xlate_qstring(key).toStdString(); });
  // An unchanged line leaves the pane and its tooltip untouched.
  if (line.unchanged) return;
  services_.setCaptureStatus(QString::fromStdString(line.text), QString::fromStdString(line.tooltip));
}

// Follows the same priority as the status pane. Each branch either fills folder or posts a
// command, and an empty folder at the end opens nothing.
void LiveFrameSource::OnOpenCaptureFolder() {
  const HVgrab engine = source_.engine;
  std::string folder;
  const TimeLapseSettings& series = timeLapseSettings_;
  // A series without a path falls through to the later branches.
  if (timeLapse_->Running() && !series.path.empty()) {
    // An AVI series names a file, so its parent is opened. For single images the service works out
    // the folder from the path.
    if (series.avi) {
      folder = FolderOf(series.path);
    } else if (services_.imageFolder) {
      folder = services_.imageFolder(series.path);
    }
  } else if (services_.astronomy && recording_->BatchOn()) {
    if (services_.recordFolder) folder = services_.recordFolder();
  } else if (engine == nullptr || vgrab_fcapturing(engine) == 0) {
    // Nothing is being recorded here, so the kind of source decides. The two device kinds post a
    // command and leave folder empty, while a video file opens the folder it lies in.
    if (record_.kind == uint32_t(kSourceOstrel)) {
      if (services_.postCommand) services_.postCommand(kDiagnoseCommand);
    } else if (record_.kind == uint32_t(kSourceCaptureDevice)) {
      if (services_.postCommand) services_.postCommand(kFirstPropertyDialogCommand);
    } else if (record_.kind == uint32_t(kSourceVideoFile)) {
      folder = FolderOf(record_.identifier.toStdString());
    }
  } else {
    // The condition above has ruled out a null or idle engine, so it has a current file to ask
    // for.
    folder = FolderOf(vgrab_filepath(engine));
  }
  if (!folder.empty() && services_.openFolder) services_.openFolder(folder);
}

}  // namespace kestrix
