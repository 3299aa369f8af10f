// Win32 event objects: manual-reset and auto-reset, Set/Reset, waits with a
// time-out in milliseconds through the installed clock (clock.h), and
// WaitForMultipleObjects over up to 64 events.
//
// Semantics as on Windows:
// - A manual-reset event stays signalled until Reset and releases every waiter.
// - An auto-reset event releases one waiter and is reset by that release; with no
//   waiter it stays signalled until a wait consumes it.
// - Wait-any answers WAIT_OBJECT_0 + the lowest index whose event is signalled and
//   consumes only that one (when auto-reset).
// - Wait-all is satisfied only when all events are signalled at once, and then
//   consumes all the auto-reset ones in one step; until then it consumes none, so
//   other waiters may take an auto-reset event in the meantime.
// - Waiters of one event are served first come, first served.
// - A time-out of 0 only tests; INFINITE never times out.
//
// State is guarded by the dispatcher mutex of wait_core.h. An Event must outlive its
// waiters; it is neither copied nor moved.
#pragma once

#include "win/clock.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace win {

namespace detail {
struct EventLink;
struct MultiWait;
}  // namespace detail

class Event {
 public:
  enum class ResetMode { kManual, kAuto };

  explicit Event(ResetMode mode, bool initially_set = false);
  // CreateEvent's order: (manual_reset, initial_state).
  Event(bool manual_reset, bool initially_set)
      : Event(manual_reset ? ResetMode::kManual : ResetMode::kAuto, initially_set) {}
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // WAIT_OBJECT_0 or WAIT_TIMEOUT.
  uint32_t Wait(uint32_t timeout_ms);
  // Looks at the state without consuming it.
  bool IsSet() const;
  bool IsManualReset() const { return manual_; }

 private:
  friend struct detail::MultiWait;
  friend uint32_t WaitForMultiple(std::span<Event* const> events, bool wait_all, uint32_t timeout_ms);

  const bool manual_;
  bool signalled_;                          // guarded by the dispatcher mutex
  detail::EventLink* first_ = nullptr;      // waiters, oldest first
  detail::EventLink* last_ = nullptr;
};

// WaitForMultipleObjects: 1..64 events (WAIT_FAILED for none, more than 64, a null
// entry, or the same event twice in a wait-all). Answers WAIT_OBJECT_0 + index
// (wait-any), WAIT_OBJECT_0 (wait-all) or WAIT_TIMEOUT.
uint32_t WaitForMultiple(std::span<Event* const> events, bool wait_all, uint32_t timeout_ms);
inline uint32_t WaitForMultiple(std::initializer_list<Event*> events, bool wait_all,
                                uint32_t timeout_ms) {
  return WaitForMultiple(std::span<Event* const>(events.begin(), events.size()), wait_all, timeout_ms);
}

}  // namespace win
