// Turns bursts of device-change events into a few device-list refreshes. Each event
// starts or extends repeating timers; every tick of a timer is one refresh, and a
// timer stops once it has ticked once per event that reached it.
//
// Time is the installed Clock's (win::CurrentClock), so tests drive it virtually.
// Not thread-safe: used from the user-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace kestrix {

inline constexpr uint32_t kDeviceArrival = 0x8000;
inline constexpr uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr uint32_t kDeviceNodesChanged = 7;

// Timer ids, also the wParam of the refresh message.
inline constexpr uint32_t kFirstDeviceTimer = 1164;
inline constexpr uint32_t kArrivalTimer = 1168;

class DeviceChangeTimers {
 public:
  // `legacy_system`: the older systems' schedule (500 ms base and a fourth removal
  // timer). Linux always uses the newer one.
  explicit DeviceChangeTimers(bool legacy_system = false);

  void OnDeviceEvent(uint32_t event);

  // Runs, in time order, every tick due by now: `refresh(timer id)` per tick.
  void RunDue(const std::function<void(uint32_t)>& refresh);

  // When the next tick is due (Clock nanoseconds), or nothing while all are idle.
  std::optional<uint64_t> NextDueNs() const;

  int32_t counter(uint32_t timer_id) const { return timers_[timer_id - kFirstDeviceTimer].counter; }

 private:
  struct Timer {
    uint32_t interval_ms = 0;  // 0: never used on this system
    int32_t counter = 0;
    uint64_t next_due_ns = 0;
  };
  void Count(uint32_t timer_id, uint64_t now_ns);

  bool legacy_;
  std::array<Timer, 5> timers_{};
};

}  // namespace kestrix
