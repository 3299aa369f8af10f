// A condition variable whose waits go through the installed clock (clock.h), for
// "a mutex with its condition variable" in the camera object, the pipeline and the
// viewer's worker queues. Works with std::mutex (through std::unique_lock or
// directly) and any other lockable.
//
//   std::mutex m;  win::ConditionVariable cv;
//   std::unique_lock lock(m);
//   if (!cv.WaitFor(lock, 1000, [&] { return ready; })) { /* timed out */ }
//
// A wait releases the caller's lock, blocks until notified or until the time-out of
// the installed clock has passed, and takes the lock again before returning. Under
// the virtual clock a notification marks the waiter runnable at once, so time cannot
// jump before it has run. Notifications are not remembered: a notify with no waiter
// is lost (as with std::condition_variable), so always wait on a predicate that is
// changed under the same mutex. This implementation has no spurious wake-ups, but
// callers should not rely on that.
//
// The waiter list is guarded by the dispatcher mutex of wait_core.h, which a wait
// takes while the caller's lock is still held (order: caller's mutex, then
// dispatcher). Must outlive its waiters; neither copied nor moved.
#pragma once

#include "win/clock.h"

#include <cstdint>

namespace win {

namespace detail {
struct ConditionWaiter;
}

class ConditionVariable {
 public:
  ConditionVariable() = default;
  ~ConditionVariable();
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // Wakes the longest-waiting thread / every waiting thread.
  void NotifyOne();
  void NotifyAll();

  // Waits without time limit.
  template <class Lock>
  void Wait(Lock& lock) {
    WaitUntilNs(lock, kNoDeadline);
  }
  template <class Lock, class Predicate>
  void Wait(Lock& lock, Predicate predicate) {
    while (!predicate()) Wait(lock);
  }

  // Waits at most `timeout_ms` (INFINITE: no limit). False when the time ran out.
  template <class Lock>
  bool WaitFor(Lock& lock, uint32_t timeout_ms) {
    return WaitUntilNs(lock, DeadlineAfterMs(CurrentClock(), timeout_ms));
  }
  // Waits until `predicate` holds, at most `timeout_ms` in all; answers predicate().
  template <class Lock, class Predicate>
  bool WaitFor(Lock& lock, uint32_t timeout_ms, Predicate predicate) {
    return WaitUntilNs(lock, DeadlineAfterMs(CurrentClock(), timeout_ms), predicate);
  }
  template <class Lock>
  bool WaitForNs(Lock& lock, uint64_t timeout_ns) {
    return WaitUntilNs(lock, DeadlineAfterNs(CurrentClock(), timeout_ns));
  }
  template <class Lock, class Predicate>
  bool WaitForNs(Lock& lock, uint64_t timeout_ns, Predicate predicate) {
    return WaitUntilNs(lock, DeadlineAfterNs(CurrentClock(), timeout_ns), predicate);
  }

  // Waits until SteadyNs() of the installed clock reaches `deadline_ns`. False when
  // it did.
  template <class Lock>
  bool WaitUntilNs(Lock& lock, uint64_t deadline_ns) {
    return WaitUntilImpl(&lock, &Unlock<Lock>, &Relock<Lock>, deadline_ns);
  }
  template <class Lock, class Predicate>
  bool WaitUntilNs(Lock& lock, uint64_t deadline_ns, Predicate predicate) {
    while (!predicate()) {
      if (!WaitUntilNs(lock, deadline_ns)) return predicate();
    }
    return true;
  }

 private:
  template <class Lock>
  static void Unlock(void* lock) {
    static_cast<Lock*>(lock)->unlock();
  }
  template <class Lock>
  static void Relock(void* lock) {
    static_cast<Lock*>(lock)->lock();
  }
  bool WaitUntilImpl(void* lock, void (*unlock)(void*), void (*relock)(void*), uint64_t deadline_ns);

  detail::ConditionWaiter* first_ = nullptr;  // guarded by the dispatcher mutex
  detail::ConditionWaiter* last_ = nullptr;
};

}  // namespace win
