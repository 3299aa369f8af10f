/*
 * Keeps the live frame's timers as a plain list of due times in clock nanoseconds and answers the
 * frame's small decisions as functions of their arguments. Start stores a due time, NextDueNs
 * tells the caller how long it may wait, and RunDue then ticks what has come due. Nothing here
 * waits by itself, so a timer ticks only inside a RunDue call.
 */
#include "capture/live_timers.h"

#include <algorithm>

#include "win/clock.h"
#include "xlate_qt.h"

namespace kestrix {

void LiveFrameTimers::Start(uint32_t id, uint32_t periodMs) {
  // Removing the old entry first keeps each id in the list at most once.
  Kill(id);
  // A period of 0 becomes 1 ms. Widening comes before the multiplication because 4295 ms in
  // nanoseconds no longer fits 32 bits.
  const uint64_t period = uint64_t(std::max<uint32_t>(periodMs, 1)) * 1000000u;
  timers_.push_back({id, period, win::CurrentClock().SteadyNs() + period});
}

void LiveFrameTimers::Kill(uint32_t id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool LiveFrameTimers::Running(uint32_t id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

std::optional<uint64_t> LiveFrameTimers::NextDueNs() const {
  if (timers_.empty()) return std::nullopt;
  return std::min_element(timers_.begin(), timers_.end(),
                          [](const Timer& a, const Timer& b) { return a.dueNs < b.dueNs; })
      ->dueNs;
}

void LiveFrameTimers::RunDue(const std::function<void(uint32_t)>& tick) {
  // The time is read once for the whole pass. A ticked timer is always put past it, so no id
  // repeats and the loop ends.
  const uint64_t now = win::CurrentClock().SteadyNs();
  for (;;) {
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const Timer& a, const Timer& b) { return a.dueNs < b.dueNs; });
    if (next == timers_.end() || next->dueNs > now) return;
    // The id is copied and the due time moved before the tick, because a tick that starts or kills
    // timers can invalidate `next`.
    const uint32_t id = next->id;
    // A late timer ticks once and keeps its period from now, as a window timer does.
    next->dueNs = std::max(next->dueNs + next->periodNs, now + 1);
    tick(id);
  }
}

KeepAwakeRequest KeepAwakeFor(bool previewing, bool capturing, int screenSaverSetting) {
  const bool running = previewing || capturing;
  return {running, running && screenSaverSetting != 0};
}

QString TemperatureText(int32_t tenths, bool celsius) {
  const double c = tenths / 10.0;
  const double shown = celsius ? c : c * 1.8 + 32;
  return QString::number(shown, 'f', 1) + xlate_qstring(celsius ? "ids_ucelsius" : "ids_ufahrenheit");
}

FreezeStep FreezeFor(int32_t state, bool videoFile) {
  if (state == 1) return {2, true};
  // A file stopped at its end (3) plays again; a camera in state 3 stays.
  if (state == 2 || (videoFile && state == 3)) return {1, false};
  return {};
}

PlayPauseImage PlayPauseImageFor(int32_t state) {
  if (state == 2) return PlayPauseImage::kPlay;
  if (state == 1) return PlayPauseImage::kPause;
  return PlayPauseImage::kUnchanged;
}

std::optional<int32_t> SliderPositionFor(int32_t current, int code, int32_t thumb, bool* dragging) {
  switch (code) {
    case kSliderLineLeft:
      return current - 1;
    case kSliderLineRight:
      return current + 1;
    case kSliderPageLeft:
      return current - 10;
    case kSliderPageRight:
      return current + 10;
    case kSliderThumbPosition:
      return thumb;
    case kSliderThumbTrack:
      *dragging = true;
      return std::nullopt;
    case kSliderLeft:
      return 0;
    case kSliderRight:
      return 100;
    default:
      return std::nullopt;
  }
}

int64_t SeekPositionFor(int64_t duration, int32_t sliderPosition) {
  // MulDiv's rounding, wide enough for any duration.
  const __int128 product = __int128(duration) * sliderPosition;
  // Half the divisor, added away from zero, makes the truncating division round to nearest: 333 *
  // 50 = 16650, then 16700 / 100 = 167.
  return int64_t((product >= 0 ? product + 50 : product - 50) / 100);
}

// Widened so that the largest index plus 1 does not wrap to 0 and pass as below the count.
bool SerNextEnabled(uint32_t index, uint32_t count) { return count != 0 && uint64_t(index) + 1 < count; }
bool SerPreviousEnabled(uint32_t index, uint32_t count) { return count != 0 && index > 0; }

}  // namespace kestrix
