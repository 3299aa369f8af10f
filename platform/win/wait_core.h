// The wait machinery shared by Event, ConditionVariable and Thread (internal to
// platform/win; other code waits through those classes).
//
// One process-wide dispatcher mutex guards the state of every Event, the waiter lists
// of every ConditionVariable and the accounting of the virtual clock, as the Windows
// kernel's dispatcher lock does. With one lock, "wake the waiter" and "mark it
// runnable for the virtual clock" are one step, and a wait-all can look at all its
// events at once without a lock order between events. Code holding it takes no other
// lock; it is itself taken while another lock is held only by a ConditionVariable wait
// (the caller's mutex) and Thread::Resume (the thread's start mutex), so the order
// is always: other lock, then dispatcher.
//
// Each blocked thread owns one WaitBlock (on its stack) with its own condition
// variable. A wait ends exactly once: either a waker calls WaitCore::Wake, or the
// clock calls WaitCore::TimeOut; whichever comes first decides the result.
#pragma once

#include "win/clock.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace win::detail {

enum class WaitState : uint8_t { kWaiting, kWoken, kTimedOut };

struct WaitBlock {
  std::condition_variable cv;
  WaitState state = WaitState::kWaiting;
  uint64_t deadline_ns = kNoDeadline;
  // Bookkeeping of the clock the block waits on (VirtualClock: a counted participant
  // and its list of timed waits).
  Clock* clock = nullptr;
  bool counted = false;
  bool timed = false;
  WaitBlock* timed_prev = nullptr;
  WaitBlock* timed_next = nullptr;
};

class WaitCore {
 public:
  static std::mutex& DispatchMutex();

  // Blocks the caller (dispatcher lock held through `lock`) on `clock` until the block
  // is woken or `deadline_ns` of that clock has come. Answers the final state.
  static WaitState Block(Clock& clock, WaitBlock& block, std::unique_lock<std::mutex>& lock,
                         uint64_t deadline_ns);
  // Ends a waiting block as woken (dispatcher lock held): the clock settles its
  // accounting before the waiter is notified. False when the wait had already ended.
  static bool Wake(WaitBlock& block);
  // Ends a waiting block as timed out (dispatcher lock held); for clocks.
  static void TimeOut(WaitBlock& block);
};

}  // namespace win::detail
