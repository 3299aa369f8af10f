// The text of the live frame's capture status pane (140): time-lapse progress, the
// batch record's clips and pauses, a recording's time, frames, file and free space,
// the quick-save notice and the background files. Plain values in, text out, so the
// rules are tested without a window or an engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kestrix {

// The language library's text of an "ids_" key.
using StatusText = std::function<std::string(const char* key)>;

// What the engine says of the recording in progress.
struct RecordingStatus {
  uint32_t elapsed_s = 0;
  uint32_t time_limit_s = 0;  // 0: none
  uint32_t frame_limit = 0;   // 0: none
  uint32_t frames = 0;
  uint64_t file_kb = 0;
};

struct CaptureStatusInput {
  bool astronomy = false;
  // Time-lapse.
  bool time_lapse = false;
  int32_t count = 0;
  int32_t remaining = 0;
  int32_t discarded = 0;
  bool avi_output = false;
  std::optional<uint64_t> avi_file_bytes;  // the AVI open and its file present
  bool avi_open_after_series = false;      // the AVI still being written after the series
  // Batch record (astronomy edition).
  bool batch_record = false;
  uint32_t batch_index = 0;
  uint32_t batch_count = 0;
  uint32_t batch_interval_s = 0;
  uint32_t batch_pause_s = 0;  // time since the last clip ended
  // The engine records.
  std::optional<RecordingStatus> recording;
  double free_mb = 0;  // of the folder being written (the disk cache)
  size_t background_files = 0;
  std::string quick_save_notice;
  uint32_t quick_save_age_ms = 0;
  std::string source_title;
};

struct CaptureStatusLine {
  std::string text;
  std::string tooltip;
  bool unchanged = false;  // leave the pane as it is
};

CaptureStatusLine BuildCaptureStatus(const CaptureStatusInput& in, const StatusText& text);

// The disk cache of a recording's free space: queried when unknown, on every second
// refresh, or while the engine reports an empty file.
class DiskFreeCache {
 public:
  // Forgets the value (a recording starts).
  void Reset() { free_mb_ = -1; }
  // The free space, asking `query` (free MB, nullopt on failure) when due.
  int32_t Refresh(uint64_t engine_file_kb, const std::function<std::optional<int32_t>()>& query);
  // The batch record's rule: every refresh.
  int32_t RefreshAlways(const std::function<std::optional<int32_t>()>& query);
  int32_t PollCount() const { return poll_count_; }

 private:
  int32_t free_mb_ = -1;
  int32_t poll_count_ = 0;
};

// Free MB of the file system holding `folder`; nullopt when it cannot be asked.
std::optional<int32_t> FreeMegabytes(const std::string& folder);

}  // namespace kestrix
