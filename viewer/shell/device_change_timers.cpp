/*
 * Counts device events into five timers and plays their ticks back in time order. A counter holds
 * the ticks a timer still owes, and zero means idle. Nothing here wakes by itself: the caller
 * waits until NextDueNs and then calls RunDue.
 */
#include "device_change_timers.h"

#include "win/clock.h"

namespace kestrix {
namespace {
constexpr uint64_t kNsPerMs = 1'000'000;
}

DeviceChangeTimers::DeviceChangeTimers(bool legacy_system) : legacy_(legacy_system) {
  const uint32_t base = legacy_system ? 500 : 300;
  timers_[0].interval_ms = base;
  timers_[1].interval_ms = base * 2;
  timers_[2].interval_ms = base * 4;
  // OnDeviceEvent reaches this timer only when legacy_ is set, so the interval 0 is not used for
  // ticks.
  timers_[3].interval_ms = legacy_system ? base * 8 : 0;
  timers_[4].interval_ms = 500;
}

void DeviceChangeTimers::Count(uint32_t timer_id, uint64_t now_ns) {
  Timer& timer = timers_[timer_id - kFirstDeviceTimer];
  // Only the event that wakes an idle timer sets its due time; later ones just add ticks. Events
  // at 0 and 100 ms on the 300 ms timer give ticks at 300 and 600.
  if (++timer.counter == 1) timer.next_due_ns = now_ns + timer.interval_ms * kNsPerMs;
}

void DeviceChangeTimers::OnDeviceEvent(uint32_t event) {
  const uint64_t now = win::CurrentClock().SteadyNs();
  if (event == kDeviceArrival) {
    Count(kArrivalTimer, now);
  } else if (event == kDeviceNodesChanged || event == kDeviceRemoveComplete) {
    for (uint32_t id = kFirstDeviceTimer; id < kFirstDeviceTimer + 3; ++id) Count(id, now);
    if (legacy_) Count(kFirstDeviceTimer + 3, now);
  }
}

std::optional<uint64_t> DeviceChangeTimers::NextDueNs() const {
  std::optional<uint64_t> next;
  for (const Timer& timer : timers_) {
    if (timer.counter > 0 && (!next || timer.next_due_ns < *next)) next = timer.next_due_ns;
  }
  return next;
}

void DeviceChangeTimers::RunDue(const std::function<void(uint32_t)>& refresh) {
  const uint64_t now = win::CurrentClock().SteadyNs();
  for (;;) {
    size_t due = timers_.size();
    for (size_t i = 0; i < timers_.size(); ++i) {
      const Timer& timer = timers_[i];
      // The strict comparison lets the lower id go first when two ticks fall due together.
      if (timer.counter > 0 && timer.next_due_ns <= now &&
          (due == timers_.size() || timer.next_due_ns < timers_[due].next_due_ns)) {
        due = i;
      }
    }
    if (due == timers_.size()) return;
    Timer& timer = timers_[due];
    // Counting on from the due time, not from now, keeps the spacing when RunDue comes late, and
    // the loop then makes up each missed tick.
    timer.next_due_ns += timer.interval_ms * kNsPerMs;
    if (--timer.counter <= 0) timer.counter = 0;
    refresh(kFirstDeviceTimer + uint32_t(due));
  }
}

}  // namespace kestrix
