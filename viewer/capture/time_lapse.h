// A time-lapse series of a live frame: one picture per time slot (timer 3 on the
// user-interface thread) or one per delivered frame (the engine's per-frame hook on
// its thread), and the saving of triggered frames as they arrive. Pictures go to the
// save workers or, for AVI output, to the AVI writer.
//
// Threads: Start, Stop and the slot ticks run on the user-interface thread; OnLiveFrame
// and every-frame ticks on the engine's thread. The engine-side paths read only the
// published copies (the grab callback's own, the trigger state passed in) and the
// atomics below; they end a series from the engine's thread only by posting 1326.
// Stop waits until no hook is in flight, so what the hooks use can be freed after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "capture/still_capture.h"
#include "imaging/capture_info.h"

namespace kestrix {

inline constexpr int32_t kTimeLapseNoLimit = 0x7FFFFFFF;

// What the series does to the frame, its engine and the save queues.
struct TimeLapseOps {
  // vgrab_can_grab in a capture format.
  std::function<bool(int format)> can_grab;
  // GrabImage of the preview frame; `info` null: no metadata.
  std::function<GrabResult(int format, CaptureInfo* info, bool crop)> grab;
  // CanQueueSave of the save queue (true) or the AVI queue.
  std::function<bool(bool toSaveQueue)> can_queue;
  // QueueCaptureSave and QueueAviFrame.
  std::function<void(GrabResult picture, const CaptureInfo& info, int format, uint32_t counter)> queue_save;
  std::function<void(Dib frame)> queue_avi;
  // vgrab_control_framerate (every-frame mode).
  std::function<void(bool on)> control_framerate;
  // Timer 3.
  std::function<void(uint32_t periodMs)> start_slot_timer;
  std::function<void()> kill_slot_timer;
  // Activity bit 8 of the camera pane.
  std::function<void(bool on)> set_running_bit;
  // Ends the series on the user-interface thread (the frame's time-lapse toggle).
  std::function<void()> end_series;
  // Posts 1326 to the frame: wParam 0 ends the series, 1 shows "ids_videoautofail".
  std::function<void(int wparam)> post_1326;
  std::function<bool()> on_ui_thread;
  std::function<bool()> still_pending;
};

struct TimeLapseStart {
  bool every_frame = false;
  int32_t count = kTimeLapseNoLimit;  // pictures to take
  int slot_seconds = 6;
  bool avi = false;
  int format = kCaptureRgb24;  // capture format of image output
  bool counter_names = false;
  uint32_t counter_start = 1;
};

// The trigger state of a delivered frame, as the hook reads it from the published copies.
struct TriggeredFrame {
  bool ostrel = false;
  uint8_t trigger_state = 0;  // the frame's trigger state (4 triggered frame, 0 video)
  uint8_t trigger_mode = 0;   // 1 software, 2 hardware
  bool trigger_mix_active = false;
  int seq_mode = 0;            // "Auto" "seqmode": 2 saves to disk
  int format = kCaptureRgb24;  // the capture format
  bool sequence_names = false;  // "Sequence" "SeqEnable"
};

class TimeLapse {
 public:
  explicit TimeLapse(TimeLapseOps ops) : ops_(std::move(ops)) {}

  void Start(const TimeLapseStart& start);
  // StopTimeLapse: idempotent; returns once no frame hook runs any more.
  void Stop();
  // One slot of the series.
  void OnTimeLapseTick();
  // The engine's per-frame hook. `next_sequence` gives the trigger counter.
  void OnLiveFrame(const TriggeredFrame& frame, const std::function<uint32_t()>& next_sequence);

  bool Running() const { return running_; }
  bool EveryFrame() const { return every_frame_; }
  bool Avi() const { return avi_; }
  int32_t Remaining() const { return remaining_; }
  int32_t Discarded() const { return discarded_; }
  int32_t Taken() const { return taken_; }
  int32_t HooksRunning() const { return hooks_; }

 private:
  void EndSeries(bool failed);

  TimeLapseOps ops_;
  std::atomic<bool> running_{false};
  std::atomic<bool> every_frame_{false};
  std::atomic<bool> avi_{false};
  std::atomic<int32_t> remaining_{0};
  std::atomic<int32_t> discarded_{0};
  std::atomic<int32_t> taken_{0};
  std::atomic<uint32_t> counter_{1};
  std::atomic<int32_t> hooks_{0};
  std::atomic<int> format_{kCaptureRgb24};
  std::atomic<bool> counter_names_{false};
};

}  // namespace kestrix
