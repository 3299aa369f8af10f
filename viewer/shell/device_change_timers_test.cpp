/*
 * Checks the refresh times and timer ids that device events lead to, for both schedules. Each case
 * puts its events into a small event loop on a virtual clock, which jumps straight to the next
 * event or tick, so seconds of schedule pass without waiting. The loop ends when no event is left
 * and all timers are idle.
 */
#include "device_change_timers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win/clock.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

constexpr uint64_t kMs = 1'000'000;

// Feeds events at given times and runs the timers on the virtual clock the way the
// event loop does (wake at the next due time); answers (ms since start, timer id).
class TimerRun {
 public:
  // The start time is read here, so the virtual clock must be installed before a TimerRun is made.
  explicit TimerRun(bool legacy = false) : timers_(legacy), start_(win::CurrentClock().SteadyNs()) {}

  // Events must be added in time order, as Run looks only at the next one in the list.
  void EventAt(uint64_t ms, uint32_t event) { events_.emplace_back(ms, event); }

  std::vector<std::pair<uint64_t, uint32_t>> Run() {
    std::vector<std::pair<uint64_t, uint32_t>> refreshes;
    size_t next_event = 0;
    for (;;) {
      std::optional<uint64_t> wake = timers_.NextDueNs();
      if (next_event < events_.size()) {
        const uint64_t event_ns = start_ + events_[next_event].first * kMs;
        if (!wake || event_ns <= *wake) wake = event_ns;
      }
      if (!wake) return refreshes;
      const uint64_t now = win::CurrentClock().SteadyNs();
      // An event or tick that is already due needs no step forward, and the subtraction would wrap
      // below zero for one in the past.
      if (*wake > now) win::VirtualClock::Installed()->Advance(*wake - now);
      // Events go in before the ticks of the same moment, so an event that meets a timer's last
      // tick extends that timer instead of starting it anew.
      while (next_event < events_.size() &&
             start_ + events_[next_event].first * kMs <= win::CurrentClock().SteadyNs()) {
        timers_.OnDeviceEvent(events_[next_event++].second);
      }
      timers_.RunDue([&](uint32_t id) {
        refreshes.emplace_back((win::CurrentClock().SteadyNs() - start_) / kMs, id);
      });
    }
  }
  DeviceChangeTimers& timers() { return timers_; }

 private:
  DeviceChangeTimers timers_;
  uint64_t start_;
  std::vector<std::pair<uint64_t, uint32_t>> events_;
};

using Refreshes = std::vector<std::pair<uint64_t, uint32_t>>;

// With two removals 100 ms apart each timer ticks twice, one interval apart: 1165 at 600 and 1200.
// At 600 and 1200 two timers fall due together, and the lower id comes first. The arrival at 700
// finds its timer idle, so its tick comes at 700 + 500 = 1200.
TEST(DeviceChangeTimers, Schedules) {
  struct Case {
    const char* name;
    bool legacy;
    std::vector<std::pair<uint64_t, uint32_t>> events;
    Refreshes expected;
  } cases[] = {
      {"one arrival", false, {{0, kDeviceArrival}}, {{500, 1168}}},
      {"one removal", false, {{0, kDeviceRemoveComplete}}, {{300, 1164}, {600, 1165}, {1200, 1166}}},
      {"nodes changed", false, {{0, kDeviceNodesChanged}}, {{300, 1164}, {600, 1165}, {1200, 1166}}},
      {"other event", false, {{0, 0x8001}}, {}},
      {"two removals 100 ms apart",
       false,
       {{0, kDeviceRemoveComplete}, {100, kDeviceRemoveComplete}},
       {{300, 1164}, {600, 1164}, {600, 1165}, {1200, 1165}, {1200, 1166}, {2400, 1166}}},
      {"removal on an older system",
       true,
       {{0, kDeviceRemoveComplete}},
       {{500, 1164}, {1000, 1165}, {2000, 1166}, {4000, 1167}}},
      {"arrival after the timer ended starts it anew",
       false,
       {{0, kDeviceArrival}, {700, kDeviceArrival}},
       {{500, 1168}, {1200, 1168}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::VirtualClockScope clock;
    TimerRun run(c.legacy);
    for (const auto& [ms, event] : c.events) run.EventAt(ms, event);
    EXPECT_EQ(run.Run(), c.expected);
    // The ids are consecutive, so this also covers 1167, which stays at zero on the newer
    // schedule.
    for (uint32_t id = kFirstDeviceTimer; id <= kArrivalTimer; ++id) EXPECT_EQ(run.timers().counter(id), 0);
    EXPECT_FALSE(run.timers().NextDueNs());
  }
}

}  // namespace
}  // namespace kestrix
