// The one clock behind every sleep, wait time-out, tick count and elapsed-time check.
//
// Production runs on the steady clock. Tests install a virtual clock (see
// virtual_clock.h) so that protocol waits of seconds cost nothing and no test sleeps
// for real. All free functions below read the currently installed clock.
#pragma once

#include <cstdint>

namespace win {

// Broken-down local calendar time.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in nanoseconds since an arbitrary start.
  virtual uint64_t SteadyNs() = 0;
  // Wall time as 100-ns ticks since 1970-01-01 00:00 UTC.
  virtual int64_t SystemTicks() = 0;
  // Blocks the calling thread for `ns` nanoseconds of this clock's time.
  virtual void SleepNs(uint64_t ns) = 0;
};

// The installed clock (the steady clock unless a test installed another one).
Clock& CurrentClock();

uint64_t SteadyNs();
inline uint64_t SteadyMs() { return SteadyNs() / 1000000u; }
// GetTickCount: milliseconds, wraps at 2^32.
inline uint32_t TickCount() { return uint32_t(SteadyMs()); }
int64_t SystemTicks();
// Whole seconds of `ticks` converted to the local calendar (TZ honoured), with the
// milliseconds taken from ticks / 10000 mod 1000.
LocalTime ToLocalTime(int64_t ticks);
// QueryPerformanceCounter / QueryPerformanceFrequency: nanoseconds of the clock.
inline uint64_t PerfCounter() { return SteadyNs(); }
inline uint64_t PerfFrequency() { return 1000000000u; }
void SleepMs(uint32_t ms);
void SleepNs(uint64_t ns);

}  // namespace win
