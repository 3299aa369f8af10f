/*
 * Takes one picture per tick, from the slot timer or the live-frame hook, and passes it to the
 * save or AVI queue. A series asks for its end when the count is used up or a picture fails; Stop
 * is what clears running_.
 */
#include "time_lapse.h"

#include "win/clock.h"

namespace kestrix {

void TimeLapse::Start(const TimeLapseStart& start) {
  if (running_) return;
  every_frame_ = start.every_frame;
  avi_ = start.avi;
  format_ = start.format;
  counter_names_ = start.counter_names;
  counter_ = start.counter_start;
  remaining_ = start.count;
  discarded_ = 0;
  taken_ = 0;
  // Set after the settings, because a hook on the engine's thread tests this flag before it uses
  // them.
  running_ = true;
  if (start.every_frame) {
    if (ops_.control_framerate) ops_.control_framerate(true);
  } else if (ops_.start_slot_timer) {
    ops_.start_slot_timer(uint32_t(start.slot_seconds) * 1000u);
  }
  if (ops_.set_running_bit) ops_.set_running_bit(true);
}

void TimeLapse::Stop() {
  if (ops_.kill_slot_timer) ops_.kill_slot_timer();
  // The exchange lets one call see the running series, so a repeated Stop does not release the
  // frame rate twice.
  const bool was_running = running_.exchange(false);
  if (was_running && every_frame_ && ops_.control_framerate) ops_.control_framerate(false);
  // The hooks never wait for this thread, so they finish; whatever they use may be
  // freed only after the last one has returned.
  while (hooks_ > 0) win::SleepMs(10);
  if (ops_.set_running_bit) ops_.set_running_bit(false);
}

void TimeLapse::EndSeries(bool failed) {
  if (ops_.on_ui_thread && ops_.on_ui_thread()) {
    if (ops_.end_series) ops_.end_series();
    if (failed && ops_.post_1326) ops_.post_1326(1);
    return;
  }
  if (ops_.post_1326) {
    ops_.post_1326(0);
    if (failed) ops_.post_1326(1);
  }
}

void TimeLapse::OnTimeLapseTick() {
  if (!running_ || (ops_.still_pending && ops_.still_pending())) return;
  // With a count of 3 the ticks leave 2, 1 and 0, and the third asks for the end. A tick that
  // still arrives before Stop gets -1 and takes nothing.
  if (--remaining_ < 0) {
    EndSeries(false);
    return;
  }
  const bool avi = avi_;
  if (!ops_.can_queue(!avi)) {
    // The slot is used up all the same. If it was the last, the next tick ends the series.
    ++discarded_;
    return;
  }
  bool taken = false;
  if (!avi) {
    const int format = format_;
    if (ops_.can_grab(format)) {
      CaptureInfo info{};
      GrabResult picture = ops_.grab(format, &info, false);
      if (picture) {
        const uint32_t counter = counter_names_ ? counter_++ : 0;
        ops_.queue_save(std::move(picture), info, format, counter);
        taken = true;
      }
    }
  } else if (ops_.can_grab(kCaptureRgb24)) {
    GrabResult picture = ops_.grab(kCaptureRgb24, nullptr, true);
    if (picture.picture) {
      ops_.queue_avi(std::move(picture.picture));
      taken = true;
    }
  }
  if (taken) ++taken_;
  if (remaining_ > 0 && taken) return;
  EndSeries(!taken);
}

void TimeLapse::OnLiveFrame(const TriggeredFrame& frame, const std::function<uint32_t()>& next_sequence) {
  // Counted before running_ is read: either Stop sees this hook and waits, or the tick path sees
  // the series stopped.
  ++hooks_;
  const bool triggered = frame.ostrel && ((frame.trigger_state == 4 && (frame.trigger_mode == 1 || frame.trigger_mix_active)) ||
                                          (frame.trigger_state == 0 && frame.trigger_mode == 2));
  if (triggered) {
    if ((frame.seq_mode == 2 || frame.format == kCaptureRaw) && ops_.can_queue(true)) {
      CaptureInfo info{};
      GrabResult picture = ops_.grab(frame.format, &info, true);
      if (picture) {
        // Asked for after the grab, so a failed grab uses up no number.
        const uint32_t counter = frame.sequence_names && next_sequence ? next_sequence() : 0;
        ops_.queue_save(std::move(picture), info, frame.format, counter);
      }
    }
  } else if (running_ && every_frame_) {
    OnTimeLapseTick();
  }
  --hooks_;
}

}  // namespace kestrix
