// The one clock behind every sleep, wait time-out, tick count and elapsed-time check.
//
// Production runs on the steady clock. Tests install a virtual clock (see
// virtual_clock.h) so that protocol waits of seconds cost nothing and no test sleeps
// for real, or a scaled clock (scaled_clock.h) where real threads cannot all be
// registered. All free functions below read the currently installed clock, and so do
// Event (event.h), ConditionVariable (condition_variable.h) and Thread::Join
// (thread.h): nothing in Ostrel or Kestrix's timing logic waits any other way.
//
// Installing a clock is a test's business: do it while no other thread waits (the
// scope objects of virtual_clock.h and scaled_clock.h do it at the start and end of
// a test). Those scope objects never free a clock they installed while the process
// runs, so a stray thread that still reads it never touches freed memory.
#pragma once

#include <cstdint>
#include <mutex>

// Win32 wait constants (global, as the Windows headers define them).
inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;           // no time limit
inline constexpr uint32_t WAIT_OBJECT_0 = 0;                // + index of the object
inline constexpr uint32_t WAIT_TIMEOUT = 258;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr uint32_t MAXIMUM_WAIT_OBJECTS = 64;

namespace win {

namespace detail {
struct WaitBlock;
class WaitCore;
}  // namespace detail

// A deadline that never comes.
inline constexpr uint64_t kNoDeadline = UINT64_MAX;

// Broken-down calendar time.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int day_of_week = 4;  // 0 = Sunday (SYSTEMTIME's wDayOfWeek); 1970-01-01 was a Thursday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in nanoseconds since an arbitrary start.
  virtual uint64_t SteadyNs() = 0;
  // Wall time as 100-ns ticks since 1970-01-01 00:00 UTC.
  virtual int64_t SystemTicks() = 0;
  // Blocks the calling thread for `ns` nanoseconds of this clock's time; 0 only
  // yields. The default waits through Block, so a clock needs to override only
  // Block to change how time passes.
  virtual void SleepNs(uint64_t ns);

 protected:
  friend class detail::WaitCore;
  // The wait machinery (wait_core.h) blocks every Event, ConditionVariable and
  // Thread::Join wait here, with the dispatcher lock `dispatch` held. Returns once
  // `block` has ended: woken by another thread (detail::WaitCore::Wake) or timed out
  // by the clock (detail::WaitCore::TimeOut) when its time reached `deadline_ns`
  // (kNoDeadline: never). The default waits in real time, one clock nanosecond being
  // one real nanosecond.
  virtual void Block(detail::WaitBlock& block, std::unique_lock<std::mutex>& dispatch,
                     uint64_t deadline_ns);
  // Called with the dispatcher lock held when a wait on this clock ends (woken or
  // timed out), before the blocked thread can run. Clocks that count blocked threads
  // settle the count here.
  virtual void OnWaitEndedLocked(detail::WaitBlock& block);
};

// The installed clock (the steady clock unless a test installed another one).
Clock& CurrentClock();
// Installs `clock` process-wide (nullptr: the steady clock again) and answers the one
// installed before (nullptr for the steady clock). Prefer the scope objects.
Clock* InstallClock(Clock* clock);
// The production clock: CLOCK_MONOTONIC (time since boot, as GetTickCount) and
// CLOCK_REALTIME.
Clock& SteadyClock();

// Installs a clock the caller owns for the scope's lifetime, then restores the
// previous one.
class ClockScope {
 public:
  explicit ClockScope(Clock& clock) : previous_(InstallClock(&clock)) {}
  ~ClockScope() { InstallClock(previous_); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;

 private:
  Clock* previous_;
};

uint64_t SteadyNs();
inline uint64_t SteadyMs() { return SteadyNs() / 1000000u; }
// GetTickCount: milliseconds, wraps at 2^32.
inline uint32_t TickCount() { return uint32_t(SteadyMs()); }
// GetTickCount64.
inline uint64_t TickCount64() { return SteadyMs(); }
int64_t SystemTicks();
// Whole seconds of `ticks` converted to the local calendar (TZ honoured, read again
// at every call), with the milliseconds taken from ticks / 10000 mod 1000.
LocalTime ToLocalTime(int64_t ticks);
// The same in UTC.
LocalTime ToUniversalTime(int64_t ticks);
// QueryPerformanceCounter / QueryPerformanceFrequency: nanoseconds of the clock.
inline uint64_t PerfCounter() { return SteadyNs(); }
inline uint64_t PerfFrequency() { return 1000000000u; }
// Sleep: INFINITE never returns; 0 only yields.
void SleepMs(uint32_t ms);
void SleepNs(uint64_t ns);

// The deadline `ms` milliseconds (INFINITE: none) or `ns` nanoseconds after now on
// `clock`, saturating at kNoDeadline.
uint64_t DeadlineAfterMs(Clock& clock, uint32_t ms);
uint64_t DeadlineAfterNs(Clock& clock, uint64_t ns);

}  // namespace win
