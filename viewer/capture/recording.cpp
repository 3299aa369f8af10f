/*
 * Starts and stops recordings through the callbacks in ops_ and runs a batch as a chain of events.
 * StartClip begins a clip, its end reaches AdvanceBatch, which starts the pause timer, and
 * OnPauseTimer starts the next clip until batchCount_ is reached. After a start or stop,
 * FollowEngine asks the engine whether it is capturing instead of trusting the request.
 */
#include "capture/recording.h"

#include "foundation/profile_store.h"
#include "shell/live_commands.h"

namespace kestrix {

BatchRecordValues ReadBatchRecordValues(const ProfileStore& profile) {
  BatchRecordValues v;
  // Compared as unsigned, so a negative value is a large one.
  const uint32_t count = uint32_t(profile.GetProfileInt("BatchRecord", "Number", 10));
  // 0 and 1 become 2, and -1, read as 4294967295, becomes 10000.
  v.count = count <= 1 ? 2 : count > 10000 ? 10000 : int32_t(count);
  const uint32_t interval = uint32_t(profile.GetProfileInt("BatchRecord", "Inteval", 10));
  v.interval = interval > 36000 ? 36000 : interval;
  return v;
}

bool Recording::ReadyToStart(bool ostrelOnly) const {
  if (!ops_.has_engine() || !ops_.video_frame() || !ops_.previewing() || ops_.still_pending() ||
      ops_.time_lapse_running() || ops_.broadcasting()) {
    return false;
  }
  return !ostrelOnly || ops_.source_kind() == kSourceOstrel;
}

bool Recording::CanRecord() const {
  const int kind = ops_.has_engine() ? ops_.source_kind() : 0;
  return ops_.video_frame() && !ops_.still_pending() && !batchOn_ && !ops_.time_lapse_running() &&
         ops_.has_engine() && ops_.previewing() && ops_.has_source() && !ops_.capturing() &&
         (kind == kSourceOstrel || kind == kSourceCaptureDevice);
}

void Recording::FollowEngine() { ops_.set_recording_bit(ops_.capturing()); }

void Recording::ToggleLiveRecord(bool quick) {
  bool stopped = false;
  if (ops_.has_engine() && ops_.capturing()) {
    ops_.stop_capture();
    stopped = true;
  } else if (ReadyToStart(false)) {
    ops_.reset_disk_cache();
    if (astronomy_) {
      if (const std::optional<RecordFilePath> path = ops_.record_path(true)) {
        ops_.capture_astro(path->path, path->time_limit, path->frame_limit);
      }
    } else {
      // The engine may change rename through the pointer; the flag is written back just when the
      // call succeeded and the value differs.
      const int32_t before = ops_.rename_flag() ? 1 : 0;
      int32_t rename = before;
      const int32_t noWizard = ops_.quick_record() || quick ? 1 : 0;
      if (ops_.capture_micro(noWizard, &rename) >= 0 && rename != before) ops_.set_rename_flag(rename != 0);
    }
  }
  FollowEngine();
  // A clip of the batch stopped by hand counts as finished.
  if (stopped && batchOn_ && !ops_.capturing()) AdvanceBatch();
}

void Recording::StartClip() {
  ops_.reset_disk_cache();
  // No rename prompt here, since it would hold up an unattended series.
  if (const std::optional<RecordFilePath> path = ops_.record_path(false)) {
    ops_.capture_astro(path->path, path->time_limit, path->frame_limit);
  }
  FollowEngine();
}

void Recording::ToggleRepeatedRecording() {
  if (batchOn_) {
    // Cleared before the capture is stopped, so a stop event that follows does not begin another
    // pause.
    batchOn_ = false;
    ops_.kill_pause_timer();
    if (ops_.capturing()) ops_.stop_capture();
    FollowEngine();
    return;
  }
  if (!ReadyToStart(true)) return;
  const BatchRecordValues values = ops_.batch_values();
  batchOn_ = true;
  batchIndex_ = 0;
  batchTick_ = 0;
  batchCount_ = values.count;
  batchInterval_ = values.interval;
  StartClip();
}

void Recording::AdvanceBatch() {
  ++batchIndex_;
  // With three clips, the ends of the first two start a pause and the third resets the batch.
  if (batchIndex_ < batchCount_) {
    batchTick_ = ops_.tick_ms();
    ops_.start_pause_timer(batchInterval_ * 1000u);
    return;
  }
  batchOn_ = false;
  batchInterval_ = 0;
  batchTick_ = 0;
  batchCount_ = 0;
}

void Recording::OnRecordStopped(int64_t code) {
  if (batchOn_ && code == 1 && !ops_.capturing()) AdvanceBatch();
}

void Recording::OnPauseTimer() {
  // One pause needs one tick, so the timer is ended before any early return.
  ops_.kill_pause_timer();
  if (!batchOn_ || batchIndex_ >= batchCount_ || !ReadyToStart(true) || ops_.capturing()) return;
  StartClip();
}

}  // namespace kestrix
