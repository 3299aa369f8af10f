// Video recording of a live frame and the batch record (a series of clips with a
// pause between them). The engine records; this object only starts and stops it, keeps
// the camera pane's recording bit in step with the engine and counts the clips.
// User-interface thread only: the engine's start and stop events (1126) and the pause
// timer (66) reach it there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capture/record_naming.h"

class ProfileStore;

namespace kestrix {

// "BatchRecord" "Number" (clips, 2..10000) and "Inteval" (seconds, 0..36000); a value
// read as negative counts as a large unsigned one.
struct BatchRecordValues {
  int32_t count = 10;
  uint32_t interval = 10;
};
BatchRecordValues ReadBatchRecordValues(const ProfileStore& profile);

// What recording asks of the frame, its engine and the program.
struct RecordingOps {
  // The frame is a video frame with an engine handle, a source of `source_kind`.
  std::function<bool()> has_engine;
  std::function<bool()> video_frame;
  std::function<int()> source_kind;
  std::function<bool()> still_pending;
  std::function<bool()> time_lapse_running;
  // vgrab_fpreviewing, vgrab_fsource, vgrab_fcapturing, vgrab_fbroadcasting.
  std::function<bool()> previewing;
  std::function<bool()> has_source;
  std::function<bool()> capturing;
  std::function<bool()> broadcasting;
  // vgrab_stop_capture, vgrab_capture_astro and vgrab_capture_micro (HRESULTs).
  std::function<int32_t()> stop_capture;
  std::function<int32_t(const std::string& path, int32_t timeLimit, int32_t frameLimit)> capture_astro;
  std::function<int32_t(int32_t noWizard, int32_t* rename)> capture_micro;
  // The path and limits of the next recording (astronomy edition); nullopt: none.
  std::function<std::optional<RecordFilePath>(bool allowRename)> record_path;
  // "Record" "QuickRecord" and "Record" "ShowRenameDlg"; the latter is written back
  // when the engine's wizard changed it.
  std::function<bool()> quick_record;
  std::function<bool()> rename_flag;
  std::function<void(bool)> set_rename_flag;
  std::function<BatchRecordValues()> batch_values;
  // Activity bit 1 of the camera pane; the status line's disk cache; timer 66.
  std::function<void(bool on)> set_recording_bit;
  std::function<void()> reset_disk_cache;
  std::function<void(uint32_t periodMs)> start_pause_timer;
  std::function<void()> kill_pause_timer;
  std::function<uint32_t()> tick_ms;
};

class Recording {
 public:
  Recording(RecordingOps ops, bool astronomy) : ops_(std::move(ops)), astronomy_(astronomy) {}

  // Command 30823 (quick false) and the camera's record key (quick true: no wizard).
  void ToggleLiveRecord(bool quick);
  // Command 31452: starts or ends a batch record.
  void ToggleRepeatedRecording();
  // The engine's 1126 with its code (1: a limit ended the clip).
  void OnRecordStopped(int64_t code);
  // Timer 66: the pause before the next clip is over.
  void OnPauseTimer();
  // A new recording may start (also the condition of broadcasting).
  bool CanRecord() const;

  bool BatchOn() const { return batchOn_; }
  int32_t BatchIndex() const { return batchIndex_; }
  int32_t BatchCount() const { return batchCount_; }
  uint32_t BatchInterval() const { return batchInterval_; }
  uint32_t BatchTick() const { return batchTick_; }

 private:
  // The frame's conditions for any start; `ostrelOnly` for the clips of a batch.
  bool ReadyToStart(bool ostrelOnly) const;
  // Starts the next clip of the batch at the record naming's path.
  void StartClip();
  void FollowEngine();
  void AdvanceBatch();

  RecordingOps ops_;
  bool astronomy_;
  bool batchOn_ = false;
  int32_t batchIndex_ = 0;
  int32_t batchCount_ = 0;
  uint32_t batchInterval_ = 0;
  uint32_t batchTick_ = 0;
};

}  // namespace kestrix
